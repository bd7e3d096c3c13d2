// Free-mesh edits besides the pull: splitting a face with a rectangle (the rectangle
// becomes a region of its own that push-pull extrudes), deleting a face, and the rule of the
// mesh object they act on.
import * as THREE from "three";
import { coplanarPatch, meshFaces, meshTarget, triangleCount, weldIds, weldKeys, weldTolerance } from "./mesh-patch.js";

const hasAttributes = (object) =>
  (Array.isArray(object.params.uv) && object.params.uv.length > 0) ||
  (Array.isArray(object.params.colors) && object.params.colors.length > 0) ||
  (object.faceMaterials && Object.keys(object.faceMaterials).length > 0);

const v3 = (positions, i) => [positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const unit = (a) => {
  const l = Math.hypot(...a);
  return [a[0] / l, a[1] / l, a[2] / l];
};

/** The border of a patch as one ordered loop of vertex indices; fails when it is not one loop. */
function boundaryLoop(target) {
  const { boundary, keys } = target;
  if (boundary.length < 3) throw new Error("No se encontró un contorno cerrado.");
  const from = new Map();
  for (const edge of boundary) {
    const k = keys[edge[0]];
    if (from.has(k)) throw new Error("La cara tiene un contorno complejo.");
    from.set(k, edge);
  }
  const loop = [];
  let edge = boundary[0];
  for (let i = 0; i < boundary.length; i++) {
    loop.push(edge[0]);
    edge = from.get(keys[edge[1]]);
    if (!edge) throw new Error("La cara tiene huecos o varios contornos; aún no se puede dividir.");
    if (edge === boundary[0]) break;
  }
  if (loop.length !== boundary.length)
    throw new Error("La cara tiene huecos o varios contornos; aún no se puede dividir.");
  return loop;
}

/** Turn of three 2D points (positive: left turn). */
const turn = (a, b, c) => (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);

function convex(points, eps2) {
  let sign = 0;
  for (let i = 0; i < points.length; i++) {
    const t = turn(points[i], points[(i + 1) % points.length], points[(i + 2) % points.length]);
    if (Math.abs(t) <= eps2) continue;
    const s = Math.sign(t);
    if (sign && s !== sign) return 0;
    sign = s;
  }
  return sign;
}

/**
 * Splits the face of triangle t of a mesh with a rectangle lying inside it: the face becomes a ring
 * around the rectangle (keeping its region) and the rectangle two triangles in a new region.
 * @param {object} object a `mesh` object
 * @param {number[][]} corners four points in the object's frame
 * @returns {{object: object, region: number}}
 */
export function splitFaceWithRectangle(object, t, corners) {
  if (object?.type !== "mesh") throw new Error("Esta operación requiere una malla libre.");
  if (hasAttributes(object))
    throw new Error("Esta cara tiene textura o materiales por cara que aún no se pueden dividir.");
  if (
    !Array.isArray(corners) ||
    corners.length !== 4 ||
    !corners.every((c) => Array.isArray(c) && c.length >= 3 && c.slice(0, 3).every(Number.isFinite))
  ) {
    throw new Error("Rectángulo inválido.");
  }
  const params = object.params;
  const target = meshTarget(params, t);
  const loop = boundaryLoop(target);
  const positions = params.positions;
  const eps = target.eps;
  const normal = target.direction;
  const origin = v3(positions, loop[0]);
  const e1 = unit(sub(v3(positions, loop[1]), origin));
  const e2 = cross(normal, e1);
  const flat = (p) => [dot(sub(p, origin), e1), dot(sub(p, origin), e2)];
  for (const c of corners) {
    if (Math.abs(dot(sub(c, origin), normal)) > 8 * eps) throw new Error("El rectángulo debe estar sobre la cara.");
  }
  const ring = loop.map((i) => flat(v3(positions, i)));
  let rect = corners.map((c) => flat(c));
  const eps2 = eps * eps;
  const ringSense = convex(ring, eps2);
  const rectSense = convex(rect, eps2);
  if (!ringSense || !rectSense) throw new Error("Por ahora se admiten caras convexas y rectángulos interiores.");
  for (const c of rect) {
    for (let i = 0; i < ring.length; i++) {
      const side = turn(ring[i], ring[(i + 1) % ring.length], c) * ringSense;
      const length = Math.hypot(
        ring[(i + 1) % ring.length][0] - ring[i][0],
        ring[(i + 1) % ring.length][1] - ring[i][1],
      );
      if (!(side / Math.max(length, 1e-300) > eps2))
        throw new Error("El rectángulo debe quedar dentro de la cara, sin tocar sus bordes.");
    }
  }
  const cornerIds = [0, 1, 2, 3];
  let ringIds = loop.map((_, i) => i);
  let ringFlat = ring;
  if (ringSense < 0) {
    ringFlat = ring.slice().reverse();
    ringIds = ringIds.slice().reverse();
  }
  let holeIds = cornerIds;
  if (rectSense > 0) {
    // A hole runs the other way round.
    rect = rect.slice().reverse();
    holeIds = cornerIds.slice().reverse();
  }
  const contour = ringFlat.map(([x, y]) => new THREE.Vector2(x, y));
  const hole = rect.map(([x, y]) => new THREE.Vector2(x, y));
  const triangles = THREE.ShapeUtils.triangulateShape(contour, [hole]);
  if (!triangles.length) throw new Error("No se pudo dividir la cara.");
  const base = positions.length / 3;
  const newPositions = positions.concat(corners.flatMap((c) => c.slice(0, 3)));
  // Shape points: the contour first, then the hole; map them to mesh vertices.
  const vertexOf = (k) => (k < ringIds.length ? loop[ringIds[k]] : base + holeIds[k - ringIds.length]);
  const orient = (tri) => {
    const [a, b, c] = tri.map((i) => v3(newPositions, i));
    return dot(cross(sub(b, a), sub(c, a)), normal) < 0 ? [tri[0], tri[2], tri[1]] : tri;
  };
  const faces = target.faces.map((f) => f.slice());
  const regions =
    Array.isArray(params.faceRegions61) && params.faceRegions61.length
      ? params.faceRegions61.slice()
      : new Array(faces.length).fill(0);
  const patchRegion = regions[target.patch[0]];
  const region = regions.reduce((m, r) => Math.max(m, r), 0) + 1;
  const patch = new Set(target.patch);
  const keptFaces = [];
  const keptRegions = [];
  faces.forEach((f, i) => {
    if (patch.has(i)) return;
    keptFaces.push(f);
    keptRegions.push(regions[i]);
  });
  for (const tri of triangles) {
    keptFaces.push(orient(tri.map(vertexOf)));
    keptRegions.push(patchRegion);
  }
  keptFaces.push(orient([base, base + 1, base + 2]), orient([base, base + 2, base + 3]));
  keptRegions.push(region, region);
  const next = structuredClone(object);
  next.params = {
    ...params,
    positions: newPositions,
    indices: keptFaces.flat(),
    colors: [],
    faceRegions61: keptRegions,
  };
  return { object: next, region };
}

/**
 * Removes the coplanar connected patch of triangle t from a mesh.
 * @returns {{object: object, removed: number}}
 */
export function deleteMeshFace(object, t) {
  if (object.faceMaterials && Object.keys(object.faceMaterials).length) {
    throw new Error("Esta malla tiene acabados por cara que aún no se pueden conservar al borrar.");
  }
  const n = triangleCount(object.params);
  if (!Number.isInteger(t) || t < 0 || t >= n || n > 30000) throw new Error("Cara no válida o malla demasiado grande.");
  let target;
  try {
    target = meshTarget(object.params, t);
  } catch (err) {
    if (/área demasiado pequeña/.test(err.message)) throw new Error("Cara degenerada.", { cause: err });
    if (!/bordes abiertos/.test(err.message)) throw err;
    target = null;
  }
  // An open mesh has no pull target but its faces can still be deleted: find the patch directly.
  const patch = target ? target.patch : openPatch(object.params, t);
  if (patch.length >= n) throw new Error("No se puede borrar toda la geometría con esta herramienta.");
  const drop = new Set(patch);
  const faces = [];
  const regions = [];
  const source = object.params.faceRegions61;
  for (let i = 0; i < n; i++) {
    if (drop.has(i)) continue;
    const f = object.params.indices.length
      ? object.params.indices.slice(3 * i, 3 * i + 3)
      : [3 * i, 3 * i + 1, 3 * i + 2];
    faces.push(f);
    if (Array.isArray(source) && source.length) regions.push(source[i]);
  }
  const next = structuredClone(object);
  next.params = { ...object.params, indices: faces.flat() };
  if (regions.length) next.params.faceRegions61 = regions;
  return { object: next, removed: patch.length };
}

/** The patch of triangle t by the pull rule, without the closed-mesh requirement (open meshes). */
function openPatch(params, t) {
  const faces = meshFaces(params);
  const eps = weldTolerance(params.positions);
  const ids = weldIds(weldKeys(params.positions, eps));
  try {
    return coplanarPatch(params, faces, ids, eps, t).patch;
  } catch {
    throw new Error("Cara degenerada.");
  }
}
