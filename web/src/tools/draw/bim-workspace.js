// "Espacio BIM": the side-panel page that holds the types the BIM tools place while it is open (a
// wall of its height, thickness and code; a slab of its thickness between two corners; a column of
// its size; a beam between two points at its height). The values live for the session; they are
// checked when a tool uses them, so a bad field gives its message at the click and adds nothing.
import { WORKSPACE_DEFAULTS } from "../../geometry/bim.js";
import { formatMeasureField, parseMeasure } from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { fieldRow, textInput } from "../../shell/panels/fields.js";

/** The page's fields: type, key, label, and whether the value is a length. */
const FIELDS = [
  ["wall", "h", "Altura del muro"],
  ["wall", "thickness", "Espesor del muro"],
  ["wall", "code", "Código del muro"],
  ["slab", "thickness", "Espesor de losa"],
  ["slab", "code", "Código de losa"],
  ["column", "w", "Ancho de columna"],
  ["column", "d", "Fondo de columna"],
  ["column", "h", "Altura de columna"],
  ["column", "code", "Código de columna"],
  ["beam", "w", "Ancho de viga"],
  ["beam", "h", "Alto de viga"],
  ["beam", "offset", "Elevación de la viga"],
  ["beam", "code", "Código de viga"],
];

const TITLES = { wall: "Muro", slab: "Losa", column: "Columna", beam: "Viga" };

/**
 * Registers the page; returns `type(kind)`: the kind's type while the page is shown, else null.
 * A field that does not read as a length fails with its own message when the type is asked for.
 */
export function createBimWorkspace(editor) {
  const { panel, state, model } = editor;
  /** The texts as typed, per type and key. */
  const typed = {};
  for (const [kind, values] of Object.entries(WORKSPACE_DEFAULTS)) typed[kind] = { ...values };

  function shownText(kind, key) {
    const value = typed[kind][key];
    return key === "code" || typeof value === "string" ? String(value) : formatMeasureField(value, model.doc.units);
  }

  panel.register("bim", (body) => {
    body.append(
      h(
        "p",
        { className: "note" },
        "Mientras esta página está abierta, Muro, Losa, Columna rect. y Viga usan estos tipos; Losa y Viga piden dos puntos.",
      ),
    );
    for (const kind of Object.keys(TITLES)) {
      body.append(h("h3", {}, TITLES[kind]));
      for (const [k, key, label] of FIELDS.filter(([k]) => k === kind)) {
        const input = textInput(`bim-${k}-${key}`, shownText(k, key));
        input.addEventListener("change", () => (typed[k][key] = input.value));
        body.append(fieldRow(label, input));
      }
    }
  });

  function type(kind) {
    if (!state.panelOpen || state.panel !== "bim") return null;
    const out = {};
    for (const [key, value] of Object.entries(typed[kind])) {
      if (key === "code") out.code = String(value);
      else if (typeof value === "number") out[key] = value;
      else {
        const label = FIELDS.find(([k, f]) => k === kind && f === key)[2];
        try {
          out[key] = parseMeasure(String(value), model.doc.units);
        } catch (err) {
          throw new Error(label + ": " + err.message, { cause: err });
        }
      }
    }
    return out;
  }
  return { type };
}
