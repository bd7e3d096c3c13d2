// BIM classification and the ready-made BIM elements: the workspace types of walls, slabs,
// columns and beams, the elements placed with them, composite floors, screeds and structural members.
import { makeObject, requireMeasure } from "../model/index.js";
import { assemblyPreset, makeLayer } from "./assemblies.js";

/** Categories offered by every BIM dialog, in order. */
export const BIM_CATEGORIES = Object.freeze([
  "Muro",
  "Piso",
  "Losa",
  "Contrapiso",
  "Columna",
  "Viga",
  "Zapata",
  "Cimentación",
  "Muro cortina",
  "Barandilla",
  "Rampa",
  "Zona",
  "Terreno",
  "Cubierta",
  "Otro",
]);

const IMPLIED_CATEGORY = { wall: "Muro", slab: "Losa", cylinder: "Columna", roof: "Cubierta" };

/** The category an element counts under for quantities: its own, else the one its type implies, else "". */
export function impliedCategory(object) {
  return object.bim?.category || IMPLIED_CATEGORY[object.type] || "";
}

/** The category the classification dialog proposes: as for quantities, "Otro" when nothing is implied. */
export function dialogCategory(object) {
  return impliedCategory(object) || "Otro";
}

/** The level of a new element: the active level, else "Planta baja"; cut to 80 characters. */
function levelName(level) {
  const text = typeof level === "string" ? level.trim() : "";
  return (text || "Planta baja").slice(0, 80);
}

function between(value, min, max) {
  return typeof value === "number" && Number.isFinite(value) && value >= min && value <= max;
}

function typeCode(code) {
  const text = String(code ?? "").trim();
  if (text.length > 80) throw new Error("El código admite hasta 80 caracteres.");
  return text;
}

/** Starting values of the BIM workspace panel's types. */
export const WORKSPACE_DEFAULTS = Object.freeze({
  wall: Object.freeze({ h: 2.8, thickness: 0.18, code: "" }),
  slab: Object.freeze({ thickness: 0.15, code: "" }),
  column: Object.freeze({ w: 0.3, d: 0.3, h: 3, code: "" }),
  beam: Object.freeze({ w: 0.25, h: 0.4, offset: 2.6, code: "" }),
});

/**
 * The wall parameters and BIM code of the workspace wall type: one masonry layer as thick as the wall.
 * @returns {{params: {h: number, thickness: number, layers: object[]}, code: string}}
 */
export function wallTypeParams({ h, thickness, code }) {
  if (!between(h, 0.01, 1000)) throw new Error("La altura del muro debe estar entre 0.01 y 1000 m.");
  if (!between(thickness, 0.001, 10)) throw new Error("El espesor del muro debe estar entre 0.001 y 10 m.");
  const cleanCode = typeCode(code);
  return { params: { h, thickness, layers: [makeLayer("Mampostería", thickness, "brick")] }, code: cleanCode };
}

/** The workspace slab type, checked. */
export function slabType({ thickness, code }) {
  if (!between(thickness, 0.001, 10)) throw new Error("El espesor de losa debe estar entre 0.001 y 10 m.");
  return { thickness, code: typeCode(code) };
}

/** The workspace column type, checked. */
export function columnType({ w, d, h, code }) {
  if (![w, d, h].every((v) => between(v, 0.01, 1000))) {
    throw new Error("Las dimensiones de columna deben estar entre 0.01 y 1000 m.");
  }
  return { w, d, h, code: typeCode(code) };
}

/** The workspace beam type, checked; `offset` is the beam's height above the picked points. */
export function beamType({ w, h, offset, code }) {
  if (![w, h].every((v) => between(v, 0.01, 1000))) {
    throw new Error("El ancho y el alto de la viga deben estar entre 0.01 y 1000 m.");
  }
  if (!between(offset, -10000, 10000)) {
    throw new Error("La elevación relativa de la viga debe estar entre -10000 y 10000 m.");
  }
  return { w, h, offset, code: typeCode(code) };
}

/**
 * A slab of the workspace type between two plan corners.
 * @param {number[]} a first corner [x, y, z] (its z is the slab's base)
 * @param {number[]} b opposite corner
 */
export function slabByCorners(a, b, type, level) {
  const { thickness, code } = slabType(type);
  const w = requireMeasure(Math.abs(b[0] - a[0]), "Ancho");
  const d = requireMeasure(Math.abs(b[1] - a[1]), "Largo");
  const layer = { ...makeLayer("Losa de hormigón", thickness, "concrete") };
  return makeObject(
    "slab",
    { w, d, h: thickness, layers: [layer] },
    {
      name: "Losa BIM",
      pos: [Math.min(a[0], b[0]), Math.min(a[1], b[1]), a[2]],
      bim: { category: "Losa", level: levelName(level), code },
    },
  );
}

/**
 * A rectangular column standing at a point: of the workspace type when the panel is open
 * (`type` given), else the 0.3 × 0.3 × 3 default.
 */
export function columnAt(point, type, level) {
  const t = type ? columnType(type) : { w: 0.3, d: 0.3, h: 3, code: "" };
  const bim = { category: "Columna", level: levelName(level) };
  if (type) bim.code = t.code;
  return makeObject(
    "box",
    { w: t.w, d: t.d, h: t.h },
    { name: "Columna rectangular", pos: [...point], material: type ? "concrete" : "white", bim },
  );
}

/** A beam of the workspace type from one point to another, raised by the type's offset. */
export function beamByPoints(a, b, type, level) {
  const t = beamType(type);
  const length = requireMeasure(Math.hypot(b[0] - a[0], b[1] - a[1]), "Longitud");
  return makeObject(
    "box",
    { w: length, d: t.w, h: t.h },
    {
      name: "Viga BIM",
      pos: [a[0], a[1], a[2] + t.offset],
      rot: [0, 0, Math.atan2(b[1] - a[1], b[0] - a[0])],
      material: "concrete",
      bim: { category: "Viga", level: levelName(level), code: t.code },
    },
  );
}

/** The default beam placed by one point (panel closed): 4 × 0.25 × 0.4, 2.6 m above the point. */
export function beamAt(point, level) {
  return makeObject(
    "box",
    { w: 4, d: 0.25, h: 0.4 },
    {
      name: "Viga rectangular",
      pos: [point[0], point[1], point[2] + 2.6],
      bim: { category: "Viga", level: levelName(level) },
    },
  );
}

/** A composite floor (`floor` assembly, 0.27 m) or a screed (`screed`, 0.08 m), 6 × 5 at a point. */
export function layeredFloorAt(kind, point, level) {
  const screed = kind === "screed";
  const layers = assemblyPreset(screed ? "screed" : "floor");
  const h = layers.reduce((sum, l) => sum + l.thickness, 0);
  return makeObject(
    "slab",
    { w: 6, d: 5, h, layers },
    {
      name: screed ? "Contrapiso" : "Piso compuesto",
      pos: [...point],
      bim: { category: screed ? "Contrapiso" : "Piso", level: levelName(level) },
    },
  );
}

/** Structural members of "BIM · Estructura": object type, category and dialog defaults (w × d × h). */
export const STRUCTURAL_KINDS = Object.freeze({
  Viga: Object.freeze({ type: "box", category: "Viga", w: 4, d: 0.3, h: 0.4 }),
  Columna: Object.freeze({ type: "box", category: "Columna", w: 0.3, d: 0.3, h: 3 }),
  Zapata: Object.freeze({ type: "box", category: "Zapata", w: 1.2, d: 1.2, h: 0.4 }),
  "Columna circular": Object.freeze({ type: "cylinder", category: "Columna", w: 0.4, d: 0.4, h: 3 }),
  "Pilote circular": Object.freeze({ type: "cylinder", category: "Cimentación", w: 0.6, d: 0.6, h: 5 }),
  "Losa de cimentación": Object.freeze({ type: "box", category: "Cimentación", w: 6, d: 5, h: 0.4 }),
  "Muro estructural": Object.freeze({ type: "box", category: "Muro", w: 4, d: 0.25, h: 3 }),
});

const STRUCTURAL_MATERIALS = ["concrete", "steel", "wood"];

/**
 * A structural member at the origin, ready for placement on a surface.
 * @param {string} kind a key of STRUCTURAL_KINDS
 */
export function structuralElement(kind, w, d, h, level, material) {
  const spec = Object.hasOwn(STRUCTURAL_KINDS, kind) ? STRUCTURAL_KINDS[kind] : null;
  if (!spec || ![w, d, h].every((v) => between(v, 0.01, 1000)) || !STRUCTURAL_MATERIALS.includes(material)) {
    throw new Error("Revisa tipo, material y dimensiones (0.01–1000 m).");
  }
  const params = spec.type === "cylinder" ? { r: w / 2, h, segments: 24 } : { w, d, h };
  return makeObject(spec.type, params, {
    name: kind,
    material,
    bim: { category: spec.category, level: levelName(level), code: "" },
  });
}
