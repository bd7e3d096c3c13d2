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
 * Welds a triangle soup (9 numbers per triangle): vertices within `tolerance` on a grid become one.
 * Triangles that collapse are dropped.
 * @returns {{points: number[], triangles: number[][]}}
 */
export function weldSoup(soup, tolerance = 1e-5) {
  const heads = new Map();
  const next = [];
  const cells = [];
  const points = [];
  const vertex = (x, y, z) => {
    const ix = Math.round(x / tolerance);
    const iy = Math.round(y / tolerance);
    const iz = Math.round(z / tolerance);
    const h = cellHash(ix, iy, iz);
    let id = heads.get(h);
    while (id !== undefined && id !== -1) {
      if (cells[3 * id] === ix && cells[3 * id + 1] === iy && cells[3 * id + 2] === iz) return id;
      id = next[id];
    }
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

/** The endpoints of `open` in a hashed grid of cell size `size`. */
function vertexGrid(points, open, size) {
  const grid = new Map();
  const seen = new Set();
  for (const edge of open) {
    for (const v of edge) {
      if (seen.has(v)) continue;
      seen.add(v);
      const h = cellHash(
        Math.floor(points[3 * v] / size),
        Math.floor(points[3 * v + 1] / size),
        Math.floor(points[3 * v + 2] / size),
      );
      const list = grid.get(h);
      if (list) list.push(v);
      else grid.set(h, [v]);
    }
  }
  return grid;
}

/** One round of splits; null when no open edge has a vertex in its middle. */
function stitchPass(points, triangles, tolerance) {
  const open = openEdges(triangles);
  if (!open.length) return null;
  let total = 0;
  for (const [a, b] of open) total += Math.sqrt(distance2(points, a, b));
  const size = Math.max(total / open.length, tolerance * 4);
  const grid = vertexGrid(points, open, size);
  const splits = new EdgeTable(open.length);
  const lists = [];
  for (const [a, b] of open) {
    const inner = verticesOnSegment(points, a, b, grid, size, tolerance);
    if (inner.length) {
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
    const chain = [a, ...inner, b];
    for (let i = 0; i + 1 < chain.length; i++) out.push([chain[i], chain[i + 1], c]);
  }
  return out;
}

function distance2(points, a, b) {
  const dx = points[3 * b] - points[3 * a];
  const dy = points[3 * b + 1] - points[3 * a + 1];
  const dz = points[3 * b + 2] - points[3 * a + 2];
  return dx * dx + dy * dy + dz * dz;
}

/**
 * Grid vertices strictly inside segment ab (within `tolerance`), ordered from a to b. The segment
 * is walked one cell at a time and the cells around each step are searched.
 */
function verticesOnSegment(points, a, b, grid, size, tolerance) {
  const ax = points[3 * a];
  const ay = points[3 * a + 1];
  const az = points[3 * a + 2];
  const dx = points[3 * b] - ax;
  const dy = points[3 * b + 1] - ay;
  const dz = points[3 * b + 2] - az;
  const len2 = dx * dx + dy * dy + dz * dz;
  if (len2 === 0) return [];
  const steps = Math.ceil(Math.sqrt(len2) / size);
  const visited = new Set();
  const found = [];
  for (let s = 0; s <= steps; s++) {
    const cx = Math.floor((ax + (dx * s) / steps) / size);
    const cy = Math.floor((ay + (dy * s) / steps) / size);
    const cz = Math.floor((az + (dz * s) / steps) / size);
    for (let i = -1; i <= 1; i++)
      for (let j = -1; j <= 1; j++)
        for (let k = -1; k <= 1; k++) {
          const h = cellHash(cx + i, cy + j, cz + k);
          if (visited.has(h)) continue;
          visited.add(h);
          const list = grid.get(h);
          if (!list) continue;
          for (const v of list) {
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
        }
  }
  found.sort((p, q) => p[0] - q[0]);
  const out = [];
  for (const [, v] of found) if (out[out.length - 1] !== v) out.push(v);
  return out;
}
