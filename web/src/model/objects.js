// The twelve object types of the 3D document, their display names and the parameters of a new object.

import { newObjectId } from "./ids.js";
import { deepCopy, isSafeKey } from "./json.js";

/** Default size (m) of each furniture kind; any other kind is drawn as a sofa. */
export const FURNITURE_KINDS = Object.freeze({
  sofa: Object.freeze({ w: 2.2, d: 0.85, h: 0.8 }),
  table: Object.freeze({ w: 1.6, d: 0.85, h: 0.75 }),
  chair: Object.freeze({ w: 0.48, d: 0.5, h: 0.9 }),
  bed: Object.freeze({ w: 1.6, d: 2, h: 0.5 }),
  tree: Object.freeze({ w: 1.8, d: 1.8, h: 3.5 }),
});

/**
 * Per type: display name, default params, and the params that must be measures (0 < v ≤ 100,000 m).
 * Defaults are kept as functions so no caller can alias a shared array.
 */
export const PROJECT_OBJECT_TYPES = Object.freeze({
  box: { name: "Volumen", defaults: () => ({ w: 3, d: 3, h: 3 }), measures: ["w", "d", "h"] },
  profile: {
    name: "Perfil",
    defaults: () => ({
      points: [
        [0, 0],
        [3, 0],
        [3, 3],
        [0, 3],
      ],
      h: 0,
    }),
    measures: [],
  },
  cylinder: { name: "Columna", defaults: () => ({ r: 0.2, h: 3, segments: 32 }), measures: ["r", "h"] },
  wall: {
    name: "Muro",
    defaults: () => ({ length: 4, thickness: 0.15, h: 2.8, openings: [] }),
    measures: ["length", "thickness", "h"],
  },
  slab: { name: "Losa", defaults: () => ({ w: 6, d: 5, h: 0.15 }), measures: ["w", "d", "h"] },
  roof: {
    name: "Cubierta",
    defaults: () => ({ w: 6, d: 5, h: 1.6, thickness: 0.12 }),
    measures: ["w", "d", "h", "thickness"],
  },
  stair: { name: "Escalera", defaults: () => ({ w: 1.1, run: 3.2, h: 2.8, steps: 16 }), measures: ["w", "run", "h"] },
  line: {
    name: "Línea",
    defaults: () => ({
      points: [
        [0, 0, 0],
        [3, 0, 0],
      ],
    }),
    measures: [],
  },
  dimension: { name: "Cota", defaults: () => ({ a: [0, 0, 0], b: [3, 0, 0], offset: 0.4 }), measures: [] },
  furniture: {
    name: "Mobiliario",
    defaults: () => ({ kind: "sofa", ...FURNITURE_KINDS.sofa }),
    measures: ["w", "d", "h"],
  },
  group: { name: "Grupo", defaults: () => ({ children: [] }), measures: [] },
  mesh: { name: "Malla", defaults: () => ({ positions: [], indices: [], colors: [] }), measures: [] },
});

/** Display name of a type ("Muro" for `wall`), or the type itself when unknown. */
export function typeDisplayName(type) {
  return Object.hasOwn(PROJECT_OBJECT_TYPES, type) ? PROJECT_OBJECT_TYPES[type].name : String(type);
}

/**
 * The fields every new object starts with: a fresh id, placed at the origin unturned and unscaled,
 * white, on the base layer, visible and unlocked, holding `params` as given (not copied).
 */
export function objectShell(type, name, params) {
  return {
    id: newObjectId(),
    type,
    name,
    pos: [0, 0, 0],
    rot: [0, 0, 0],
    scale: [1, 1, 1],
    material: "white",
    color: null,
    layer: "base",
    visible: true,
    locked: false,
    params,
  };
}

/**
 * A new object of `type` with its default params, overlaid key by key by deep copies of `params`,
 * then by deep copies of the fields of `extra` (name, pos, material, bim, layer, id…).
 * A furniture kind brings its own default size unless sizes are given.
 */
export function makeObject(type, params = {}, extra = {}) {
  if (typeof type !== "string" || !Object.hasOwn(PROJECT_OBJECT_TYPES, type)) {
    throw new Error("Tipo de objeto desconocido.");
  }
  const spec = PROJECT_OBJECT_TYPES[type];
  const base = spec.defaults();
  if (type === "furniture" && params && Object.hasOwn(FURNITURE_KINDS, params.kind)) {
    Object.assign(base, FURNITURE_KINDS[params.kind]);
  }
  const object = objectShell(type, spec.name, base);
  for (const [key, value] of Object.entries(params || {})) {
    if (value !== undefined && isSafeKey(key)) object.params[key] = deepCopy(value);
  }
  for (const [key, value] of Object.entries(extra || {})) {
    if (value !== undefined && isSafeKey(key)) object[key] = deepCopy(value);
  }
  return object;
}
