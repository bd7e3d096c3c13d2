// Face pull: which parameter or which vertices a picked face moves, the axis it moves along, and the
// object for a given distance. Parametric boxes, slabs, walls, profiles and cylinders change a
// dimension; any other face turns its object into free mesh geometry and moves mesh faces.
import * as THREE from "three";
import { buildObjectMesh } from "../build.js";
import { resizeWallFace, wallFaceTarget } from "../wall-resize.js";
import { meshTarget } from "./mesh-patch.js";
import { extrudeMeshRegion, stretchMeshFace, thickenFlatMesh } from "./mesh-pull.js";
import { newObjectId } from "../../model/index.js";

export const MAX_PULL = 100000;
export const CONVERTED_CAPTION = "Cara libre · se convierte a malla editable · Enter confirma";
const AXES = ["w", "d", "h"];
const MIN_BOX = 0.005;

const copy = (value) => structuredClone(value);

function matrixOf(object, withTranslation = true) {
  const m = new THREE.Matrix4();
  const rot = object.rot || [0, 0, 0];
  m.compose(
    withTranslation ? new THREE.Vector3(...(object.pos || [0, 0, 0])) : new THREE.Vector3(),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(rot[0], rot[1], rot[2], "XYZ")),
    new THREE.Vector3(...(object.scale || [1, 1, 1])),
  );
  return m;
}

/** A local vector taken through an object's rotation and scale (not its translation). */
function throughFrame(object, vector) {
  return new THREE.Vector3(...vector).applyMatrix4(matrixOf(object, false)).toArray();
}

/** The object with `id` inside `top` (depth first through group children) and the child-index path to it. */
export function findInObject(top, id) {
  if (top.id === id) return { object: top, path: [], chain: [top] };
  if (top.type !== "group") return null;
  const children = top.params.children || [];
  for (let i = 0; i < children.length; i++) {
    const found = findInObject(children[i], id);
    if (found) return { object: found.object, path: [i, ...found.path], chain: [top, ...found.chain] };
  }
  return null;
}

/** The id of the nearest object node above a picked node. */
function objectIdOf(node) {
  for (let n = node; n; n = n.parent) if (n.userData?.objectId) return n.userData.objectId;
  return null;
}

/** The object node a picked node belongs to. */
function objectNodeOf(node) {
  for (let n = node; n; n = n.parent) if (n.userData?.objectId) return n;
  return null;
}

/** Position of `mesh` among the meshes of its object node (its part index). */
function partIndexOf(mesh) {
  const root = objectNodeOf(mesh);
  let index = -1;
  let at = 0;
  root?.traverse((n) => {
    if (n.isMesh && !n.userData.outline) {
      if (n === mesh) index = at;
      at += 1;
    }
  });
  return index;
}

/**
 * The meshes of an object built at the origin without outlines, in the object's frame: flat
 * positions (single-precision noise rounded away at 0.1 µm), indices, the piece's colour and part.
 * @returns {{positions: number[], indices: number[], colour: string|null, part: string, layerIndex?: number}[]}
 */
export function meshParts(object) {
  const atOrigin = { ...object, pos: [0, 0, 0], rot: [0, 0, 0], scale: [1, 1, 1], visible: true };
  const root = buildObjectMesh(atOrigin, { edges: false });
  root.updateMatrixWorld(true);
  const parts = [];
  root.traverse((node) => {
    if (!node.isMesh || node.userData.outline) return;
    const g = node.geometry.clone().applyMatrix4(node.matrixWorld);
    const index = g.index ? Array.from(g.index.array) : [];
    if (node.matrixWorld.determinant() < 0 && index.length) {
      // A mirrored piece baked into its vertices keeps facing outwards.
      for (let i = 0; i < index.length; i += 3) [index[i + 1], index[i + 2]] = [index[i + 2], index[i + 1]];
    }
    const positions = Array.from(g.attributes.position.array, (v) => Math.round(v * 1e7) / 1e7);
    const material = Array.isArray(node.material) ? node.material[0] : node.material;
    parts.push({
      positions,
      indices: index,
      colour: material?.color ? "#" + material.color.getHexString() : null,
      part: node.userData.surfacePart,
      layerIndex: node.userData.layerIndex,
    });
    g.dispose();
  });
  root.traverse((n) => n.geometry?.dispose?.());
  return parts;
}

/**
 * The object converted to free mesh form: built at the origin without outlines, each mesh a `mesh`
 * part in the object's frame. The result keeps the id, name and data and becomes a `mesh` (one part)
 * or a `group` of parts; per-face finishes are dropped.
 * @param {object} object
 * @param {{partRecord?: (part: object, index: number) => object}} [options] overrides of each
 *   part's name, material and colour (the BIM conversion takes them from the layers)
 */
export function convertToMesh(object, options = {}) {
  if (object.type === "line" || object.type === "dimension") throw new Error("Selecciona una superficie con área.");
  if (object.type === "wall" && (object.params.openings || []).length) {
    throw new Error(
      "Los muros con puertas o ventanas todavía no admiten esta conversión; conserva sus aberturas paramétricas.",
    );
  }
  const parts = meshParts(object);
  if (!parts.length) throw new Error("No se encontró una superficie convertible.");
  const base = copy(object);
  delete base.faceMaterials;
  const meshParams = (p) => ({ positions: p.positions, indices: p.indices, colors: [] });
  const record = (p, i) => ({
    name: `${object.name} · parte ${i + 1}`,
    material: object.material,
    color: p.colour,
    ...(options.partRecord ? options.partRecord(p, i) : {}),
  });
  if (parts.length === 1) {
    const own = record(parts[0], 0);
    const color = options.partRecord ? own.color : (base.color ?? parts[0].colour);
    return { ...base, type: "mesh", params: meshParams(parts[0]), material: own.material, color };
  }
  const children = parts.map((p, i) => ({
    id: newObjectId(),
    type: "mesh",
    pos: [0, 0, 0],
    rot: [0, 0, 0],
    scale: [1, 1, 1],
    layer: object.layer,
    visible: true,
    locked: false,
    ...record(p, i),
    params: meshParams(p),
  }));
  return { ...base, type: "group", params: { children } };
}

/** The dimension target of a box or slab face. */
function boxTarget(normal) {
  const a = normal.map(Math.abs);
  const axis = a.indexOf(Math.max(...a));
  if (!(a[axis] > 0.99)) throw new Error("Toca una cara plana del volumen.");
  const sign = normal[axis] > 0 ? 1 : -1;
  const direction = [0, 0, 0];
  direction[axis] = sign;
  return { kind: "dimension", dimension: AXES[axis], axis, sign, direction, min: MIN_BOX };
}

/** The target of a face of one object (not nested), given the picked mesh, triangle and normal. */
function ownTarget(object, hit) {
  const part = hit.node?.userData?.surfacePart;
  const convert = () => sourceTarget(object, partIndexOf(hit.node), hit.faceIndex);
  const normal = hit.normal;
  switch (object.type) {
    case "stair":
    case "furniture":
    case "group":
      return convert();
    case "wall": {
      const face = wallFaceTarget(normal, part);
      if (!face) return convert();
      const direction = [0, 0, 0];
      direction[face.axis] = face.side;
      const target = {
        kind: "dimension",
        dimension: face.dimension,
        axis: face.axis,
        sign: face.side,
        direction,
        min: MIN_BOX,
        wall: true,
        normal,
      };
      if (face.dimension === "thickness") target.centered = true;
      if (face.side < 0 && face.dimension === "length") target.openingShift = "offset";
      if (face.side < 0 && face.dimension === "h") target.openingShift = "sill";
      return target;
    }
    case "box":
    case "slab":
      return boxTarget(normal);
    case "profile":
    case "cylinder": {
      if (Math.abs(normal[2]) > 0.98) {
        if (object.type === "profile" && normal[2] > 0)
          return { kind: "profile-top", dimension: "h", direction: [0, 0, 1], min: 0 };
        const sign = normal[2] > 0 ? 1 : -1;
        return {
          kind: "dimension",
          dimension: "h",
          axis: 2,
          sign,
          direction: [0, 0, sign],
          min: object.type === "profile" ? 0 : MIN_BOX,
        };
      }
      return sourceTarget(object, 0, hit.faceIndex);
    }
    case "mesh":
      return meshTarget(object.params, hit.faceIndex);
    default:
      return sourceTarget(object, 0, hit.faceIndex);
  }
}

/** The conversion target: the object in mesh form, the part touched and the mesh target inside it. */
function sourceTarget(object, partIndex, faceIndex) {
  const source = convertToMesh(object);
  const part = source.type === "mesh" ? source : source.params.children[partIndex];
  if (!part) throw new Error("No se pudo identificar la superficie.");
  const target = meshTarget(part.params, faceIndex);
  return { kind: "source-face19", source, partIndex, target, direction: target.direction, converted: true };
}

/**
 * The face-pull target of a picked face.
 * @param {object} top the top-level object
 * @param {{node: import("three").Object3D, faceIndex: number, normal: number[]}} hit the picked mesh,
 *   its triangle and the triangle's normal in the mesh's frame
 */
export function facePullTarget(top, hit) {
  const id = objectIdOf(hit.node);
  const found = id ? findInObject(top, id) : null;
  if (!found) throw new Error("No se pudo identificar la pieza.");
  if (found.chain.some((o) => o.locked === true)) throw new Error("La pieza está bloqueada.");
  const target = ownTarget(found.object, hit);
  if (!found.path.length) return target;
  // The direction is carried out through each child's rotation and scale (not its translation).
  let direction = target.direction;
  for (let i = found.chain.length - 1; i >= 1; i--) direction = throughFrame(found.chain[i], direction);
  return { kind: "nested-face19", path: found.path, target, direction, converted: Boolean(target.converted) };
}

/** True when pulling this target turns its object into free mesh geometry. */
export function isConverting(target) {
  return Boolean(target.converted);
}

/**
 * The world axis of a pull: unit direction and the factor from local to world distance.
 * @returns {{direction: number[], factor: number}}
 */
export function pullAxis(top, target) {
  const world = throughFrame(top, target.direction);
  const factor = Math.hypot(...world);
  if (!(factor >= 1e-9)) throw new Error("La escala del objeto no permite levantarlo.");
  return { direction: world.map((v) => v / factor), factor };
}

function moveAlong(object, local) {
  const d = throughFrame(object, local);
  object.pos = [object.pos[0] + d[0], object.pos[1] + d[1], object.pos[2] + d[2]];
}

/** Layers scaled to a new total, or a failure when a layer would leave 1 mm – 10 m. */
function scaledLayers(layers, from, to) {
  const ratio = to / from;
  return layers.map((l) => ({ ...l, thickness: l.thickness * ratio }));
}

function layeredBounds(layers, total) {
  return {
    lower: Math.max(MIN_BOX, ...layers.map((l) => (total * 0.001) / l.thickness)),
    upper: Math.min(MAX_PULL, ...layers.map((l) => (total * 10) / l.thickness)),
  };
}

function applyDimension(object, target, s) {
  if (target.wall) {
    const result = resizeWallFace(object, target.normal ?? target.direction, s);
    return { object: result.wall, applied: result.delta };
  }
  const next = copy(object);
  const key = target.dimension;
  const value = next.params[key];
  let lower = Math.min(target.min, value);
  let upper = MAX_PULL;
  const layers = next.params.layers;
  const layered = next.type === "slab" && key === "h" && Array.isArray(layers) && layers.length;
  if (layered) {
    const b = layeredBounds(layers, value);
    lower = Math.min(b.lower, value);
    upper = b.upper;
  }
  const v = Math.min(upper, Math.max(lower, value + s));
  const applied = v - value;
  next.params[key] = v;
  if (layered) next.params.layers = scaledLayers(layers, value, v);
  if (target.sign < 0)
    moveAlong(
      next,
      target.direction.map((c) => c * applied),
    );
  return { object: next, applied };
}

function applyProfileTop(object, s) {
  const next = copy(object);
  const signed = Math.min(MAX_PULL, Math.max(-MAX_PULL, next.params.h + s));
  next.params.h = Math.abs(signed);
  if (signed < 0) moveAlong(next, [0, 0, signed]);
  return { object: next, applied: signed - object.params.h };
}

function applyMesh(object, target, s) {
  // The new params are new arrays; the rest of the record is shared with the input (see applyFacePull).
  const next = { ...object };
  let result;
  if (target.kind === "mesh-face") result = stretchMeshFace(object.params, target, s);
  else if (target.kind === "mesh-region62") result = extrudeMeshRegion(object.params, target, s, object);
  else {
    result = thickenFlatMesh(object.params, target, s, object);
    if (result.faceMaterials) next.faceMaterials = result.faceMaterials;
  }
  next.params = result.params;
  return { object: next, applied: result.applied };
}

/**
 * The object after pulling the target's face by `s` (local units: the world distance divided by the
 * axis factor). Neither the object nor the target is changed; for speed during a drag the result may
 * share unchanged parts with them, so it is copied before it is stored in a document.
 * @returns {{object: object, applied: number}}
 */
export function applyFacePull(object, target, s) {
  if (typeof s !== "number" || !Number.isFinite(s) || Math.abs(s) > MAX_PULL) {
    throw new Error("Distancia de extrusión inválida.");
  }
  switch (target.kind) {
    case "nested-face19": {
      // Only the groups along the path are copied (shallowly): the other pieces are shared.
      const shallowGroup = (group) => ({
        ...group,
        params: { ...group.params, children: group.params.children.slice() },
      });
      const next = shallowGroup(object);
      let parent = next;
      for (const i of target.path.slice(0, -1)) {
        parent.params.children[i] = shallowGroup(parent.params.children[i]);
        parent = parent.params.children[i];
      }
      const last = target.path[target.path.length - 1];
      const inner = applyFacePull(parent.params.children[last], target.target, s);
      parent.params.children[last] = inner.object;
      return { object: next, applied: inner.applied };
    }
    case "source-face19": {
      const source = target.source;
      const converted = { ...source, pos: object.pos.slice(), rot: object.rot.slice(), scale: object.scale.slice() };
      if (s === 0) return { object: copy(converted), applied: 0 };
      if (converted.type === "mesh") return applyMesh(converted, target.target, s);
      converted.params = { ...source.params, children: source.params.children.slice() };
      const inner = applyMesh(converted.params.children[target.partIndex], target.target, s);
      converted.params.children[target.partIndex] = inner.object;
      return { object: converted, applied: inner.applied };
    }
    default:
      if (s === 0) return { object: copy(object), applied: 0 };
  }
  if (target.kind === "profile-top") return applyProfileTop(object, s);
  if (target.kind === "dimension") return applyDimension(object, target, s);
  return applyMesh(object, target, s);
}

/**
 * How pointer movement becomes distance along the pull axis.
 * @param {{point: number[], axis: number[], matrix: ArrayLike<number>, width: number, height: number,
 *   viewDirection: number[], viewHeight: number}} view viewHeight: the view's height in metres at the
 *   face (orthographic: (top − bottom)/zoom; perspective: 2 × distance × tan(fov/2))
 * @returns {{screen: number[], metresPerPixel: number}} screen: unit direction in canvas pixels (y down)
 */
export function dragMetric(view) {
  const project = (p) => {
    const m = view.matrix;
    const w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    if (!(w > 0)) return null;
    return [
      (((m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / w + 1) / 2) * view.width,
      ((1 - (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / w) / 2) * view.height,
    ];
  };
  const a = project(view.point);
  const b = project(view.point.map((v, i) => v + view.axis[i]));
  const along = Math.abs(view.viewDirection.reduce((sum, v, i) => sum + v * view.axis[i], 0));
  const length = a && b ? Math.hypot(b[0] - a[0], b[1] - a[1]) : 0;
  if (length < 5 || along > 0.965) {
    return { screen: [0, -1], metresPerPixel: Math.max(1e-5, view.viewHeight / view.height) };
  }
  return { screen: [(b[0] - a[0]) / length, (b[1] - a[1]) / length], metresPerPixel: 1 / length };
}

/** Distance (m, world) for a pointer movement (dx, dy) in canvas pixels; a multiple of the grid step with snapping on. */
export function dragDistance(metric, dx, dy, { snap = false, grid = 0.1 } = {}) {
  const d = (dx * metric.screen[0] + dy * metric.screen[1]) * metric.metresPerPixel;
  if (!snap) return d;
  const step = Number.isFinite(grid) && grid > 0 ? grid : 0.1;
  const r = Math.round(d / step) * step;
  return Math.round(r * 1e9) / 1e9 || 0;
}
