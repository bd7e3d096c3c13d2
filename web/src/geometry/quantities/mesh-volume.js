// Volume of a closed free mesh by the divergence theorem: the sum of the signed volumes of the
// tetrahedra each triangle makes with a fixed point. Only a watertight, consistently oriented
// surface encloses a volume; anything else gives none rather than a plausible wrong number.

/**
 * @param {{positions: ArrayLike<number>, indices?: ArrayLike<number>}} params
 * @returns {number|null} m³ in the mesh's own units, or null when the mesh is not closed
 */
export function closedMeshVolume(params) {
  const positions = params?.positions;
  if (!positions || positions.length < 12 || positions.length % 3 !== 0) return null;
  for (let i = 0; i < positions.length; i++) if (!Number.isFinite(positions[i])) return null;
  const vertices = positions.length / 3;
  const given = params.indices && params.indices.length ? params.indices : null;
  const corners = given ? given.length : vertices - (vertices % 3);
  if (corners % 3 !== 0 || corners / 3 < 4) return null;
  const vertexOf = given ? (k) => given[k] : (k) => k;
  if (given) for (const v of given) if (!Number.isInteger(v) || v < 0 || v >= vertices) return null;

  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (let v = 0; v < vertices; v++) {
    for (let a = 0; a < 3; a++) {
      min[a] = Math.min(min[a], positions[v * 3 + a]);
      max[a] = Math.max(max[a], positions[v * 3 + a]);
    }
  }
  const diagonal = Math.hypot(max[0] - min[0], max[1] - min[1], max[2] - min[2]);
  if (!Number.isFinite(diagonal) || diagonal < 1e-9) return null;
  const c = Math.max(1e-8 * diagonal, 1e-9);
  // Welded vertex ids: one key per distinct position on the weld grid, counted once per vertex.
  const ids = new Int32Array(vertices);
  const byKey = new Map();
  for (let v = 0; v < vertices; v++) {
    const key =
      Math.round((positions[v * 3] - min[0]) / c) +
      "," +
      Math.round((positions[v * 3 + 1] - min[1]) / c) +
      "," +
      Math.round((positions[v * 3 + 2] - min[2]) / c);
    let id = byKey.get(key);
    if (id === undefined) byKey.set(key, (id = byKey.size));
    ids[v] = id;
  }
  const welded = byKey.size;

  const triangles = corners / 3;
  const signed = new Float64Array(triangles);
  // Directed edges (from × welded + to): each must appear once, and its reverse once.
  const directed = new Map();
  const c2 = c * c;
  for (let t = 0; t < triangles; t++) {
    const i0 = vertexOf(t * 3);
    const i1 = vertexOf(t * 3 + 1);
    const i2 = vertexOf(t * 3 + 2);
    const k0 = ids[i0];
    const k1 = ids[i1];
    const k2 = ids[i2];
    if (k0 === k1 || k1 === k2 || k0 === k2) return null;
    const ax = positions[i0 * 3] - min[0];
    const ay = positions[i0 * 3 + 1] - min[1];
    const az = positions[i0 * 3 + 2] - min[2];
    const bx = positions[i1 * 3] - min[0];
    const by = positions[i1 * 3 + 1] - min[1];
    const bz = positions[i1 * 3 + 2] - min[2];
    const dx = positions[i2 * 3] - min[0];
    const dy = positions[i2 * 3 + 1] - min[1];
    const dz = positions[i2 * 3 + 2] - min[2];
    const ux = bx - ax;
    const uy = by - ay;
    const uz = bz - az;
    const wx = dx - ax;
    const wy = dy - ay;
    const wz = dz - az;
    const cx = uy * wz - uz * wy;
    const cy = uz * wx - ux * wz;
    const cz = ux * wy - uy * wx;
    if (Math.sqrt(cx * cx + cy * cy + cz * cz) < c2) return null;
    signed[t] = (ax * (by * dz - bz * dy) - ay * (bx * dz - bz * dx) + az * (bx * dy - by * dx)) / 6;
    for (const [from, to] of [
      [k0, k1],
      [k1, k2],
      [k2, k0],
    ]) {
      const edge = from * welded + to;
      if (directed.has(edge)) return null; // two triangles run the same way along it
      directed.set(edge, t);
    }
  }
  // Shells: triangles joined across shared edges (union–find).
  const parent = Int32Array.from({ length: triangles }, (_, i) => i);
  const root = (i) => {
    while (parent[i] !== i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (const [edge, t] of directed) {
    const from = Math.floor(edge / welded);
    const to = edge - from * welded;
    const other = directed.get(to * welded + from);
    if (other === undefined) return null; // an open edge
    parent[root(t)] = root(other);
  }
  const shells = new Map();
  for (let t = 0; t < triangles; t++) shells.set(root(t), (shells.get(root(t)) || 0) + signed[t]);
  let sign = 0;
  let total = 0;
  for (const volume of shells.values()) {
    if (Math.abs(volume) < c * c * c) return null;
    const s = Math.sign(volume);
    if (sign && s !== sign) return null;
    sign = s;
    total += Math.abs(volume);
  }
  return total;
}
