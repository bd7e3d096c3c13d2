// Welding of a triangle soup and repair of T-junctions. A boolean cuts the triangles of each
// operand along the other's surface; where one side's edge is cut into pieces and the other's is
// not, the long edge meets vertices in its middle and the mesh has no shared edges there. Splitting
// such triangles at those vertices makes every edge shared by exactly two triangles again.
//
// Everything that looks for nearby vertices goes through a hashed grid, so the cost grows with the
// number of triangles, not with its square.

/** A hash of three integer grid coordinates (collisions are resolved by the callers). */
function cellHash(ix, iy, iz) {
  return (Math.imul(ix, 73856093) ^ Math.imul(iy, 19349663) ^ Math.imul(iz, 83492791)) | 0;
}

/**
 * Welds a triangle soup (9 numbers per triangle): a vertex within `tolerance` (on every axis) of one
 * already met becomes that one. Triangles that collapse are dropped.
 * @returns {{points: number[], triangles: number[][]}}
 */
export function weldSoup(soup, tolerance = 1e-5) {
  // Cells twice the tolerance wide: a vertex near the low side of its cell can only meet one in the
  // cell below, one near the high side only one in the cell above, so eight cells are searched.
  const size = 2 * tolerance;
  const heads = new Map();
  const next = [];
  const cells = [];
  const points = [];
  const find = (ix, iy, iz, x, y, z) => {
    const sx = x / size - ix < 0.5 ? -1 : 1;
    const sy = y / size - iy < 0.5 ? -1 : 1;
    const sz = z / size - iz < 0.5 ? -1 : 1;
    for (let n = 0; n < 8; n++) {
      const cx = ix + (n & 1 ? sx : 0);
      const cy = iy + (n & 2 ? sy : 0);
      const cz = iz + (n & 4 ? sz : 0);
      let id = heads.get(cellHash(cx, cy, cz));
      while (id !== undefined && id !== -1) {
        if (
          cells[3 * id] === cx &&
          cells[3 * id + 1] === cy &&
          cells[3 * id + 2] === cz &&
          Math.abs(points[3 * id] - x) <= tolerance &&
          Math.abs(points[3 * id + 1] - y) <= tolerance &&
          Math.abs(points[3 * id + 2] - z) <= tolerance
        )
          return id;
        id = next[id];
      }
    }
    return -1;
  };
  const vertex = (x, y, z) => {
    const ix = Math.floor(x / size);
    const iy = Math.floor(y / size);
    const iz = Math.floor(z / size);
    let id = find(ix, iy, iz, x, y, z);
    if (id !== -1) return id;
    const h = cellHash(ix, iy, iz);
    id = points.length / 3;
    next.push(heads.get(h) ?? -1);
    heads.set(h, id);
    cells.push(ix, iy, iz);
    points.push(x, y, z);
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
export function weldAndStitch(soup, tolerance = 1e-4) {
  const welded = weldSoup(soup, tolerance);
  const points = welded.points;
  let triangles = welded.triangles.filter((t) => !isSliver(welded.points, t, tolerance));
  for (let pass = 0; pass < 16; pass++) {
    const next = stitchPass(points, triangles, tolerance);
    if (!next) break;
    triangles = next;
  }
  triangles = fillCracks(triangles, 64, points);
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

/**
 * Directed edges (a, b) of small non-negative integers in an open-addressing table: far cheaper
 * than a Map keyed by numbers beyond 2^31, which the engine boxes one by one.
 */
export class EdgeTable {
  constructor(expected) {
    let size = 16;
    while (size < expected * 2) size *= 2;
    this.mask = size - 1;
    this.from = new Int32Array(size).fill(-1);
    this.to = new Int32Array(size);
    this.value = new Int32Array(size);
  }

  slot(a, b) {
    let i = (Math.imul(a, 0x9e3779b1) ^ Math.imul(b, 0x85ebca6b)) & this.mask;
    while (this.from[i] !== -1 && (this.from[i] !== a || this.to[i] !== b)) i = (i + 1) & this.mask;
    return i;
  }

  /** The value stored for (a, b), or -1. */
  get(a, b) {
    const i = this.slot(a, b);
    return this.from[i] === -1 ? -1 : this.value[i];
  }

  set(a, b, value) {
    const i = this.slot(a, b);
    this.from[i] = a;
    this.to[i] = b;
    this.value[i] = value;
  }
}

/** The directed edges of `triangles`, each mapped to the slot 3 · triangle + corner it starts at. */
function directedEdges(triangles) {
  const table = new EdgeTable(triangles.length * 3);
  for (let t = 0; t < triangles.length; t++) {
    const [a, b, c] = triangles[t];
    table.set(a, b, 3 * t);
    table.set(b, c, 3 * t + 1);
    table.set(c, a, 3 * t + 2);
  }
  return table;
}

/** Directed edges [a, b] whose reverse no triangle has. */
export function openEdges(triangles) {
  const table = directedEdges(triangles);
  const open = [];
  const { from, to } = table;
  for (let i = 0; i < from.length; i++) {
    if (from[i] !== -1 && table.get(to[i], from[i]) === -1) open.push([from[i], to[i]]);
  }
  return open;
}

/**
 * For each corner slot 3 · triangle + k of an indexed geometry, the slot of the triangle across
 * its edge k (from corner k to corner k + 1), or -1.
 */
export function edgeNeighbours(index) {
  const count = index.length;
  const table = new EdgeTable(count);
  const data = new Int32Array(count).fill(-1);
  for (let t = 0; t < count; t += 3) {
    for (let k = 0; k < 3; k++) {
      const a = index[t + k];
      const b = index[t + ((k + 1) % 3)];
      const other = table.get(b, a);
      if (other !== -1 && data[other] === -1) {
        data[t + k] = other;
        data[other] = t + k;
      } else {
        table.set(a, b, t + k);
      }
    }
  }
  return data;
}

/**
 * Closes the cracks left where the two operands' cuts of their common curve do not meet: each loop
 * of open edges (at most `maxLoop` long) is filled by cutting off, one after the other, the corner
 * whose closing edge is shortest and not already in the mesh. The cracks are thin strips between
 * two nearly parallel chains, which this zips together.
 */
export function fillCracks(triangles, maxLoop = 64, points = null) {
  const open = openEdges(triangles);
  if (!open.length) return triangles;
  const next = new Map();
  for (const [a, b] of open) {
    if (!next.has(a)) next.set(a, []);
    next.get(a).push(b);
  }
  const edges = new EdgeTable(triangles.length * 3);
  const addEdge = (a, b) => edges.set(Math.min(a, b), Math.max(a, b), 1);
  const hasEdge = (a, b) => edges.get(Math.min(a, b), Math.max(a, b)) !== -1;
  for (const [a, b, c] of triangles) {
    addEdge(a, b);
    addEdge(b, c);
    addEdge(c, a);
  }
  const length2 = (a, b) => {
    if (!points) return 0;
    const dx = points[3 * b] - points[3 * a];
    const dy = points[3 * b + 1] - points[3 * a + 1];
    const dz = points[3 * b + 2] - points[3 * a + 2];
    return dx * dx + dy * dy + dz * dz;
  };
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
    while (loop.length > 3) {
      let best = -1;
      let bestScore = Infinity;
      for (let i = 0; i < loop.length; i++) {
        const prev = loop[(i + loop.length - 1) % loop.length];
        const after = loop[(i + 1) % loop.length];
        const score = (hasEdge(prev, after) ? 1e30 : 0) + length2(prev, after);
        if (score < bestScore) {
          bestScore = score;
          best = i;
        }
      }
      if (bestScore >= 1e30 && points) {
        // Every corner would close with an edge the mesh already has: fan from a new middle point.
        const centre = points.length / 3;
        for (let axis = 0; axis < 3; axis++)
          points.push(loop.reduce((sum, v) => sum + points[3 * v + axis], 0) / loop.length);
        for (let i = 0; i < loop.length; i++) out.push([loop[(i + 1) % loop.length], loop[i], centre]);
        loop.length = 0;
        break;
      }
      const prev = loop[(best + loop.length - 1) % loop.length];
      const after = loop[(best + 1) % loop.length];
      out.push([after, loop[best], prev]);
      addEdge(prev, after);
      loop.splice(best, 1);
    }
    if (loop.length === 3) out.push([loop[0], loop[2], loop[1]]);
  }
  return out;
}

/**
 * One round of splits; null when no open edge has a vertex in its middle. An open edge a → b is
 * split where the other side runs back from b to a through open edges along the same line: that
 * chain is the finer cut the other operand made of the same edge.
 */
function stitchPass(points, triangles, tolerance) {
  const open = openEdges(triangles);
  if (!open.length) return null;
  const outgoing = new Map();
  for (const [a, b] of open) {
    const list = outgoing.get(a);
    if (list) list.push(b);
    else outgoing.set(a, [b]);
  }
  const splits = new EdgeTable(open.length);
  const lists = [];
  for (const [a, b] of open) {
    const inner = chainBack(points, a, b, outgoing, tolerance);
    if (inner) {
      splits.set(a, b, lists.length);
      lists.push(inner);
    }
  }
  if (!lists.length) return null;
  const out = [];
  for (const tri of triangles) {
    let k = 0;
    let inner;
    for (; k < 3; k++) {
      const at = splits.get(tri[k], tri[(k + 1) % 3]);
      if (at !== -1) {
        inner = lists[at];
        break;
      }
    }
    if (k === 3) {
      out.push(tri);
      continue;
    }
    const a = tri[k];
    const b = tri[(k + 1) % 3];
    const c = tri[(k + 2) % 3];
    // A corner lying on its own opposite edge would give flat pieces: it is not split there.
    if (inner.includes(c)) {
      out.push(tri);
      continue;
    }
    const chain = [a, ...inner, b];
    for (let i = 0; i + 1 < chain.length; i++) out.push([chain[i], chain[i + 1], c]);
  }
  return out;
}

/**
 * The vertices of a path of open edges from b back to a that stays within `tolerance` of segment
 * ab and moves steadily towards a, ordered from a to b; null when there is none.
 */
function chainBack(points, a, b, outgoing, tolerance, maxSteps = 64) {
  const ax = points[3 * a];
  const ay = points[3 * a + 1];
  const az = points[3 * a + 2];
  const dx = points[3 * b] - ax;
  const dy = points[3 * b + 1] - ay;
  const dz = points[3 * b + 2] - az;
  const len2 = dx * dx + dy * dy + dz * dz;
  if (len2 === 0) return null;
  const path = [];
  let at = b;
  let last = 1;
  for (let step = 0; step < maxSteps; step++) {
    const options = outgoing.get(at);
    if (!options) return null;
    if (options.includes(a)) return path.length ? path.reverse() : null;
    let best = -1;
    let bestT = -Infinity;
    for (const v of options) {
      const px = points[3 * v] - ax;
      const py = points[3 * v + 1] - ay;
      const pz = points[3 * v + 2] - az;
      const t = (px * dx + py * dy + pz * dz) / len2;
      if (t <= 0 || t >= last) continue;
      const ex = px - t * dx;
      const ey = py - t * dy;
      const ez = pz - t * dz;
      if (ex * ex + ey * ey + ez * ez > tolerance * tolerance) continue;
      if (t > bestT) {
        bestT = t;
        best = v;
      }
    }
    if (best === -1) return null;
    path.push(best);
    at = best;
    last = bestT;
  }
  return null;
}

/**
 * Whether a triangle is flat: one corner within `tolerance` of the opposite edge. Such slivers come
 * from cuts along an existing edge; dropping them leaves a T-junction that the splits then close.
 */
function isSliver(points, [a, b, c], tolerance) {
  for (const [p, q, r] of [
    [a, b, c],
    [b, c, a],
    [c, a, b],
  ]) {
    const ax = points[3 * p];
    const ay = points[3 * p + 1];
    const az = points[3 * p + 2];
    const dx = points[3 * q] - ax;
    const dy = points[3 * q + 1] - ay;
    const dz = points[3 * q + 2] - az;
    const len2 = dx * dx + dy * dy + dz * dz;
    const px = points[3 * r] - ax;
    const py = points[3 * r + 1] - ay;
    const pz = points[3 * r + 2] - az;
    const t = len2 > 0 ? (px * dx + py * dy + pz * dz) / len2 : 0;
    if (t <= 0 || t >= 1) continue;
    const ex = px - t * dx;
    const ey = py - t * dy;
    const ez = pz - t * dz;
    if (ex * ex + ey * ey + ez * ez <= tolerance * tolerance) return true;
  }
  return false;
}
