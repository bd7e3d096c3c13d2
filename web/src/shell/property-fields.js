// Which parameters the properties panel shows for each object type, and how a typed form is read
// back into an object. Pure: the panel draws the fields, this decides and checks the values.
import {
  FURNITURE_KINDS,
  formatMeasureField,
  newDocument,
  parseMeasure,
  parseNumberField,
  validate,
} from "../model/index.js";

/**
 * Parameter fields per type: [key, label, kind]; kind "length" (document unit, > 0), "length0"
 * (≥ 0), "offset" (any sign), "int" with its range, or "kind" (furniture).
 */
export const PARAM_FIELDS = Object.freeze({
  box: [
    ["w", "Ancho", "length"],
    ["d", "Fondo", "length"],
    ["h", "Alto", "length"],
  ],
  slab: [
    ["w", "Ancho", "length"],
    ["d", "Fondo", "length"],
    ["h", "Espesor", "length"],
  ],
  profile: [["h", "Altura", "length0"]],
  cylinder: [
    ["r", "Radio", "length"],
    ["h", "Alto", "length"],
    ["segments", "Segmentos", "int", 3, 128],
  ],
  wall: [
    ["length", "Largo", "length"],
    ["thickness", "Espesor", "length"],
    ["h", "Alto", "length"],
  ],
  roof: [
    ["w", "Luz", "length"],
    ["d", "Fondo", "length"],
    ["h", "Altura", "length"],
    ["thickness", "Espesor", "length"],
  ],
  stair: [
    ["w", "Ancho", "length"],
    ["run", "Recorrido", "length"],
    ["h", "Alto", "length"],
    ["steps", "Peldaños", "int", 1, 300],
  ],
  dimension: [
    ["offset", "Desfase", "offset"],
    ["fontSize", "Tamaño de texto", "int", 10, 32],
    ["precision", "Decimales", "int", 0, 4],
  ],
  furniture: [
    ["kind", "Tipo", "kind"],
    ["w", "Ancho", "length"],
    ["d", "Fondo", "length"],
    ["h", "Alto", "length"],
  ],
  line: [],
  group: [],
  mesh: [],
});

export const FURNITURE_LABELS = Object.freeze({
  sofa: "Sofá",
  table: "Mesa",
  chair: "Silla",
  bed: "Cama",
  tree: "Árbol",
});

const DEG = Math.PI / 180;

/** The fields of each opening of a wall: [field, label, kind]; the leaf angle only for doors. */
export const OPENING_FIELDS = Object.freeze([
  ["width", "Ancho", "length"],
  ["height", "Alto", "length"],
  ["sill", "Antepecho", "length0"],
  ["offset", "Desde el inicio", "offset"],
  ["angle", "Apertura (°)", "degrees"],
]);

/** The form key of an opening's field. */
export const openingKey = (id, field) => `o:${id}:${field}`;

/** True when the parameter is the sum of the element's layers (shown, never written back). */
export function isLayerTotal(object, key) {
  const layered = Array.isArray(object.params?.layers) && object.params.layers.length > 0;
  return layered && ((object.type === "wall" && key === "thickness") || (object.type === "slab" && key === "h"));
}

/** Reads a length field; lengths of sizes must be positive. */
function readLength(text, unit, kind, label) {
  const metres = parseMeasure(text, unit);
  if (kind === "length" && !(metres > 0)) throw new Error(label + ": usa un valor entre 0 y 100 000 m.");
  if (kind === "length0" && metres < 0) throw new Error(label + ": usa un valor entre 0 y 100 000 m.");
  return metres;
}

function readInt(text, min, max, label) {
  const value = parseNumberField(text);
  if (!Number.isInteger(value) || value < min || value > max)
    throw new Error(`${label}: usa un entero entre ${min} y ${max}.`);
  return value;
}

function formatNumber(value) {
  const shown = Number(value.toFixed(5));
  return String(Object.is(shown, -0) ? 0 : shown);
}

/**
 * The texts the form shows for an object: lengths in the document unit, rotations in degrees.
 * @returns {{[field: string]: string}}
 */
export function propertyTexts(object, doc) {
  const unit = doc.units;
  const texts = { name: object.name, layer: object.layer };
  for (let i = 0; i < 3; i++) {
    texts["pos" + i] = formatMeasureField(object.pos[i], unit);
    texts["rot" + i] = formatNumber(object.rot[i] / DEG);
    texts["scale" + i] = formatNumber(object.scale[i]);
  }
  for (const [key, , kind] of PARAM_FIELDS[object.type] || []) {
    const value = object.params[key];
    if (kind === "kind") texts[key] = String(value ?? "sofa");
    else if (kind === "int") texts[key] = value === undefined ? "" : String(value);
    else texts[key] = typeof value === "number" ? formatMeasureField(value, unit) : "";
  }
  if (object.type === "wall") {
    for (const opening of object.params.openings || []) {
      for (const [field, , kind] of OPENING_FIELDS) {
        if (field === "angle" && opening.kind !== "door") continue;
        const value = field === "angle" ? (opening.angle ?? 45) : opening[field];
        texts[openingKey(opening.id, field)] =
          kind === "degrees" ? formatNumber(value) : formatMeasureField(value, unit);
      }
    }
  }
  return texts;
}

/**
 * Applies the fields the user changed (text differs from what was shown) to a copy of the object,
 * and checks the result as the document would. Unchanged fields keep their exact stored values.
 * @param {object} object current record
 * @param {{[field: string]: string}} form texts as typed
 * @param {{[field: string]: string}} shown texts as shown (see `propertyTexts`)
 * @param {{units: string, layers: {id: string}[]}} doc
 * @returns {object} the new record
 */
export function readPropertyForm(object, form, shown, doc) {
  const unit = doc.units;
  const next = JSON.parse(JSON.stringify(object));
  const edited = (field) => form[field] !== undefined && form[field] !== shown[field];
  if (edited("name")) {
    const name = String(form.name).trim();
    if (!name) throw new Error("Escribe un nombre.");
    next.name = name.slice(0, 200);
  }
  if (edited("layer")) {
    if (!doc.layers.some((l) => l.id === form.layer)) throw new Error("La capa elegida ya no existe.");
    next.layer = form.layer;
  }
  for (let i = 0; i < 3; i++) {
    if (edited("pos" + i)) next.pos[i] = parseMeasure(form["pos" + i], unit);
    if (edited("rot" + i)) next.rot[i] = parseNumberField(form["rot" + i]) * DEG;
    if (edited("scale" + i)) {
      const value = parseNumberField(form["scale" + i]);
      if (value === 0) throw new Error("La escala no puede ser cero.");
      next.scale[i] = value;
    }
  }
  for (const [key, label, kind, min, max] of PARAM_FIELDS[object.type] || []) {
    if (!edited(key) || isLayerTotal(object, key)) continue;
    if (kind === "int") next.params[key] = readInt(form[key], min, max, label);
    else if (kind === "kind") {
      if (!Object.hasOwn(FURNITURE_KINDS, form[key])) throw new Error("Tipo de mueble desconocido.");
      next.params[key] = form[key];
    } else next.params[key] = readLength(form[key], unit, kind, label);
  }
  if (next.type === "wall") {
    for (const opening of next.params.openings || []) {
      for (const [field, label, kind] of OPENING_FIELDS) {
        const key = openingKey(opening.id, field);
        if (!edited(key)) continue;
        if (kind === "degrees") opening.angle = parseNumberField(form[key]);
        else if (kind === "offset") opening[field] = parseMeasure(form[key], unit);
        else opening[field] = readLength(form[key], unit, kind, label);
      }
    }
  }
  return checkObject(next, doc);
}

/** The object as the document's validation leaves it (or its message). */
export function checkObject(object, doc) {
  const probe = newDocument();
  probe.layers = doc.layers;
  probe.objects = [object];
  return validate(probe).objects[0];
}
