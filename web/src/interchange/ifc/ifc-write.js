// Project → IFC4 STEP text of tessellated geometry: one building, a storey per level, one element
// per exported object with its category, code, materials or layer set, an identity property set
// and (when the takeoff gives one) its net volume. Identifiers derive from stable keys, so the
// same project always writes the same identifiers and a consultant's tool can follow elements
// from one delivery to the next.
import * as THREE from "three";
import { FORMAT_VERSION } from "../../model/document.js";
import { currentLevels } from "../../model/index.js";
import { buildObjectMesh } from "../../geometry/index.js";
import { exportCategory, exportEntity, NO_LEVEL } from "./ifc-tables.js";
import { createStepWriter, globalId, joinedBytes, stepEnum, stepList, stepReal, stepString } from "./step-text.js";

export const MAX_IFC_WRITE_TRIANGLES = 500000;
export const IFC_WRITE_MESSAGES = Object.freeze({
  triangles: "El IFC supera 500.000 triángulos. Guarda por selección o simplifica los componentes.",
  empty: "No hay geometría visible para guardar en IFC.",
});
export const IDENTITY_PSET = "KORVADELO_Identidad";
export const QUANTITY_SET = "KORVADELO_Cantidades";
const EXCHANGE_NOTE = "Geometría triangulada; conservar KOR para edición paramétrica";
const VOLUME_METHOD = "Volumen neto geométrico; no descuenta intersecciones entre elementos.";
const DEFAULT_COLOUR = new THREE.Color("#cccccc");
const NONE = "$";

const ref = (list) => stepList(list);
const point3 = (v) => stepList([stepReal(v.x), stepReal(v.y), stepReal(v.z)]);

function objectMatrix(object) {
  const m = new THREE.Matrix4();
  const pos = new THREE.Vector3().fromArray(object.pos || [0, 0, 0]);
  const rot = object.rot || [0, 0, 0];
  const q = new THREE.Quaternion().setFromEuler(new THREE.Euler(rot[0], rot[1], rot[2], "XYZ"));
  const scale = new THREE.Vector3().fromArray(object.scale || [1, 1, 1]);
  return m.compose(pos, q, scale);
}

function isHiddenBelow(node, root) {
  for (let n = node; n && n !== root.parent; n = n.parent) if (n.visible === false) return true;
  return false;
}

/** The writer's state for one file: instances, shared styles and materials, storeys. */
function createFile(doc) {
  const w = createStepWriter();
  const origin = w.add("IFCCARTESIANPOINT", [stepList(["0.", "0.", "0."])]);
  const zAxis = w.add("IFCDIRECTION", [stepList(["0.", "0.", "1."])]);
  const xAxis = w.add("IFCDIRECTION", [stepList(["1.", "0.", "0."])]);
  const axes = w.add("IFCAXIS2PLACEMENT3D", [origin, zAxis, xAxis]);
  const context = w.add("IFCGEOMETRICREPRESENTATIONCONTEXT", [
    NONE,
    stepString("Model"),
    "3",
    stepReal(0.00001),
    axes,
    NONE,
  ]);
  const placement = w.add("IFCLOCALPLACEMENT", [NONE, axes]);
  const units = [
    ["LENGTHUNIT", "METRE"],
    ["AREAUNIT", "SQUARE_METRE"],
    ["VOLUMEUNIT", "CUBIC_METRE"],
    ["PLANEANGLEUNIT", "RADIAN"],
  ].map(([kind, name]) => w.add("IFCSIUNIT", ["*", stepEnum(kind), NONE, stepEnum(name)]));
  const unitAssignment = w.add("IFCUNITASSIGNMENT", [ref(units)]);
  const name = doc.name;
  const project = w.add("IFCPROJECT", [
    stepString(globalId("project:" + name)),
    NONE,
    stepString(name),
    NONE,
    NONE,
    NONE,
    NONE,
    ref([context]),
    unitAssignment,
  ]);
  const spatial = (entity, key, label, extra) =>
    w.add(entity, [
      stepString(globalId(key)),
      NONE,
      stepString(label),
      NONE,
      NONE,
      placement,
      NONE,
      NONE,
      stepEnum("ELEMENT"),
      ...extra,
    ]);
  const site = spatial("IFCSITE", "site:" + name, "Sitio", [NONE, NONE, NONE, NONE, NONE]);
  const building = spatial("IFCBUILDING", "building:" + name, name, [NONE, NONE, NONE]);
  const aggregate = (key, whole, parts) =>
    w.add("IFCRELAGGREGATES", [stepString(globalId(key)), NONE, NONE, NONE, whole, ref(parts)]);
  aggregate("project-site", project, [site]);
  aggregate("site-building", site, [building]);

  const levelHeights = new Map(currentLevels(doc).map((level) => [level.name, level.z]));
  const storeys = new Map(); // level name → {ref, elements}
  const styles = new Map();
  const materials = new Map();
  const file = {
    w,
    shapes: new Map(),
    context,
    placement,
    triangles: 0,
    elements: 0,
    storey(level) {
      let storey = storeys.get(level);
      if (!storey) {
        const z = levelHeights.get(level) ?? 0;
        storey = { ref: spatial("IFCBUILDINGSTOREY", "level:" + level, level, [stepReal(z)]), elements: [], level };
        storeys.set(level, storey);
      }
      return storey;
    },
    style(colour, opacity) {
      const key = [colour.r, colour.g, colour.b, opacity].map((v) => v.toFixed(4)).join("|");
      let style = styles.get(key);
      if (!style) {
        const rgb = w.add("IFCCOLOURRGB", [NONE, stepReal(colour.r), stepReal(colour.g), stepReal(colour.b)]);
        const shading = w.add("IFCSURFACESTYLESHADING", [rgb, stepReal(1 - opacity)]);
        style = w.add("IFCSURFACESTYLE", [NONE, stepEnum("BOTH"), ref([shading])]);
        styles.set(key, style);
      }
      return style;
    },
    material(materialName) {
      let material = materials.get(materialName);
      if (!material) {
        material = w.add("IFCMATERIAL", [stepString(materialName), NONE, NONE]);
        materials.set(materialName, material);
      }
      return material;
    },
    finish() {
      const list = [...storeys.values()];
      aggregate(
        "building-levels",
        building,
        list.map((s) => s.ref),
      );
      for (const s of list) {
        if (s.elements.length === 0) continue; // the relation needs at least one element
        w.add("IFCRELCONTAINEDINSPATIALSTRUCTURE", [
          stepString(globalId("contents:" + s.level)),
          NONE,
          NONE,
          NONE,
          ref(s.elements),
          s.ref,
        ]);
      }
    },
  };
  // Every level of the project is a storey, also an empty one, so the levels travel whole; the
  // levels elements name without being in the list follow as they are met.
  for (const level of levelHeights.keys()) file.storey(level);
  return file;
}

/**
 * The pieces of one built object in its own frame, in the order of the scene tree: per mesh its
 * vertices, the chain of node matrices from the root down and its triangles grouped by material
 * (1-based corners); per line its points in drawing order. Outlines and hidden pieces are left
 * out. Nothing here depends on where the object stands, so equal objects share one shape.
 */
function shapeOf(root) {
  root.updateMatrixWorld(true);
  const parts = [];
  root.traverse((node) => {
    if (node.userData.outline || isHiddenBelow(node, root)) return;
    const position = node.geometry?.getAttribute?.("position");
    if (!position) return;
    const chain = [];
    for (let n = node; n && n !== root; n = n.parent) chain.unshift(n.matrix.clone());
    if (node.isMesh) {
      const index = node.geometry.index;
      const triangleCount = Math.floor((index ? index.count : position.count) / 3);
      if (triangleCount === 0) return;
      const materials = Array.isArray(node.material) ? node.material : [node.material];
      const corners = index ? index.array : null;
      const materialOfTriangle = triangleMaterials(node.geometry, triangleCount, Array.isArray(node.material));
      const byMaterial = new Map(); // material index → corners a, b, c of each triangle
      let m = -1;
      let list = null;
      for (let t = 0; t < triangleCount; t++) {
        if (materialOfTriangle[t] !== m) {
          m = materialOfTriangle[t];
          list = materials[m] ? byMaterial.get(m) : null;
          if (materials[m] && !list) byMaterial.set(m, (list = []));
        }
        if (!list) continue;
        const i = t * 3;
        if (corners) list.push(corners[i] + 1, corners[i + 1] + 1, corners[i + 2] + 1);
        else list.push(i + 1, i + 2, i + 3);
      }
      parts.push({ mesh: true, position, chain, triangleCount, materials, byMaterial, lists: [null, null] });
    } else if (node.isLine && position.count >= 2) {
      const order = node.geometry.index
        ? Array.from({ length: node.geometry.index.count }, (_, i) => node.geometry.index.getX(i))
        : Array.from({ length: position.count }, (_, i) => i);
      parts.push({ mesh: false, position, chain, order });
    }
  });
  return parts;
}

/** The triangle lists of a mesh piece as STEP text, per material; mirrored: corners b and c swapped. */
function triangleLists(part, mirrored) {
  const k = mirrored ? 1 : 0;
  if (!part.lists[k]) {
    part.lists[k] = [...part.byMaterial].map(([m, corners]) => {
      const items = new Array(corners.length / 3);
      for (let i = 0, t = 0; i < corners.length; i += 3, t++) {
        const a = corners[i];
        const b = corners[i + 1];
        const c = corners[i + 2];
        items[t] = mirrored ? "(" + a + "," + c + "," + b + ")" : "(" + a + "," + b + "," + c + ")";
      }
      return [m, "(" + items.join(",") + ")"];
    });
  }
  return part.lists[k];
}

/** The geometry items of one object: triangulated face sets per material, polylines. */
function geometryItems(file, parts, matrix) {
  const { w } = file;
  const faceSets = [];
  const polylines = [];
  const v = new THREE.Vector3();
  const world = new THREE.Matrix4();
  for (const part of parts) {
    // The same products, in the same order, as the scene's own world matrices.
    world.copy(matrix);
    for (const local of part.chain) world.multiplyMatrices(world, local);
    if (part.mesh) {
      file.triangles += part.triangleCount;
      if (file.triangles > MAX_IFC_WRITE_TRIANGLES) throw new Error(IFC_WRITE_MESSAGES.triangles);
      const pointList = w.add("IFCCARTESIANPOINTLIST3D", [worldPointList(part.position, world, v)]);
      for (const [m, triangles] of triangleLists(part, world.determinant() < 0)) {
        const faceSet = w.add("IFCTRIANGULATEDFACESET", [pointList, NONE, NONE, triangles, NONE]);
        const material = part.materials[m];
        const colour = material.color || DEFAULT_COLOUR;
        const opacity = material.transparent ? material.opacity : 1;
        w.add("IFCSTYLEDITEM", [faceSet, ref([file.style(colour, opacity)]), NONE]);
        faceSets.push(faceSet);
      }
    } else {
      const pts = [];
      for (const i of part.order) {
        pts.push(w.add("IFCCARTESIANPOINT", [point3(v.fromBufferAttribute(part.position, i).applyMatrix4(world))]));
      }
      polylines.push(w.add("IFCPOLYLINE", [ref(pts)]));
    }
  }
  return { faceSets, polylines };
}

/**
 * The STEP list of every vertex of `position` in world coordinates. Reads the plain float array
 * directly where it can (millions of vertices pass here); the arithmetic is three.js's
 * `applyMatrix4`, so the printed numbers are the same either way.
 */
function worldPointList(position, matrix, v) {
  const items = new Array(position.count);
  const plain = !position.isInterleavedBufferAttribute && !position.normalized && position.itemSize === 3;
  const array = position.array;
  const e = matrix.elements;
  for (let i = 0; i < position.count; i++) {
    let x;
    let y;
    let z;
    if (plain) {
      x = array[i * 3];
      y = array[i * 3 + 1];
      z = array[i * 3 + 2];
    } else {
      v.fromBufferAttribute(position, i);
      x = v.x;
      y = v.y;
      z = v.z;
    }
    const w = 1 / (e[3] * x + e[7] * y + e[11] * z + e[15]);
    const wx = (e[0] * x + e[4] * y + e[8] * z + e[12]) * w;
    const wy = (e[1] * x + e[5] * y + e[9] * z + e[13]) * w;
    const wz = (e[2] * x + e[6] * y + e[10] * z + e[14]) * w;
    items[i] = "(" + real(wx) + "," + real(wy) + "," + real(wz) + ")";
  }
  return "(" + items.join(",") + ")";
}

// Printed coordinates, by value: buildings repeat the same few heights and grid lines, and
// printing a real costs several times a look-up. Bounded, emptied when full.
const printedReals = new Map();
function real(value) {
  let text = printedReals.get(value);
  if (text === undefined) {
    text = stepReal(value);
    if (printedReals.size >= 65536) printedReals.clear();
    printedReals.set(value, text);
  }
  return text;
}

/** The material index of each triangle: from the geometry groups, 0 for a single material. */
function triangleMaterials(geometry, count, multi) {
  const out = new Array(count).fill(multi && geometry.groups.length > 0 ? -1 : 0);
  if (!multi) return out;
  if (geometry.groups.length === 0) return out.fill(0);
  for (const group of geometry.groups) {
    const first = Math.floor(group.start / 3);
    const last = Math.min(count, first + Math.floor(group.count / 3));
    for (let t = first; t < last; t++) out[t] = group.materialIndex;
  }
  return out;
}

/** Thickness factor of layered elements: the object's scale across its faces. */
function acrossScale(object, matrix) {
  const e = matrix.elements;
  const x = new THREE.Vector3(e[0], e[1], e[2]);
  const across = object.type === "wall" ? new THREE.Vector3(e[8], e[9], e[10]) : new THREE.Vector3(e[4], e[5], e[6]);
  const area = x.cross(across).length();
  return area > 0 ? Math.abs(matrix.determinant()) / area : 1;
}

function writeMaterials(file, object, element, matrix) {
  const { w } = file;
  const layers = object.params?.layers;
  let relating;
  if (Array.isArray(layers) && layers.length > 0) {
    const factor = acrossScale(object, matrix);
    const items = layers.map((layer) =>
      w.add("IFCMATERIALLAYER", [
        file.material(String(layer.finish || layer.material || layer.name || "white")),
        stepReal(Number(layer.thickness) * factor),
        NONE,
        stepString(layer.name ?? ""),
        NONE,
        NONE,
        NONE,
      ]),
    );
    relating = w.add("IFCMATERIALLAYERSET", [ref(items), stepString("Capas de " + object.name), NONE]);
  } else {
    relating = file.material(String(object.bim?.quantityMaterial || object.material || "white"));
  }
  w.add("IFCRELASSOCIATESMATERIAL", [
    stepString(globalId("material:" + object.id)),
    NONE,
    NONE,
    NONE,
    ref([element]),
    relating,
  ]);
}

function writeProperties(file, object, element, category, level) {
  const { w } = file;
  const values = [
    ["IdKORVADELO", object.id],
    ["Categoria", category || object.type],
    ["Nivel", level],
    ["Codigo", object.bim?.code || ""],
    ["Acabado", object.material || "white"],
    ["Intercambio", EXCHANGE_NOTE],
  ].map(([name, value]) =>
    w.add("IFCPROPERTYSINGLEVALUE", [stepString(name), NONE, "IFCTEXT(" + stepString(value) + ")", NONE]),
  );
  const set = w.add("IFCPROPERTYSET", [
    stepString(globalId("props:" + object.id)),
    NONE,
    stepString(IDENTITY_PSET),
    NONE,
    ref(values),
  ]);
  w.add("IFCRELDEFINESBYPROPERTIES", [
    stepString(globalId("relprops:" + object.id)),
    NONE,
    NONE,
    NONE,
    ref([element]),
    set,
  ]);
}

function writeVolume(file, object, element, matrix, quantities) {
  const result = quantities ? quantities(object) : null;
  const volume = result?.netVolume;
  if (typeof volume !== "number" || !Number.isFinite(volume)) return;
  const { w } = file;
  const quantity = w.add("IFCQUANTITYVOLUME", [
    stepString("VolumenGeometrico"),
    NONE,
    NONE,
    stepReal(volume * Math.abs(matrix.determinant())),
    NONE,
  ]);
  const set = w.add("IFCELEMENTQUANTITY", [
    stepString(globalId("quantities:" + object.id)),
    NONE,
    stepString(QUANTITY_SET),
    NONE,
    stepString(VOLUME_METHOD),
    ref([quantity]),
  ]);
  w.add("IFCRELDEFINESBYPROPERTIES", [
    stepString(globalId("relquantities:" + object.id)),
    NONE,
    NONE,
    NONE,
    ref([element]),
    set,
  ]);
}

/** Shapes kept for reuse: repeated elements (columns, furniture, equal walls) are built once. */
const SHAPE_CACHE_SIZE = 256;
/** What an object's shape does not depend on: its identity and where it stands. */
const PLACEMENT_KEYS = new Set(["id", "pos", "rot", "scale"]);

/**
 * The shape of an object, from the cache when an equal object (all but identity and placement)
 * was built before in this file.
 */
function objectShape(file, object, options) {
  const rest = {};
  for (const name in object) if (!PLACEMENT_KEYS.has(name)) rest[name] = object[name];
  const key = options.units + "|" + JSON.stringify(rest);
  let parts = file.shapes.get(key);
  if (parts) return parts;
  const root = options.buildMesh(object, { edges: false, units: options.units });
  try {
    root.position.set(0, 0, 0);
    root.rotation.set(0, 0, 0);
    root.scale.set(1, 1, 1);
    root.visible = true; // the object's own visibility was checked by the caller
    parts = shapeOf(root);
  } finally {
    root.traverse((node) => {
      if (node.geometry && !node.geometry.userData?.shared) node.geometry.dispose();
    });
  }
  if (file.shapes.size >= SHAPE_CACHE_SIZE) file.shapes.delete(file.shapes.keys().next().value);
  file.shapes.set(key, parts);
  return parts;
}

function writeElement(file, object, matrix, level, options) {
  const { faceSets, polylines } = geometryItems(file, objectShape(file, object, options), matrix);
  if (faceSets.length === 0 && polylines.length === 0) return;
  const { w } = file;
  const representations = [];
  if (faceSets.length > 0) {
    representations.push(
      w.add("IFCSHAPEREPRESENTATION", [file.context, stepString("Body"), stepString("Tessellation"), ref(faceSets)]),
    );
  }
  if (polylines.length > 0) {
    representations.push(
      w.add("IFCSHAPEREPRESENTATION", [file.context, stepString("Axis"), stepString("Curve3D"), ref(polylines)]),
    );
  }
  const shape = w.add("IFCPRODUCTDEFINITIONSHAPE", [NONE, NONE, ref(representations)]);
  const { entity, predefined } = exportEntity(object);
  const category = exportCategory(object);
  const args = [
    stepString(globalId("element:" + object.id)),
    NONE,
    stepString(object.name),
    NONE,
    stepString(category || object.type),
    file.placement,
    shape,
  ];
  if (entity !== "IFCANNOTATION") args.push(stepString(object.bim?.code || object.id), stepEnum(predefined));
  const element = w.add(entity, args);
  file.elements += 1;
  file.storey(level).elements.push(element);
  writeProperties(file, object, element, category, level);
  writeVolume(file, object, element, matrix, options.quantities);
  if (entity !== "IFCANNOTATION") writeMaterials(file, object, element, matrix);
}

function visit(file, object, parentMatrix, inheritedLevel, options) {
  if (object.visible === false || object.creator09) return;
  const matrix = parentMatrix.clone().multiply(objectMatrix(object));
  const level = (typeof object.bim?.level === "string" && object.bim.level) || inheritedLevel;
  if (object.type === "group" && !object.bim?.category) {
    for (const child of object.params?.children || []) visit(file, child, matrix, level, options);
    return;
  }
  if (object.type === "dimension") return;
  writeElement(file, object, matrix, level, options);
}

/**
 * Writes the IFC4 text of `objects` of `doc`.
 * @param {object} doc the project document
 * @param {object[]} objects top-level objects to write, in order
 * @param {Date} date the time stamp of the header
 * @param {{quantities?: (object: object) => ({netVolume?: number} | null),
 *   buildMesh?: typeof buildObjectMesh}} [options]
 * @returns {string}
 */
export function writeIfc(doc, objects, date, options = {}) {
  const steps = writeSteps(doc, objects, date, options);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value.join("\n");
  }
}

/**
 * The same text written in steps: between objects, once `sliceMs` have passed, it reports
 * `onProgress(done, total)` and waits for `pause()` so that the page can paint the progress. With
 * `bytes` the result is the file's bytes (UTF-8), made without ever holding the whole text in one
 * string: what a download needs, at a fraction of the memory of a large file's text.
 * @param {{sliceMs?: number, pause?: () => Promise<void>, onProgress?: (done: number, total: number) => void,
 *   bytes?: boolean}} options
 * @returns {Promise<string|Uint8Array>}
 */
export async function writeIfcInSteps(doc, objects, date, options = {}) {
  const { sliceMs = 50, pause = () => new Promise((resolve) => setTimeout(resolve, 0)), onProgress } = options;
  const steps = writeSteps(doc, objects, date, options);
  let since = Date.now();
  for (;;) {
    const step = steps.next();
    if (step.done) return options.bytes ? joinedBytes(step.value) : step.value.join("\n");
    if (Date.now() - since >= sliceMs) {
      onProgress?.(step.value, objects.length);
      await pause();
      since = Date.now();
    }
  }
}

/** Yields the count of objects visited; returns the file's parts, to be joined with line breaks. */
function* writeSteps(doc, objects, date, options) {
  const opts = { buildMesh: buildObjectMesh, units: doc.units, ...options };
  const hidden = new Set((doc.layers || []).filter((layer) => layer.visible === false).map((layer) => layer.id));
  const file = createFile(doc);
  const identity = new THREE.Matrix4();
  for (let i = 0; i < objects.length; i++) {
    if (!hidden.has(objects[i].layer)) visit(file, objects[i], identity, NO_LEVEL, opts);
    yield i + 1;
  }
  if (file.elements === 0) throw new Error(IFC_WRITE_MESSAGES.empty);
  file.finish();
  const fileName = doc.name + ".ifc";
  const stamp = date.toISOString().replace(/\.\d{3}Z$/, "Z");
  return [
    "ISO-10303-21;",
    "HEADER;",
    "FILE_DESCRIPTION((" + stepString("KORVADELO IFC4 geometric coordination") + ")," + stepString("2;1") + ");",
    "FILE_NAME(" +
      [
        stepString(fileName),
        stepString(stamp),
        stepList([stepString("KORVADELO")]),
        stepList([stepString("Usuario de KORVADELO")]),
        stepString("KORVADELO " + FORMAT_VERSION),
        stepString("KORVADELO"),
        stepString(""),
      ].join(",") +
      ");",
    "FILE_SCHEMA((" + stepString("IFC4") + "));",
    "ENDSEC;",
    "DATA;",
    ...file.w.blocks(),
    "ENDSEC;",
    "END-ISO-10303-21;",
    "",
  ];
}
