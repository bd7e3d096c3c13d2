// The properties panel's values of one entity and their application: pure, a fresh record comes
// back and the source is untouched. A field left blank keeps its value; a field that does not
// read as a valid value refuses the whole change, so nothing half-applied remains.
import { cloneRecord, isPoint } from "../core/entity-records.js";
import { entityLayer, isHexColor } from "../core/layer-state.js";

export const LINETYPES = Object.freeze([
  ["CONTINUOUS", "Continua"],
  ["DASHED", "Discontinua"],
]);
const MAX_COORDINATE = 100000;
export const INVALID_PROPERTIES = "Revisa los valores: coordenadas y altura deben ser números válidos";

const readNumber = (text) => {
  const t = String(text ?? "")
    .trim()
    .replace(",", ".");
  return t === "" ? null : Number(t);
};

/** The panel's fields of one entity: its own colour or its layer's. */
export function propertyValues(e, layerColor, zoom = 1) {
  const values = {
    layer: entityLayer(e),
    color: isHexColor(e.color || "") ? e.color.toLowerCase() : layerColor,
    lineweight: Number.isFinite(e.lineweight) ? e.lineweight : 0.25,
    linetype: typeof e.linetype === "string" && e.linetype ? e.linetype : "CONTINUOUS",
  };
  if (e.type === "text") {
    const hw = e.textHeightWorld;
    values.textHeight = Number.isFinite(hw) && hw > 0 ? hw : (Number(e.textHeight) || 0) / zoom;
  }
  if (isPoint(e.a) && isPoint(e.b)) {
    values.x1 = e.a.x.toFixed(3);
    values.y1 = e.a.y.toFixed(3);
    values.x2 = e.b.x.toFixed(3);
    values.y2 = e.b.y.toFixed(3);
  }
  return values;
}

/**
 * The entity with the panel's values: layer, colour, lineweight, line type, a positive text
 * height (as `textHeightWorld`, dropping the pixel height) and the coordinates.
 */
export function applyProperties(e, values) {
  const out = cloneRecord(e);
  if (values.layer) out.layer = String(values.layer);
  if (values.color !== undefined) {
    if (!isHexColor(String(values.color))) throw new Error("Color no válido");
    out.color = String(values.color).toLowerCase();
  }
  if (values.lineweight !== undefined) {
    const w = Number(values.lineweight);
    if (!(w > 0) || !Number.isFinite(w)) throw new Error("Grosor de línea no válido");
    out.lineweight = w;
  }
  if (values.linetype) out.linetype = String(values.linetype);
  if (e.type === "text" && values.textHeight !== undefined) {
    const h = readNumber(values.textHeight);
    if (h !== null) {
      if (!(h > 0) || !Number.isFinite(h)) throw new Error(INVALID_PROPERTIES);
      out.textHeightWorld = h;
      delete out.textHeight;
    }
  }
  if (isPoint(e.a) && isPoint(e.b)) {
    for (const [key, point, axis] of [
      ["x1", "a", "x"],
      ["y1", "a", "y"],
      ["x2", "b", "x"],
      ["y2", "b", "y"],
    ]) {
      const n = readNumber(values[key]);
      if (n === null) continue;
      if (!Number.isFinite(n)) throw new Error(INVALID_PROPERTIES);
      if (Math.abs(n) > MAX_COORDINATE) throw new Error(`Coordenada fuera del límite de ${MAX_COORDINATE}`);
      out[point] = { ...out[point], [axis]: n };
    }
  }
  return out;
}
