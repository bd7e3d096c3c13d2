// The category tables of IFC reading and writing.

export const NO_LEVEL = "Sin nivel";

/** Upper-cased IFC entity → the Spanish BIM category it arrives with ("Otro" for any other). */
export const IMPORT_CATEGORIES = Object.freeze({
  IFCWALL: "Muro",
  IFCWALLSTANDARDCASE: "Muro",
  IFCSLAB: "Losa",
  IFCCOLUMN: "Columna",
  IFCBEAM: "Viga",
  IFCROOF: "Cubierta",
  IFCFOOTING: "Cimentación",
  IFCDOOR: "Puerta",
  IFCWINDOW: "Ventana",
  IFCSTAIR: "Escalera",
  IFCRAMP: "Rampa",
  IFCRAILING: "Barandilla",
  IFCCURTAINWALL: "Muro cortina",
});

const TYPE_CATEGORIES = {
  wall: "Muro",
  slab: "Losa",
  cylinder: "Columna",
  roof: "Cubierta",
  stair: "Escalera",
  furniture: "Mobiliario",
};

/** The category an object is written with: its own, else its type's. */
export function exportCategory(object) {
  const own = object.bim?.category;
  if (typeof own === "string" && own) return own;
  return TYPE_CATEGORIES[object.type] || "";
}

const starts = (prefix) => (c) => c.toLowerCase().startsWith(prefix.toLowerCase());
const is = (word) => (c) => c === word;

/** First matching row wins: the order matters ("Losa de cubierta" is a slab, not a roof). */
const EXPORT_RULES = [
  [is("Muro cortina"), "IFCCURTAINWALL", "NOTDEFINED"],
  [is("Barandilla"), "IFCRAILING", "GUARDRAIL"],
  [is("Rampa"), "IFCRAMP", "STRAIGHT_RUN_RAMP"],
  [is("Cimentación"), "IFCFOOTING", "STRIP_FOOTING"],
  [starts("Muro"), "IFCWALL", "NOTDEFINED"],
  [(c) => starts("Piso")(c) || starts("Losa")(c), "IFCSLAB", "FLOOR"],
  [starts("Contrapiso"), "IFCCOVERING", "FLOORING"],
  [starts("Columna"), "IFCCOLUMN", "COLUMN"],
  [starts("Zapata"), "IFCFOOTING", "PAD_FOOTING"],
  [starts("Viga"), "IFCBEAM", "BEAM"],
  [starts("Cubierta"), "IFCROOF", "NOTDEFINED"],
  [is("Escalera"), "IFCSTAIR", "NOTDEFINED"],
  [is("Mobiliario"), "IFCFURNITURE", "NOTDEFINED"],
];

/** The IFC entity and predefined type of an object (lines and dimensions are annotations). */
export function exportEntity(object) {
  if (object.type === "line" || object.type === "dimension") return { entity: "IFCANNOTATION", predefined: null };
  const category = exportCategory(object);
  for (const [test, entity, predefined] of EXPORT_RULES) if (test(category)) return { entity, predefined };
  return { entity: "IFCBUILDINGELEMENTPROXY", predefined: "NOTDEFINED" };
}
