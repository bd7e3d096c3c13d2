// Checks and normalises one object of a document copy (and, through groups, its children), in the
// fixed order whose first failure names the problem to the user.

import { isColour, isRecord, isVector3 } from "./json.js";
import { MAX_MEASURE, requireMeasure } from "./measure.js";
import { checkMeshGeometry, checkMeshUv } from "./mesh-rules.js";
import { PROJECT_OBJECT_TYPES } from "./objects.js";
import { validateOpening } from "./opening.js";
import { MAX_PROFILE_POINTS, normaliseProfile, profilePointCount } from "./profile.js";
import { runValidator } from "./record-validators.js";

export const MAX_DEPTH = 16;
export const MAX_OPENINGS = 200;
const MAX_COORDINATE = 1000000;
const MAX_FACE_MATERIALS = 10000;
const GENERAL_DIMENSIONS = ["w", "d", "h", "length", "thickness", "r", "run"];
const BIM_TEXTS = ["category", "level", "code", "quantityMaterial", "typeId", "facade"];
const PLAN_LINE_STYLES = ["continuous", "dashed", "dotted"];

const isFiniteNumber = (n) => typeof n === "number" && Number.isFinite(n);
const isText = (s, max) => typeof s === "string" && s.length <= max;
const isIntegerIn = (n, min, max) => Number.isInteger(n) && n >= min && n <= max;
const fail = (message) => {
  throw new Error(message);
};

function checkPlanStyle(style) {
  if (style === undefined) return;
  const ok =
    isRecord(style) &&
    (style.color === undefined || isColour(style.color)) &&
    (style.width === undefined || (isFiniteNumber(style.width) && style.width >= 0.05 && style.width <= 2)) &&
    (style.style === undefined || PLAN_LINE_STYLES.includes(style.style));
  if (!ok) fail("Estilo de plano inválido.");
}

function checkBim(object) {
  const bim = object.bim;
  if (bim === undefined) return;
  if (!isRecord(bim)) fail("Datos BIM inválidos.");
  for (const key of BIM_TEXTS) {
    if (bim[key] !== undefined && !isText(bim[key], 80)) fail("Datos BIM inválidos.");
  }
  if (bim.link31 === undefined) return;
  const link = bim.link31;
  const levelName = (s) => typeof s === "string" && s.length > 0 && s.length <= 80;
  const offset = (n) => isFiniteNumber(n) && Math.abs(n) <= MAX_COORDINATE;
  const ok =
    object.type === "wall" &&
    isRecord(link) &&
    levelName(link.base) &&
    levelName(link.top) &&
    offset(link.baseOffset) &&
    offset(link.topOffset);
  if (!ok) fail("Vínculo BIM inválido.");
}

function checkGeneratorRecords(object, context) {
  const params = object.params;
  if (
    params.generator23 === undefined &&
    params.generator18 === undefined &&
    params.road20 === undefined &&
    params.earthwork21 === undefined
  ) {
    return; // nearly every object: no validator context to build
  }
  const isGroup = object.type === "group";
  const ctx = { ...context, object, params };
  if (params.generator23 !== undefined) {
    if (!isGroup) fail("Generador BIM inválido.");
    params.generator23 = runValidator("generator23", params.generator23, ctx);
  }
  if (params.generator18 !== undefined) {
    if (!isGroup) fail("Estudio paramétrico inválido.");
    params.generator18 = runValidator("generator18", params.generator18, ctx);
  }
  if (params.earthwork21 !== undefined && params.road20 === undefined) fail("Terreno sin vía.");
  if (params.road20 !== undefined) {
    if (!isGroup) fail("Vía inválida.");
    params.road20 = runValidator("road20", params.road20, ctx);
  }
  if (params.earthwork21 !== undefined) params.earthwork21 = runValidator("earthwork21", params.earthwork21, ctx);
}

function checkComponent(object) {
  const component = object.component20;
  if (component === undefined) return;
  const ok =
    object.type === "group" &&
    isRecord(component) &&
    typeof component.id === "string" &&
    component.id.length > 0 &&
    component.id.length <= 100 &&
    (component.name === undefined || isText(component.name, 80));
  if (!ok) fail("Componente inválido.");
}

function checkDimensionStyle(object) {
  if (object.type !== "dimension") return;
  const { fontSize, precision } = object.params;
  if (fontSize !== undefined && !isIntegerIn(fontSize, 10, 32)) fail("Estilo de cota inválido.");
  if (precision !== undefined && !isIntegerIn(precision, 0, 4)) fail("Estilo de cota inválido.");
}

function checkEntourage(object, context) {
  const params = object.params;
  if (object.type !== "mesh") return;
  checkMeshUv(params);
  if (params.entourage14 === undefined) return;
  if (typeof params.entourage14 !== "string" || !params.entourage14 || params.entourage14.length > 80) {
    fail("Figura desconocida.");
  }
  params.entourage14 = runValidator("entourage14", params.entourage14, { ...context, object, params });
}

function checkAssembly(object) {
  const layers = object.params.layers;
  if (layers === undefined) return;
  if (
    !(object.type === "wall" || object.type === "slab") ||
    !Array.isArray(layers) ||
    layers.length < 1 ||
    layers.length > 6
  ) {
    fail("La composición admite de 1 a 6 capas en muros y pisos.");
  }
  for (const layer of layers) {
    const ok =
      isRecord(layer) &&
      isText(layer.name, 80) &&
      isFiniteNumber(layer.thickness) &&
      layer.thickness >= 0.001 &&
      layer.thickness <= 10 &&
      typeof layer.material === "string" &&
      layer.material.length > 0 &&
      layer.material.length <= 80 &&
      (layer.color === undefined || isColour(layer.color)) &&
      (layer.finish === undefined || isText(layer.finish, 80));
    if (!ok) fail("Revisa el nombre, espesor y material de cada capa.");
  }
  const total = layers.reduce((sum, layer) => sum + layer.thickness, 0);
  const target = object.type === "wall" ? object.params.thickness : object.params.h;
  if (!(Math.abs(total - target) <= 1e-6)) fail("El espesor total debe coincidir con la suma de las capas.");
}

function checkDimensions(object) {
  const params = object.params;
  for (const key of GENERAL_DIMENSIONS) {
    const value = params[key];
    if (value !== undefined && !(isFiniteNumber(value) && value >= 0 && value <= MAX_MEASURE)) {
      fail("Dimensiones inválidas.");
    }
  }
  for (const key of PROJECT_OBJECT_TYPES[object.type].measures) requireMeasure(params[key], key);
}

function normaliseNameAndLayer(object) {
  const name = typeof object.name === "string" ? object.name : "";
  object.name = (name || object.type).slice(0, 200);
  object.layer = typeof object.layer === "string" && object.layer ? object.layer : "base";
}

function checkFaceMaterials(object) {
  const map = object.faceMaterials;
  if (map === undefined) return;
  if (!isRecord(map)) fail("Materiales de cara inválidos.");
  const keys = Object.keys(map);
  if (keys.length > MAX_FACE_MATERIALS) fail("Materiales de cara inválidos.");
  for (const key of keys) {
    const entry = map[key];
    const ok =
      key.length <= 250 &&
      isRecord(entry) &&
      isText(entry.material, 80) &&
      (entry.color === undefined || entry.color === null || isColour(entry.color)) &&
      (entry.faces === undefined ||
        (Array.isArray(entry.faces) && entry.faces.every((n) => isIntegerIn(n, 0, 1500000)))) &&
      (entry.part === undefined || typeof entry.part === "string");
    if (!ok) fail("Material de cara inválido.");
  }
}

function checkProfile(object) {
  const params = object.params;
  if (typeof params.h !== "number" || Number.isNaN(params.h) || params.h < 0) fail("Altura de perfil inválida.");
  // The outline and its holes are counted together, before any of them is normalised: the
  // limit bounds the work of the whole profile.
  if (profilePointCount(params.points, params.holes) > MAX_PROFILE_POINTS) fail("Perfil demasiado grande.");
  params.points = normaliseProfile(params.points);
  if (params.holes !== undefined) {
    if (!Array.isArray(params.holes)) fail("Coordenadas inválidas.");
    params.holes = params.holes.map(normaliseProfile);
  }
}

function checkWall(object, ids) {
  const params = object.params;
  requireMeasure(params.length);
  requireMeasure(params.h);
  requireMeasure(params.thickness);
  if (!Array.isArray(params.openings) || params.openings.length > MAX_OPENINGS) fail("Aberturas inválidas.");
  for (const opening of params.openings) {
    // An opening repeating an object's id is the document-wide fault; one repeating another
    // opening is an opening fault.
    if (isRecord(opening) && ids.get(opening.id) === "object") fail("Identificadores duplicados o inválidos.");
    const ok =
      isRecord(opening) &&
      typeof opening.id === "string" &&
      opening.id.length > 0 &&
      !ids.has(opening.id) &&
      (opening.kind === "door" || opening.kind === "window");
    if (!ok) fail("Identificador o tipo de abertura inválido.");
    ids.set(opening.id, "opening");
    validateOpening(params, opening, opening.id);
  }
}

function checkCounts(object) {
  const params = object.params;
  if (object.type === "stair" && !isIntegerIn(params.steps, 1, 300)) fail("Número de peldaños inválido.");
  if (object.type === "cylinder" && !isIntegerIn(params.segments, 3, 128)) fail("Segmentos inválidos.");
}

function checkLine(object, context) {
  const params = object.params;
  if (params.curve16 !== undefined) {
    params.curve16 = runValidator("curve16", params.curve16, { ...context, object, params });
  }
  const points = params.points;
  if (!Array.isArray(points) || points.length < 2 || !points.every((p) => isVector3(p, MAX_COORDINATE))) {
    fail("Línea inválida.");
  }
}

function checkDimensionGeometry(object) {
  const { offset, a, b } = object.params;
  if (!isFiniteNumber(offset) || !isVector3(a, MAX_COORDINATE) || !isVector3(b, MAX_COORDINATE)) fail("Cota inválida.");
}

/**
 * Validates `object` (a private copy, normalised in place). `context.ids` maps every id seen so far
 * (objects and openings) to "object" or "opening"; `context.depth` counts the top level as 1.
 */
export function validateObject(object, context) {
  const { depth, ids } = context;
  if (
    depth > MAX_DEPTH ||
    !isRecord(object) ||
    !isRecord(object.params) ||
    !Object.hasOwn(PROJECT_OBJECT_TYPES, object.type)
  ) {
    fail("Objeto no válido.");
  }
  if (typeof object.id !== "string" || !object.id || ids.has(object.id))
    fail("Identificadores duplicados o inválidos.");
  ids.set(object.id, "object");
  if (!(
    isVector3(object.pos, MAX_COORDINATE) &&
    isVector3(object.rot, MAX_COORDINATE) &&
    isVector3(object.scale, MAX_COORDINATE)
  )) {
    fail("Transformación inválida.");
  }
  const scale = object.scale;
  if (scale[0] === 0 || scale[1] === 0 || scale[2] === 0) fail("La escala no puede ser cero.");
  checkPlanStyle(object.planStyle);
  checkBim(object);
  checkGeneratorRecords(object, context);
  checkComponent(object);
  if (object.params.generator18 !== undefined) {
    object.params.generator18 = runValidator("generator18", object.params.generator18, {
      ...context,
      object,
      params: object.params,
    });
  }
  checkDimensionStyle(object);
  checkEntourage(object, context);
  checkAssembly(object);
  checkDimensions(object);
  normaliseNameAndLayer(object);
  checkFaceMaterials(object);
  if (object.type === "profile") checkProfile(object);
  if (object.type === "wall") checkWall(object, ids);
  checkCounts(object);
  if (object.type === "mesh") checkMeshGeometry(object.params);
  if (object.type === "line") checkLine(object, context);
  if (object.type === "dimension") checkDimensionGeometry(object);
  if (object.type === "group") {
    if (!Array.isArray(object.params.children)) fail("Grupo inválido.");
    // One context for all the children: nothing below changes it (validators get their own).
    const childContext = { ...context, depth: depth + 1 };
    for (const child of object.params.children) validateObject(child, childContext);
  }
}
