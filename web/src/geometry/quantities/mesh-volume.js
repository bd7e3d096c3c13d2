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
  const point = (v) => [positions[v * 3] - min[0], positions[v * 3 + 1] - min[1], positions[v * 3 + 2] - min[2]];
  const keyOf = (p) => p.map((x) => Math.round(x / c)).join(",");

  const triangles = corners / 3;
  const keys = new Array(triangles);
  const signed = new Float64Array(triangles);
  // Directed edges: each must appear once, and its reverse once.
  const directed = new Map();
  for (let t = 0; t < triangles; t++) {
    const p = [0, 1, 2].map((k) => point(vertexOf(t * 3 + k)));
    const k = p.map(keyOf);
    if (k[0] === k[1] || k[1] === k[2] || k[0] === k[2]) return null;
    const u = [p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]];
    const w = [p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]];
    const cross = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]];
    if (Math.hypot(...cross) < c * c) return null;
    const [a, b, d] = p;
    signed[t] =
      (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) + a[2] * (b[0] * d[1] - b[1] * d[0])) /
      6;
    keys[t] = k;
    for (let e = 0; e < 3; e++) {
      const edge = k[e] + "|" + k[(e + 1) % 3];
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
    const [from, to] = edge.split("|");
    const other = directed.get(to + "|" + from);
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
