// Loaded three.js scenes → project objects: meshes as world-space triangle lists, lines as point
// lists, and (for formats that carry a hierarchy) the scene's nodes as nested groups.
import { makeObject } from "../model/index.js";
import { BASIC_MATERIALS } from "../geometry/index.js";

/** Nodes at this depth or deeper are not wrapped in groups of their own. */
export const MAX_GROUP_DEPTH = 15;
/** Beyond this distance from the origin (metres) a coordinate is refused. */
export const MAX_IMPORT_COORDINATE = 1000000;
export const COORDINATE_MESSAGE =
  "El archivo tiene coordenadas fuera del rango admitido (más de 1.000 km del origen) o no numéricas.";

/** Deeper scene trees are refused: three.js walks them recursively. */
export const MAX_SCENE_DEPTH = 1000;
export const DEPTH_MESSAGE = "El archivo anida sus elementos a más de 1.000 niveles y no se puede abrir.";

const DEFAULT_LINE_COLOUR = "#334b6c";
const DEFAULT_MESH_COLOUR = "#cccccc";
const LIBRARY_IDS = new Set(BASIC_MATERIALS.map((entry) => entry.id));

const hex = (colour) => "#" + colour.getHexString();

/** The library identifier a material names, if any (our own exports write it in `userData`). */
function presetOf(material, isPreset) {
  const data = material?.userData || {};
  for (const id of [data.preset, data.materialId]) {
    if (typeof id === "string" && isPreset(id)) return id;
  }
  return null;
}

function checkCoordinates(list) {
  for (let i = 0; i < list.length; i++) {
    const v = list[i];
    if (!(v >= -MAX_IMPORT_COORDINATE && v <= MAX_IMPORT_COORDINATE)) throw new Error(COORDINATE_MESSAGE);
  }
}

function lineObjects(node, defaultName) {
  const geometry = node.geometry;
  const position = geometry?.getAttribute("position");
  if (!position) return [];
  const order = [];
  if (geometry.index) for (let i = 0; i < geometry.index.count; i++) order.push(geometry.index.getX(i));
  else for (let i = 0; i < position.count; i++) order.push(i);
  const v = node.position.clone();
  const points = order.map((i) => {
    v.fromBufferAttribute(position, i).applyMatrix4(node.matrixWorld);
    return [v.x, v.y, v.z];
  });
  checkCoordinates(points.flat());
  const material = Array.isArray(node.material) ? node.material[0] : node.material;
  const color = material?.color ? hex(material.color) : DEFAULT_LINE_COLOUR;
  const name = node.name || defaultName;
  if (node.isLineSegments) {
    const out = [];
    for (let i = 0; i + 1 < points.length; i += 2) {
      out.push(makeObject("line", { points: [points[i], points[i + 1]] }, { name, color }));
    }
    return out;
  }
  return points.length >= 2 ? [makeObject("line", { points }, { name, color })] : [];
}

function meshObject(node, defaultName, isPreset) {
  if (!node.geometry?.getAttribute("position")) return null;
  let geometry = node.geometry.clone();
  try {
    geometry.applyMatrix4(node.matrixWorld);
    if (geometry.index) {
      const flat = geometry.toNonIndexed();
      geometry.dispose();
      geometry = flat;
    }
    const positions = Array.from(geometry.getAttribute("position").array);
    if (positions.length < 9) return null;
    checkCoordinates(positions);
    const colourAttr = geometry.getAttribute("color");
    const colors = colourAttr ? expandColours(colourAttr) : [];
    const materials = Array.isArray(node.material) ? node.material : [node.material];
    const first = materials[0];
    const extra = { name: node.name || defaultName };
    const preset = presetOf(first, isPreset);
    if (preset) {
      extra.material = preset;
      extra.color = null;
    } else {
      extra.material = first?.transparent && first.opacity < 0.8 ? "glass" : "white";
      extra.color = first?.color ? hex(first.color) : DEFAULT_MESH_COLOUR;
    }
    if (Array.isArray(node.material)) extra.faceMaterials = faceMaterials(geometry, materials, isPreset);
    const mesh = makeObject("mesh", {}, extra);
    mesh.params.positions = positions; // fresh arrays: no deep copy
    mesh.params.colors = colors;
    return mesh;
  } finally {
    geometry.dispose();
  }
}

/** Vertex colours as three numbers per vertex (an RGBA attribute loses its alpha). */
function expandColours(attribute) {
  const out = new Array(attribute.count * 3);
  for (let i = 0; i < attribute.count; i++) {
    out[i * 3] = attribute.getX(i);
    out[i * 3 + 1] = attribute.getY(i);
    out[i * 3 + 2] = attribute.getZ(i);
  }
  return out;
}

function faceMaterials(geometry, materials, isPreset) {
  const out = {};
  for (const group of geometry.groups) {
    const material = materials[group.materialIndex];
    const preset = presetOf(material, isPreset);
    const faces = [];
    const first = Math.floor(group.start / 3);
    const count = Math.floor(group.count / 3);
    for (let f = first; f < first + count; f++) faces.push(f);
    out["body:import-" + group.materialIndex] = {
      part: "body",
      material: preset || "white",
      color: preset ? null : material?.color ? hex(material.color) : DEFAULT_MESH_COLOUR,
      faces,
    };
  }
  return out;
}

function ownObjects(node, defaultName, isPreset) {
  if (node.isLine) return lineObjects(node, defaultName);
  if (node.isMesh) {
    const mesh = meshObject(node, defaultName, isPreset);
    return mesh ? [mesh] : [];
  }
  return [];
}

/**
 * The objects a loaded scene gives.
 * @param {import("three").Object3D} scene
 * @param {string} defaultName name of nodes without one
 * @param {boolean} hierarchy keep the node tree as nested groups
 * @param {{isPreset?: (id: string) => boolean}} [options] which material ids the library knows
 */
export function meshesFromScene(scene, defaultName, hierarchy, options = {}) {
  const isPreset = options.isPreset || ((id) => LIBRARY_IDS.has(id));
  checkDepth(scene);
  scene.updateMatrixWorld(true);
  if (!hierarchy) {
    const out = [];
    scene.traverse((node) => out.push(...ownObjects(node, defaultName, isPreset)));
    return out;
  }
  // Iterative walk: a hostile file may nest nodes deeper than the call stack allows.
  const root = { node: scene, depth: 0, collected: [], children: null, next: 0, parent: null };
  let frame = root;
  frame.collected.push(...ownObjects(scene, defaultName, isPreset));
  frame.children = scene.children;
  while (frame) {
    if (frame.next < frame.children.length) {
      const child = frame.children[frame.next++];
      const inner = {
        node: child,
        depth: frame.depth + 1,
        collected: [],
        children: child.children,
        next: 0,
        parent: frame,
      };
      inner.collected.push(...ownObjects(child, defaultName, isPreset));
      frame = inner;
      continue;
    }
    const done = frame;
    frame = frame.parent;
    const result = wrap(done);
    if (!frame) return result;
    frame.collected.push(...result);
  }
  return [];
}

function checkDepth(scene) {
  const stack = [[scene, 0]];
  while (stack.length > 0) {
    const [node, depth] = stack.pop();
    if (depth > MAX_SCENE_DEPTH) throw new Error(DEPTH_MESSAGE);
    for (const child of node.children) stack.push([child, depth + 1]);
  }
}

function wrap({ node, depth, collected, parent }) {
  if (collected.length === 0) return [];
  if (!parent || node.isMesh || node.isLine || depth >= MAX_GROUP_DEPTH) return collected;
  const group = makeObject("group", {}, { name: node.name || "Grupo importado" });
  group.params.children = collected;
  return [group];
}
