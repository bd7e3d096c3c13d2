// Feature edges of a triangle mesh: the edges where the two faces meet at more than a threshold
// angle, plus the open (boundary) edges. The same result as three.js EdgesGeometry, found with
// numeric edge keys so large meshes stay fast.

const WELD = 1e4; // vertices equal to 0.1 mm are one vertex

/**
 * @param {import("three").BufferGeometry} geometry
 * @param {number} angle threshold in degrees
 * @returns {Float32Array} segment end points (x, y, z per point, two points per edge)
 */
export function featureEdgePositions(geometry, angle) {
  const pos = geometry.attributes.position.array;
  const vertexCount = geometry.attributes.position.count;
  const index = geometry.index ? geometry.index.array : null;
  const triangleCorners = index ? index.length : vertexCount - (vertexCount % 3);

  // Weld coincident vertices so faces of non-indexed geometry share their edges.
  const welded = new Int32Array(vertexCount);
  const ids = new Map();
  for (let v = 0; v < vertexCount; v++) {
    const key =
      Math.round(pos[3 * v] * WELD) + "," + Math.round(pos[3 * v + 1] * WELD) + "," + Math.round(pos[3 * v + 2] * WELD);
    let id = ids.get(key);
    if (id === undefined) {
      id = ids.size;
      ids.set(key, id);
    }
    welded[v] = id;
  }
  const weldedCount = ids.size;

  const cosLimit = Math.cos((angle * Math.PI) / 180);
  // Per undirected edge: the first face's normal and a vertex pair to draw; 0 in `state` means
  // matched (already decided), so a third face on the same edge changes nothing.
  const edges = new Map();
  const out = [];
  const corner = (c) => (index ? index[c] : c);
  for (let c = 0; c < triangleCorners; c += 3) {
    const a = corner(c);
    const b = corner(c + 1);
    const d = corner(c + 2);
    const wa = welded[a];
    const wb = welded[b];
    const wd = welded[d];
    if (wa === wb || wb === wd || wd === wa) continue; // degenerate
    const ux = pos[3 * b] - pos[3 * a];
    const uy = pos[3 * b + 1] - pos[3 * a + 1];
    const uz = pos[3 * b + 2] - pos[3 * a + 2];
    const vx = pos[3 * d] - pos[3 * a];
    const vy = pos[3 * d + 1] - pos[3 * a + 1];
    const vz = pos[3 * d + 2] - pos[3 * a + 2];
    let nx = uy * vz - uz * vy;
    let ny = uz * vx - ux * vz;
    let nz = ux * vy - uy * vx;
    const length = Math.hypot(nx, ny, nz) || 1;
    nx /= length;
    ny /= length;
    nz /= length;
    const sides = [
      [a, b, wa, wb],
      [b, d, wb, wd],
      [d, a, wd, wa],
    ];
    for (const [p, q, wp, wq] of sides) {
      const key = wp < wq ? wp * weldedCount + wq : wq * weldedCount + wp;
      const seen = edges.get(key);
      if (seen === undefined) edges.set(key, { nx, ny, nz, p, q, open: true });
      else if (seen.open) {
        seen.open = false;
        if (seen.nx * nx + seen.ny * ny + seen.nz * nz <= cosLimit) out.push(p, q);
      }
    }
  }
  for (const edge of edges.values()) if (edge.open) out.push(edge.p, edge.q);

  const result = new Float32Array(out.length * 3);
  out.forEach((v, i) => {
    result[3 * i] = pos[3 * v];
    result[3 * i + 1] = pos[3 * v + 1];
    result[3 * i + 2] = pos[3 * v + 2];
  });
  return result;
}
