// Style of a converted DXF entity: layer, colour, opacity, lineweight and line type, resolved
// against the file's layer table, as every converter and every block expansion needs them.
import { DEFAULT_LAYERS } from "../core/layer-state.js";
import { aciColor, opacityFrom440, trueColorHex } from "./dxf-colors.js";
import { COMMON as C } from "./dxf-codes.js";
import { int, num } from "./dxf-tokens.js";

const EDITOR_LAYER_COLORS = new Map(DEFAULT_LAYERS);
const GENERAL_COLOR = DEFAULT_LAYERS[0][1];

/** A layer table record from the pairs of a LAYER entry (f: code → first value). */
export function layerRecord(f) {
  const index = Math.abs(int(f.get(62), 7));
  const color = f.get(420) !== undefined ? trueColorHex(f.get(420)) : aciColor(index);
  const lw = int(f.get(370), 25);
  return {
    name: f.get(2) !== undefined ? f.get(2) : "0",
    color,
    linetype: f.get(6) || "CONTINUOUS",
    lineweight: lw >= 0 ? lw : 25,
    opacity: f.get(440) !== undefined ? opacityFrom440(f.get(440)) : 1,
  };
}

/** Style fields of an entity; `layers` maps layer names to layer records. */
export function entityStyle(f, layers) {
  return styleOf(
    f.get(C.layer),
    f.get(C.colorIndex),
    f.get(C.trueColor),
    f.get(C.transparency),
    f.get(C.lineweight),
    f.get(C.linetype),
    layers,
  );
}

/** Style fields from the raw values of the style codes (undefined where a code is absent). */
export function styleOf(layerValue, indexValue, trueColor, transparency, lineweight, linetype, layers) {
  const layer = layerValue !== undefined && layerValue !== "" ? layerValue : "0";
  const lr = layers.get(layer) || layers.get(layer.toUpperCase()) || null;
  const out = { layer, color: "" };
  const index = indexValue !== undefined ? int(indexValue, 256) : 256;
  let color = null;
  if (trueColor !== undefined) color = trueColorHex(trueColor);
  else if (index >= 1 && index <= 255) color = aciColor(index);
  if (!color) color = (lr && lr.color) || EDITOR_LAYER_COLORS.get(layer) || GENERAL_COLOR;
  out.color = color;
  if (index === 0) out.cadByBlock = true;
  const opacity = transparency !== undefined ? opacityFrom440(transparency) : lr ? lr.opacity : 1;
  if (opacity < 1) out.cadOpacity = opacity;
  const lw = lineweight !== undefined ? int(lineweight, -1) : -1;
  out.lineweight = (lw >= 0 ? lw : lr ? lr.lineweight : 25) / 100;
  const lt = linetype && linetype.toUpperCase() !== "BYLAYER" ? linetype : lr ? lr.linetype : "CONTINUOUS";
  out.linetype = lt && lt.toUpperCase() === "BYBLOCK" ? "CONTINUOUS" : lt || "CONTINUOUS";
  return out;
}

export { num };
