// Faces of free meshes as the push-pull and the mesh edits see them: the coplanar connected patch
// of triangles around a picked triangle, welded by position keys, its border, and how far it may
// be pushed into a closed mesh. Works on the record's flat arrays (`positions`, `indices`,
// `faceRegions61`); no three.js.

/** Face edits refuse meshes above this many triangles. */
export const MAX_FACE_TRIANGLES = 30000;
const SAME_NORMAL = 0.99999;
/** A face cannot be pushed closer than this to the opposite side of a closed mesh (m). */
export const KEEP_THICKNESS = 0.005;
export const NO_LIMIT = -100000;

/** Number of triangles of a mesh record. */
export function triangleCount(params) {
  const indices = params.indices || [];
  return indices.length ? indices.length / 3 : Math.floor((params.positions || []).length / 9);
}

/** The three vertex indices of triangle t. */
export function triangleVertices(params, t) {
  const indices = params.indices || [];
  if (indices.length) return [indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]];
  return [3 * t, 3 * t + 1, 3 * t + 2];
}

/** Every triangle as a vertex triple. */
export function meshFaces(params) {
  const n = triangleCount(params);
  const faces = new Array(n);
  for (let t = 0; t < n; t++) faces[t] = triangleVertices(params, t);
  return faces;
}

/** The welding tolerance of a mesh: 1e-7 of its bounding-box diagonal, at least 1e-7. */
export function weldTolerance(positions) {
  const lo = [Infinity, Infinity, Infinity];
  const hi = [-Infinity, -Infinity, -Infinity];
  for (let i = 0; i + 2 < positions.length; i += 3) {
    for (let k = 0; k < 3; k++) {
      const v = positions[i + k];
      if (v < lo[k]) lo[k] = v;
      if (v > hi[k]) hi[k] = v;
    }
  }
  const diagonal = positions.length >= 3 ? Math.hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) : 0;
  return Math.max(1e-7, 1e-7 * diagonal);
}

/** One welding key per vertex: coordinates divided by `eps` and rounded. */
export function weldKeys(positions, eps) {
  const n = Math.floor(positions.length / 3);
  const keys = new Array(n);
  for (let i = 0; i < n; i++) {
    keys[i] =
      Math.round(positions[3 * i] / eps) +
      "," +
      Math.round(positions[3 * i + 1] / eps) +
      "," +
      Math.round(positions[3 * i + 2] / eps);
  }
  return keys;
}

const vertex = (positions, i) => [positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]];

/** Unit normal of a triangle, or null when it has no area. */
export function faceNormal(positions, [a, b, c]) {
  const p = vertex(positions, a);
  const q = vertex(positions, b);
  const r = vertex(positions, c);
  const u = [q[0] - p[0], q[1] - p[1], q[2] - p[2]];
  const v = [r[0] - p[0], r[1] - p[1], r[2] - p[2]];
  const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  const l = Math.hypot(n[0], n[1], n[2]);
  // Scaled to the triangle's size: a sliver of a big mesh is still a face.
  const size = Math.max(Math.hypot(...u), Math.hypot(...v));
  if (!(l > 1e-12 * size * size) || !(l > 1e-30)) return null;
  return [n[0] / l, n[1] / l, n[2] / l];
}

/** One integer per vertex: equal for vertices with the same welding key. */
export function weldIds(keys) {
  const ids = new Int32Array(keys.length);
  const seen = new Map();
  for (let v = 0; v < keys.length; v++) {
    let id = seen.get(keys[v]);
    if (id === undefined) seen.set(keys[v], (id = seen.size));
    ids[v] = id;
  }
  return ids;
}

// Edges are compared by welded ids; a number key (ids below 2^26) keeps the maps fast.
const EDGE_BASE = 67108864;
const edgeKey = (ka, kb) => (ka < kb ? ka * EDGE_BASE + kb : kb * EDGE_BASE + ka);

/** How many triangles share each welded edge (degenerate edges left out); `keys` are weld ids. */
export function edgeUse(faces, keys, which = null) {
  const use = new Map();
  const list = which ?? faces.keys();
  for (const t of list) {
    const f = faces[t];
    for (let k = 0; k < 3; k++) {
      const ka = keys[f[k]];
      const kb = keys[f[(k + 1) % 3]];
      if (ka === kb) continue;
      const key = edgeKey(ka, kb);
      use.set(key, (use.get(key) || 0) + 1);
    }
  }
  return use;
}

/**
 * The patch of triangle t: the triangles of its region with the same normal and lying in its plane,
 * connected to it through shared (welded) edges.
 * @returns {{normal: number[], patch: number[], plane: number}} plane: n·p of the face
 */
export function coplanarPatch(params, faces, keys, eps, t) {
  const positions = params.positions;
  const regions = Array.isArray(params.faceRegions61) && params.faceRegions61.length ? params.faceRegions61 : null;
  const normal = faceNormal(positions, faces[t]);
  if (!normal) throw new Error("Esta cara tiene un área demasiado pequeña.");
  const p0 = vertex(positions, faces[t][0]);
  const d0 = normal[0] * p0[0] + normal[1] * p0[1] + normal[2] * p0[2];
  const region = regions ? regions[t] : 0;
  const candidate = new Uint8Array(faces.length);
  for (let i = 0; i < faces.length; i++) {
    if (regions && regions[i] !== region) continue;
    const n = faceNormal(positions, faces[i]);
    if (!n || n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2] <= SAME_NORMAL) continue;
    let inPlane = true;
    for (const v of faces[i]) {
      const d = positions[3 * v] * normal[0] + positions[3 * v + 1] * normal[1] + positions[3 * v + 2] * normal[2];
      if (Math.abs(d - d0) > 4 * eps) inPlane = false;
    }
    if (inPlane) candidate[i] = 1;
  }
  // Connected through shared welded edges, from t outwards.
  const byEdge = new Map();
  for (let i = 0; i < faces.length; i++) {
    if (!candidate[i]) continue;
    const f = faces[i];
    for (let k = 0; k < 3; k++) {
      const ka = keys[f[k]];
      const kb = keys[f[(k + 1) % 3]];
      if (ka === kb) continue;
      const key = edgeKey(ka, kb);
      const list = byEdge.get(key);
      if (list) list.push(i);
      else byEdge.set(key, [i]);
    }
  }
  const seen = new Uint8Array(faces.length);
  const patch = [t];
  seen[t] = 1;
  for (let at = 0; at < patch.length; at++) {
    const f = faces[patch[at]];
    for (let k = 0; k < 3; k++) {
      const ka = keys[f[k]];
      const kb = keys[f[(k + 1) % 3]];
      if (ka === kb) continue;
      for (const other of byEdge.get(edgeKey(ka, kb)) || []) {
        if (seen[other]) continue;
        seen[other] = 1;
        patch.push(other);
      }
    }
  }
  patch.sort((a, b) => a - b);
  return { normal, patch, plane: d0 };
}

/** Directed border edges (vertex index pairs, in the triangles' winding) of a patch. */
export function patchBoundary(faces, keys, patch) {
  const use = edgeUse(faces, keys, patch);
  const boundary = [];
  for (const t of patch) {
    const f = faces[t];
    for (let k = 0; k < 3; k++) {
      const a = f[k];
      const b = f[(k + 1) % 3];
      if (keys[a] === keys[b]) continue;
      if (use.get(edgeKey(keys[a], keys[b])) === 1) boundary.push([a, b]);
    }
  }
  return boundary;
}

/** True when every welded edge of the mesh is shared by exactly two triangles. */
export function isClosedMesh(faces, keys) {
  for (const count of edgeUse(faces, keys).values()) if (count !== 2) return false;
  return true;
}

/**
 * The push-pull target of triangle t of a mesh record (in the mesh's own frame).
 * @returns {{kind: "mesh-face"|"mesh-region62"|"flat-mesh", triangle: number, direction: number[],
 *   eps: number, keys: string[], selectedKeys: string[], faces: number[][], patch: number[],
 *   boundary: number[][], minDistance: number}}
 */
export function meshTarget(params, t) {
  const n = triangleCount(params);
  if (!Number.isInteger(t) || t < 0 || t >= n) throw new Error("No se pudo identificar la cara.");
  if (n > MAX_FACE_TRIANGLES) throw new Error("Simplifica esta malla antes de levantar sus caras en el teléfono.");
  const positions = params.positions;
  const faces = meshFaces(params);
  const eps = weldTolerance(positions);
  const keys = weldKeys(positions, eps);
  const ids = weldIds(keys);
  const { normal, patch, plane } = coplanarPatch(params, faces, ids, eps, t);
  const flat = patch.length === faces.length;
  const closed = !flat && isClosedMesh(faces, ids);
  if (!flat && !closed) throw new Error("Esta malla tiene bordes abiertos. Usa un perfil plano o una malla cerrada.");
  const selected = new Set();
  for (const i of patch) for (const v of faces[i]) selected.add(ids[v]);
  let minDistance = NO_LIMIT;
  if (closed) {
    let depth = Infinity;
    for (let v = 0; v < keys.length; v++) {
      if (selected.has(ids[v])) continue;
      const d =
        plane - (positions[3 * v] * normal[0] + positions[3 * v + 1] * normal[1] + positions[3 * v + 2] * normal[2]);
      if (d > 4 * eps && d < depth) depth = d;
    }
    if (depth < Infinity) minDistance = -Math.max(0, depth - KEEP_THICKNESS);
  }
  const regions = params.faceRegions61;
  const region = Array.isArray(regions) && regions.length ? regions[t] : 0;
  const moving = [];
  const selectedKeys = new Set();
  for (let v = 0; v < keys.length; v++) {
    if (!selected.has(ids[v])) continue;
    moving.push(v);
    selectedKeys.add(keys[v]);
  }
  return {
    kind: flat ? "flat-mesh" : region !== 0 ? "mesh-region62" : "mesh-face",
    moving,
    triangle: t,
    direction: normal,
    eps,
    keys,
    selectedKeys: [...selectedKeys],
    faces,
    patch,
    boundary: patchBoundary(faces, ids, patch),
    minDistance,
  };
}
