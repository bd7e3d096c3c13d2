// The sheet a host asks for by the name of a delivered document: sections across X and Y at 0,
// a detail of the selection, the two elevations, or the plan of the whole model. Always A3; the
// host chooses scale, author, title and revision. Returns the SVG text or fails with the message
// that names why this document cannot be drawn, so the host can list it as missing.
import { planSheet } from "./plan-sheet.js";
import { sectionSheet } from "./section-sheet.js";

const SECTION_AXES = { "Corte X": "x", "Corte Y": "y" };
const ELEVATIONS = { "Alzado frontal": "front", "Alzado lateral": "side" };
const DETAIL = "Detalle de selección";

/** Text of an optional host field: absent is empty, anything else its text. */
function hostText(value) {
  return value === undefined || value === null ? "" : String(value);
}

/**
 * @param {{doc: object, root: import("three").Object3D, selection: string[],
 *   sectionAt?: {x?: number, y?: number}, cutOptions?: object, rootOf?: Function}} source the open
 *   document, the drawn model root (world matrices current), the selected top-level ids, where the
 *   vertical cuts stand (default 0 on each axis) and the drawn root of an object when there is one
 * @param {string} kind the document kind
 * @param {{scale?: number|string, author?: string, title?: string, revision?: string}} [options]
 * @returns {string} SVG text
 */
export function hostSheet(source, kind, options = {}) {
  if (typeof kind !== "string" || !kind.trim()) throw new Error("Indica el tipo de lámina.");
  if (options === null || typeof options !== "object") throw new Error("Opciones de lámina inválidas.");
  const { doc, root, selection = [] } = source;
  // Hosts may pass the scale as the text of their list ("100"); anything else fails as a bad scale.
  const scale = typeof options.scale === "string" && options.scale.trim() ? Number(options.scale) : options.scale;
  const common = {
    paper: "A3",
    scale: scale ?? 0,
    author: hostText(options.author),
    revision: hostText(options.revision),
    title: options.title === undefined || options.title === null ? doc.name : String(options.title),
  };
  if (Object.hasOwn(SECTION_AXES, kind)) {
    return sectionSheet(
      root,
      {
        ...common,
        axis: SECTION_AXES[kind],
        coordinate: source.sectionAt?.[SECTION_AXES[kind]] ?? 0,
        project: doc.name,
        dimensions: true,
      },
      source.cutOptions,
    ).svg;
  }
  if (kind === DETAIL) {
    const chosen = new Set(selection);
    const objects = doc.objects.filter((o) => chosen.has(o.id));
    if (!objects.length) throw new Error("Selecciona elementos para el detalle.");
    return planSheet(doc, objects, { ...common, rootOf: source.rootOf });
  }
  const view = Object.hasOwn(ELEVATIONS, kind) ? ELEVATIONS[kind] : "plan";
  return planSheet(doc, doc.objects, { ...common, view, rootOf: source.rootOf });
}
