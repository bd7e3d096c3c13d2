// Faces of an object: the keys by which a painted face is stored, the patch of a free mesh that
// one click paints, the texture coordinates in metres and the material groups that show the
// painted faces. Positions and normals are taken in the object's own frame (its scale not
// applied), so a key names the same face however the object is placed.
import * as THREE from "three";
import { normaliseProfile } from "../../model/index.js";

/** Free meshes above this many triangles are not face-painted (the patch search is quadratic at worst). */
export const MAX_PAINT_TRIANGLES = 100000;
const TOO_BIG = "Simplifica esta malla antes de pintar sus caras en el teléfono.";

/** Types whose faces are named by the dominant axis of their normal. */
function isBoxLike(type) {
  return type !== "profile" && type !== "cylinder" && type !== "mesh";
}

function dominantAxisName(n) {
  const ax = Math.abs(n.x);
  const ay = Math.abs(n.y);
  const az = Math.abs(n.z);
  if (az >= ax && az >= ay) return (n.z < 0 ? "-" : "+") + "z";
  if (ay >= ax) return (n.y < 0 ? "-" : "+") + "y";
  return (n.x < 0 ? "-" : "+") + "x";
}

function segmentDistance2(px, py, [ax, ay], [bx, by]) {
  const dx = bx - ax;
  const dy = by - ay;
  const len = dx * dx + dy * dy;
  const t = len > 0 ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len)) : 0;
  const qx = ax + t * dx - px;
  const qy = ay + t * dy - py;
  return qx * qx + qy * qy;
}

/** "ring{r}-edge{e}": the contour edge of a profile nearest in plan to (x, y). */
function profileEdgeName(params, x, y) {
  const contours = [normaliseProfile(params.points), ...(params.holes || []).map(normaliseProfile)];
  let best = { d: Infinity, r: 0, e: 0 };
  contours.forEach((points, r) => {
    for (let e = 0; e < points.length; e++) {
      const d = segmentDistance2(x, y, points[e], points[(e + 1) % points.length]);
      if (d < best.d) best = { d, r, e };
    }
  });
  return `ring${best.r}-edge${best.e}`;
}

/**
 * The face name of a triangle of an object that is not a free mesh.
 * @param {object} object the record
 * @param {THREE.Vector3[]} vertices the triangle in the object's frame
 */
export function faceName(object, [a, b, c]) {
  const normal = new THREE.Vector3().crossVectors(b.clone().sub(a), c.clone().sub(a)).normalize();
  if (isBoxLike(object.type)) return dominantAxisName(normal);
  if (Math.abs(normal.z) > 0.99) return normal.z > 0 ? "top" : "bottom";
  if (object.type === "cylinder") return "outer";
  const cx = (a.x + b.x + c.x) / 3;
  const cy = (a.y + b.y + c.y) / 3;
  return profileEdgeName(object.params, cx, cy);
}

/** The matrix from a piece's geometry to the frame of the object root that holds it. */
export function pieceToObject(mesh, root) {
  const m = new THREE.Matrix4();
  const chain = [];
  for (let n = mesh; n && n !== root; n = n.parent) chain.push(n);
  for (let i = chain.length - 1; i >= 0; i--) {
    chain[i].updateMatrix();
    m.multiply(chain[i].matrix);
  }
  return m;
}

/** Vertex `k` of triangle `t` of a geometry (indexed or not). */
function triangleVertex(geometry, t, k, target) {
  const index = geometry.index;
  const v = index ? index.getX(t * 3 + k) : t * 3 + k;
  return target.fromBufferAttribute(geometry.attributes.position, v);
}

function objectTriangle(geometry, t, matrix) {
  return [0, 1, 2].map((k) => triangleVertex(geometry, t, k, new THREE.Vector3()).applyMatrix4(matrix));
}

/** The part name of a piece: its `surfacePart`, `body` when it has none. */
export function partOf(mesh) {
  return mesh.userData.surfacePart || "body";
}

/**
 * The face key of a picked triangle, and the triangles it covers for a free mesh.
 * @param {object} object the record of the object hit (the nested one for a group)
 * @param {THREE.Mesh} mesh the piece hit
 * @param {number} triangle the index of the triangle hit in the piece's geometry
 * @param {THREE.Object3D} root the object's scene root
 * @returns {{key: string, part: string, faces?: number[]}}
 */
export function faceKey(object, mesh, triangle, root) {
  const part = partOf(mesh);
  if (object.type === "mesh") {
    const faces = meshFacePatch(object.params, triangle);
    return { key: `${part}:mesh-face-${faces[0]}`, part, faces };
  }
  const vertices = objectTriangle(mesh.geometry, triangle, pieceToObject(mesh, root));
  return { key: `${part}:${faceName(object, vertices)}`, part };
}

function meshTriangles(params) {
  const positions = params.positions || [];
  const indices = params.indices && params.indices.length ? params.indices : null;
  const count = indices ? indices.length / 3 : Math.floor(positions.length / 9);
  const vertexOf = indices ? (t, k) => indices[t * 3 + k] : (t, k) => t * 3 + k;
  return { positions, count, vertexOf };
}

/**
 * The patch of a free mesh that painting triangle `picked` covers: the triangles coplanar with it
 * (same facing), connected to it through shared edges and, when the mesh has face regions, in
 * its region; sorted ascending.
 * @param {{positions: number[], indices: number[], faceRegions61?: number[]}} params
 * @param {number} picked
 * @returns {number[]}
 */
export function meshFacePatch(params, picked) {
  const { positions, count, vertexOf } = meshTriangles(params);
  if (count > MAX_PAINT_TRIANGLES) throw new Error(TOO_BIG);
  if (!Number.isInteger(picked) || picked < 0 || picked >= count) throw new Error("La cara elegida ya no existe.");
  const point = (v) => [positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]];
  const grid = 1e-5;
  const key = (p) => p.map((c) => Math.round(c / grid)).join(",");
  const normalOf = (t) => {
    const [a, b, c] = [0, 1, 2].map((k) => point(vertexOf(t, k)));
    const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const w = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
    const n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]];
    const len = Math.hypot(...n);
    return len > 0 ? n.map((x) => x / len) : null;
  };
  const n0 = normalOf(picked);
  const origin = point(vertexOf(picked, 0));
  const regions = params.faceRegions61;
  const region = Array.isArray(regions) ? regions[picked] : undefined;
  const inPlane = (t) => {
    if (region !== undefined && regions[t] !== region) return false;
    const n = normalOf(t);
    if (!n || !n0 || n[0] * n0[0] + n[1] * n0[1] + n[2] * n0[2] <= 0.99999) return false;
    for (let k = 0; k < 3; k++) {
      const p = point(vertexOf(t, k));
      const d = (p[0] - origin[0]) * n0[0] + (p[1] - origin[1]) * n0[1] + (p[2] - origin[2]) * n0[2];
      if (Math.abs(d) > 1e-5) return false;
    }
    return true;
  };
  if (!n0) return [picked];
  // Candidate triangles by their welded edges; then a walk from the picked one.
  const byEdge = new Map();
  const edgeKeys = (t) => {
    const keys = [0, 1, 2].map((k) => key(point(vertexOf(t, k))));
    return [0, 1, 2].map((k) => [keys[k], keys[(k + 1) % 3]].sort().join("|"));
  };
  for (let t = 0; t < count; t++) {
    if (!inPlane(t)) continue;
    for (const e of edgeKeys(t)) {
      let list = byEdge.get(e);
      if (!list) byEdge.set(e, (list = []));
      list.push(t);
    }
  }
  const seen = new Set([picked]);
  const queue = [picked];
  while (queue.length) {
    const t = queue.pop();
    for (const e of edgeKeys(t)) {
      for (const other of byEdge.get(e) || []) {
        if (!seen.has(other)) {
          seen.add(other);
          queue.push(other);
        }
      }
    }
  }
  return [...seen].sort((a, b) => a - b);
}

/**
 * Texture coordinates in metres for a non-indexed geometry, from positions in the object's frame:
 * side faces of a cylinder unroll around its axis (arc length, height), other faces project
 * along the dominant axis of their normal.
 * @param {THREE.BufferGeometry} geometry non-indexed
 * @param {THREE.Matrix4} toObject piece to object frame
 * @param {{cylinderRadius?: number}} [options] set for cylinders
 */
export function projectUvs(geometry, toObject, { cylinderRadius } = {}) {
  const position = geometry.attributes.position;
  const count = position.count - (position.count % 3);
  const uv = new Float32Array(position.count * 2);
  const p = [new THREE.Vector3(), new THREE.Vector3(), new THREE.Vector3()];
  const e1 = new THREE.Vector3();
  const e2 = new THREE.Vector3();
  const n = new THREE.Vector3();
  const circumference = cylinderRadius ? 2 * Math.PI * cylinderRadius : 0;
  for (let v = 0; v < count; v += 3) {
    for (let k = 0; k < 3; k++) p[k].fromBufferAttribute(position, v + k).applyMatrix4(toObject);
    n.crossVectors(e1.subVectors(p[1], p[0]), e2.subVectors(p[2], p[0])).normalize();
    if (cylinderRadius && Math.abs(n.z) < 0.99) {
      const u = p.map((q) => Math.atan2(q.y, q.x) * cylinderRadius);
      // A triangle across the ±180° line would smear the whole texture across itself.
      if (Math.max(...u) - Math.min(...u) > circumference / 2) {
        for (let k = 0; k < 3; k++) if (u[k] < 0) u[k] += circumference;
      }
      for (let k = 0; k < 3; k++) uv.set([u[k], p[k].z], (v + k) * 2);
      continue;
    }
    const ax = Math.abs(n.x);
    const ay = Math.abs(n.y);
    const az = Math.abs(n.z);
    for (let k = 0; k < 3; k++) {
      const q = p[k];
      const pair = az >= ax && az >= ay ? [q.x, q.y] : ay >= ax ? [q.x, q.z] : [q.y, q.z];
      uv.set(pair, (v + k) * 2);
    }
  }
  geometry.setAttribute("uv", new THREE.BufferAttribute(uv, 2));
  return geometry;
}

/** The pieces that belong to the object itself (not to an object nested in it, nor outlines). */
function ownPieces(root) {
  const out = [];
  const visit = (node) => {
    for (const child of node.children) {
      if (child.userData.objectId) continue; // a nested object applies its own finishes
      if (child.isMesh && !child.userData.outline) out.push(child);
      visit(child);
    }
  };
  visit(root);
  return out;
}

function nonIndexed(geometry) {
  if (!geometry.index) return geometry;
  const flat = geometry.toNonIndexed();
  flat.userData = { ...geometry.userData };
  geometry.dispose();
  return flat;
}

/**
 * Gives each own piece of an object the materials of its painted faces (as material groups) and,
 * when any material of the piece shows a texture, texture coordinates in metres.
 * @param {object} object the record
 * @param {THREE.Object3D} root its built node (pos, rot and scale not yet needed)
 * @param {(source: {material?: string, color?: string|null}) => THREE.Material} materialFor
 * @param {(material: THREE.Material) => boolean} textured
 */
export function applyFaceMaterials(object, root, materialFor, textured) {
  const map = object.faceMaterials && typeof object.faceMaterials === "object" ? object.faceMaterials : {};
  const entries = Object.entries(map).map(([key, value]) => ({
    key,
    value,
    part: typeof value.part === "string" && value.part ? value.part : key.split(":")[0],
    faces: Array.isArray(value.faces) ? new Set(value.faces) : null,
  }));
  const cylinderRadius = object.type === "cylinder" ? object.params.r : undefined;
  for (const mesh of ownPieces(root)) {
    if (Array.isArray(mesh.material)) continue;
    const part = partOf(mesh);
    const mine = entries.filter((e) => e.part === part);
    const own = mesh.material;
    if (mine.length === 0 && !textured(own)) continue;
    const toObject = pieceToObject(mesh, root);
    const geometry = nonIndexed(mesh.geometry);
    mesh.geometry = geometry;
    const materials = [own];
    let anyTextured = textured(own);
    if (mine.length) {
      const slot = new Map();
      const byKey = new Map(mine.map((e) => [e.key, e]));
      const triangles = Math.floor(geometry.attributes.position.count / 3);
      let runStart = 0;
      let runIndex = -1;
      const finish = (end) => {
        if (runIndex >= 0 && end > runStart) geometry.addGroup(runStart * 3, (end - runStart) * 3, runIndex);
      };
      for (let t = 0; t < triangles; t++) {
        let entry;
        if (object.type === "mesh") entry = mine.find((e) => e.faces?.has(t));
        else entry = byKey.get(part + ":" + faceName(object, objectTriangle(geometry, t, toObject)));
        let index = 0;
        if (entry) {
          index = slot.get(entry.key);
          if (index === undefined) {
            const material = materialFor({ material: entry.value.material, color: entry.value.color ?? null });
            anyTextured ||= textured(material);
            index = materials.length;
            materials.push(material);
            slot.set(entry.key, index);
          }
        }
        if (index !== runIndex) {
          finish(t);
          runStart = t;
          runIndex = index;
        }
      }
      finish(triangles);
      if (materials.length > 1) mesh.material = materials;
      else geometry.clearGroups();
    }
    if (anyTextured) projectUvs(geometry, toObject, { cylinderRadius });
  }
}
