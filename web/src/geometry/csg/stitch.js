// Welding of a triangle soup and repair of T-junctions. A boolean cuts the triangles of each
// operand along the other's surface; where one side's edge is cut into pieces and the other's is
// not, the long edge meets vertices in its middle and the mesh has no shared edges there. Splitting
// such triangles at those vertices makes every edge shared by exactly two triangles again.

/**
 * Welds a triangle soup (9 numbers per triangle): vertices within `tolerance` on a grid become one.
 * Triangles that collapse are dropped.
 * @returns {{points: number[], triangles: number[][]}}
 */
export function weldSoup(soup, tolerance = 1e-5) {
  const ids = new Map();
  const points = [];
  const vertex = (x, y, z) => {
    const key = Math.round(x / tolerance) + "," + Math.round(y / tolerance) + "," + Math.round(z / tolerance);
    let id = ids.get(key);
    if (id === undefined) {
      id = points.length / 3;
      ids.set(key, id);
      points.push(x, y, z);
    }
    return id;
  };
  const triangles = [];
  for (let i = 0; i + 8 < soup.length; i += 9) {
    const a = vertex(soup[i], soup[i + 1], soup[i + 2]);
    const b = vertex(soup[i + 3], soup[i + 4], soup[i + 5]);
    const c = vertex(soup[i + 6], soup[i + 7], soup[i + 8]);
    if (a !== b && b !== c && c !== a) triangles.push([a, b, c]);
  }
  return { points, triangles };
}

/** Welds `soup` at `tolerance` and stitches T-junctions; returns flat positions and indices. */
export function weldAndStitch(soup, tolerance = 1e-5) {
  const welded = weldSoup(soup, tolerance);
  const points = welded.points;
  let triangles = welded.triangles;
  for (let pass = 0; pass < 16; pass++) {
    const next = stitchPass(points, triangles, tolerance * 10);
    if (!next) break;
    triangles = next;
  }
  triangles = fillCracks(triangles);
  const used = new Map();
  const positions = [];
  const indices = [];
  for (const t of triangles) {
    for (const v of t) {
      let id = used.get(v);
      if (id === undefined) {
        id = positions.length / 3;
        used.set(v, id);
        positions.push(points[3 * v], points[3 * v + 1], points[3 * v + 2]);
      }
      indices.push(id);
    }
  }
  return { positions, indices };
}

// Directed edges are keyed as a · 2^26 + b: exact in doubles for up to 67 million vertices.
const SHIFT = 67108864;

/** Directed edges [a, b] whose reverse no triangle has. */
export function openEdges(triangles) {
  const directed = new Set();
  for (const [a, b, c] of triangles)
    directed
      .add(a * SHIFT + b)
      .add(b * SHIFT + c)
      .add(c * SHIFT + a);
  const open = [];
  for (const key of directed) {
    const a = Math.floor(key / SHIFT);
    const b = key - a * SHIFT;
    if (!directed.has(b * SHIFT + a)) open.push([a, b]);
  }
  return open;
}

/**
 * Closes the cracks left where the boolean's cuts and the weld disagree by less than a hair: each
 * loop of open edges (at most `maxLoop` long) is filled with a fan facing the other way.
 */
export function fillCracks(triangles, maxLoop = 64) {
  const open = openEdges(triangles);
  if (!open.length) return triangles;
  const next = new Map();
  for (const [a, b] of open) {
    if (!next.has(a)) next.set(a, []);
    next.get(a).push(b);
  }
  const out = triangles.slice();
  for (const [start] of open) {
    if (!next.get(start)?.length) continue;
    const loop = [start];
    let at = next.get(start).pop();
    while (at !== start && loop.length <= maxLoop) {
      loop.push(at);
      const outgoing = next.get(at);
      if (!outgoing?.length) break;
      at = outgoing.pop();
    }
    if (at !== start || loop.length < 3) continue;
    for (let i = 1; i + 1 < loop.length; i++) out.push([loop[0], loop[i + 1], loop[i]]);
  }
  return out;
}

/** One round of splits; null when no open edge has a vertex in its middle. */
function stitchPass(points, triangles, tolerance) {
  const open = openEdges(triangles);
  if (!open.length) return null;
  const candidates = [...new Set(open.flat())];
  const openKeys = new Set(open.map(([a, b]) => a * SHIFT + b));
  let changed = false;
  const out = [];
  for (const tri of triangles) {
    let split = null;
    for (let k = 0; k < 3 && !split; k++) {
      const a = tri[k];
      const b = tri[(k + 1) % 3];
      if (!openKeys.has(a * SHIFT + b)) continue;
      const inner = verticesOnSegment(points, a, b, candidates, tolerance);
      if (inner.length) split = { k, inner };
    }
    if (!split) {
      out.push(tri);
      continue;
    }
    changed = true;
    const a = tri[split.k];
    const b = tri[(split.k + 1) % 3];
    const c = tri[(split.k + 2) % 3];
    const chain = [a, ...split.inner, b];
    for (let i = 0; i + 1 < chain.length; i++) out.push([chain[i], chain[i + 1], c]);
  }
  return changed ? out : null;
}

/** Candidate vertices strictly inside segment ab (within `tolerance`), ordered from a to b. */
function verticesOnSegment(points, a, b, candidates, tolerance) {
  const ax = points[3 * a];
  const ay = points[3 * a + 1];
  const az = points[3 * a + 2];
  const dx = points[3 * b] - ax;
  const dy = points[3 * b + 1] - ay;
  const dz = points[3 * b + 2] - az;
  const len2 = dx * dx + dy * dy + dz * dz;
  if (len2 === 0) return [];
  const found = [];
  for (const v of candidates) {
    if (v === a || v === b) continue;
    const px = points[3 * v] - ax;
    const py = points[3 * v + 1] - ay;
    const pz = points[3 * v + 2] - az;
    const t = (px * dx + py * dy + pz * dz) / len2;
    if (t <= 1e-9 || t >= 1 - 1e-9) continue;
    const ex = px - t * dx;
    const ey = py - t * dy;
    const ez = pz - t * dz;
    if (ex * ex + ey * ey + ez * ez <= tolerance * tolerance) found.push([t, v]);
  }
  return found.sort((p, q) => p[0] - q[0]).map((p) => p[1]);
}
