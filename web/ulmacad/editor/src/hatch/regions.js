// Region detection of the hatch tool: the closed region around a point is found from the drawn
// edges, never invented. The boundary segments near the point are intersected (exact orientation
// tests decide whether two segments cross), split into a planar graph whose vertices are merged
// within the tolerance, edges that bound no face (dangling lines and bridges) are dropped, the
// faces are traced, and the smallest face containing the point becomes the outer loop, with every
// face inside it as an island. Loops fill by the even-odd rule.
import { orient2d } from "robust-predicates";
import { entitySegments } from "../core/entity-kinds.js";
import { isPoint } from "../core/entity-records.js";

export const MAX_HATCH_SEGMENTS = 30000;
export const NO_REGION = "No se encontró un contorno cerrado. Revisa uniones, huecos y capas visibles.";
export const TOO_MANY_EDGES =
  "El área contiene demasiados bordes para calcular el contorno. Prueba con un área más pequeña.";
export const REGION_FAILED = "No se pudo calcular el contorno. Revisa las uniones y vuelve a intentarlo.";

const BOUNDARY_KINDS = new Set(["line", "poly", "polygon", "rect", "circle", "ellipse", "arc", "hatch"]);

/** True when the entity bounds regions: a patterned or imported non-solid fill does not. */
export function isBoundary(e) {
  if (!e || !BOUNDARY_KINDS.has(e.type)) return false;
  const pattern = typeof e.hatchPattern === "string" ? e.hatchPattern.toUpperCase() : "";
  const solid = e.solidFill === true || pattern === "SOLID";
  if (e.type === "hatch") return solid;
  if (pattern && !solid) return false;
  if (e.importedHatch && !solid) return false;
  return true;
}

/** Boundary segments of the entities, longer than the tolerance, meeting the box when given. */
export function boundarySegments(entities, tolerance, box) {
  const out = [];
  for (const e of entities) {
    if (!isBoundary(e)) continue;
    for (const [p, q] of entitySegments(e)) {
      if (!isPoint(p) || !isPoint(q)) continue;
      if (Math.hypot(q.x - p.x, q.y - p.y) <= tolerance) continue;
      if (
        box &&
        (Math.max(p.x, q.x) < box.x0 - tolerance ||
          Math.min(p.x, q.x) > box.x1 + tolerance ||
          Math.max(p.y, q.y) < box.y0 - tolerance ||
          Math.min(p.y, q.y) > box.y1 + tolerance)
      )
        continue;
      out.push([p, q]);
    }
  }
  return out;
}

const sign = (v) => (v > 0 ? 1 : v < 0 ? -1 : 0);
const orient = (a, b, c) => sign(orient2d(a.x, a.y, b.x, b.y, c.x, c.y));

/** Split parameters of every segment where it meets the others (sorted per segment). */
function splitParameters(segs, tolerance) {
  const n = segs.length;
  const params = segs.map(() => [0, 1]);
  const order = segs.map((_, i) => i);
  const minX = segs.map(([p, q]) => Math.min(p.x, q.x));
  const maxX = segs.map(([p, q]) => Math.max(p.x, q.x));
  const minY = segs.map(([p, q]) => Math.min(p.y, q.y));
  const maxY = segs.map(([p, q]) => Math.max(p.y, q.y));
  order.sort((i, j) => minX[i] - minX[j]);
  for (let oi = 0; oi < n; oi++) {
    const i = order[oi];
    const [a, b] = segs[i];
    const rx = b.x - a.x;
    const ry = b.y - a.y;
    const li = Math.hypot(rx, ry);
    for (let oj = oi + 1; oj < n; oj++) {
      const j = order[oj];
      if (minX[j] > maxX[i] + tolerance) break;
      if (minY[j] > maxY[i] + tolerance || maxY[j] < minY[i] - tolerance) continue;
      const [c, d] = segs[j];
      const sx = d.x - c.x;
      const sy = d.y - c.y;
      const cross = rx * sy - ry * sx;
      if (Math.abs(cross) < 1e-14) {
        // parallel: when collinear, each records the other's ends that fall strictly inside it
        const lj = Math.hypot(sx, sy);
        const off = Math.abs((c.x - a.x) * ry - (c.y - a.y) * rx) / li;
        if (off > tolerance * li) continue;
        for (const p of [c, d]) {
          const t = ((p.x - a.x) * rx + (p.y - a.y) * ry) / (li * li);
          if (t > 0 && t < 1) params[i].push(t);
        }
        for (const p of [a, b]) {
          const t = ((p.x - c.x) * sx + (p.y - c.y) * sy) / (lj * lj);
          if (t > 0 && t < 1) params[j].push(t);
        }
        continue;
      }
      // exact test first: segments clearly apart are never split by rounding noise
      const o1 = orient(a, b, c);
      const o2 = orient(a, b, d);
      const o3 = orient(c, d, a);
      const o4 = orient(c, d, b);
      if ((o1 === o2 && o1 !== 0) || (o3 === o4 && o3 !== 0)) {
        // apart, unless an end lies within the tolerance of the other segment (a near join)
        if (!nearJoin(segs[i], segs[j], tolerance)) continue;
      }
      const qx = c.x - a.x;
      const qy = c.y - a.y;
      const t = (qx * sy - qy * sx) / cross;
      const u = (qx * ry - qy * rx) / cross;
      if (t < -1e-9 || t > 1 + 1e-9 || u < -1e-9 || u > 1 + 1e-9) continue;
      params[i].push(Math.min(1, Math.max(0, t)));
      params[j].push(Math.min(1, Math.max(0, u)));
    }
  }
  for (const list of params) list.sort((x, y) => x - y);
  return params;
}

function distanceToSegment(p, a, b) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  let t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = Math.max(0, Math.min(1, t));
  return Math.hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

function nearJoin([a, b], [c, d], tol) {
  return (
    distanceToSegment(a, c, d) <= tol ||
    distanceToSegment(b, c, d) <= tol ||
    distanceToSegment(c, a, b) <= tol ||
    distanceToSegment(d, a, b) <= tol
  );
}

// Edge and directed-edge keys: two vertex numbers in one safe integer.
const PAIR = 2 ** 26;
const pairKey = (u, v) => u * PAIR + v;

/**
 * The planar graph: piece ends merged into vertices when within the tolerance (a sweep over the
 * ends sorted by x), and undirected edges stored once.
 */
function buildGraph(segs, params, tolerance) {
  // the ends of every piece, in the order of the segments and their parameters
  const xs = [];
  const ys = [];
  const runs = []; // per segment: [first end, count]
  segs.forEach(([a, b], i) => {
    const first = xs.length;
    let prevT = null;
    for (const t of params[i]) {
      if (prevT !== null && t - prevT < 1e-10) continue;
      xs.push(t === 0 ? a.x : t === 1 ? b.x : a.x + (b.x - a.x) * t);
      ys.push(t === 0 ? a.y : t === 1 ? b.y : a.y + (b.y - a.y) * t);
      prevT = t;
    }
    runs.push(first, xs.length - first);
  });
  const n = xs.length;
  const order = new Int32Array(n);
  for (let k = 0; k < n; k++) order[k] = k;
  order.sort((p, q) => xs[p] - xs[q]);
  const vertexOf = new Int32Array(n).fill(-1);
  const vertices = [];
  for (let k = 0; k < n; k++) {
    const p = order[k];
    // the first earlier end within the tolerance gives its vertex
    for (let j = k - 1; j >= 0; j--) {
      const q = order[j];
      if (xs[p] - xs[q] > tolerance) break;
      if (Math.abs(ys[p] - ys[q]) <= tolerance && Math.hypot(xs[p] - xs[q], ys[p] - ys[q]) <= tolerance) {
        vertexOf[p] = vertexOf[q];
        break;
      }
    }
    if (vertexOf[p] < 0) {
      vertexOf[p] = vertices.length;
      vertices.push({ x: xs[p], y: ys[p] });
    }
  }
  const adjacency = vertices.map(() => []);
  let edgeCount = 0;
  for (let r = 0; r < runs.length; r += 2) {
    const first = runs[r];
    const count = runs[r + 1];
    for (let k = first + 1; k < first + count; k++) {
      const u = vertexOf[k - 1];
      const v = vertexOf[k];
      // pieces whose ends merge are dropped; an edge seen before is not stored again
      if (u === v || adjacency[u].includes(v)) continue;
      adjacency[u].push(v);
      adjacency[v].push(u);
      edgeCount++;
    }
  }
  return { vertices, adjacency, edgeCount };
}

/** Removes the bridges (dangling lines included): they bound no face on either side. */
function dropBridges(adjacency) {
  const n = adjacency.length;
  const disc = new Array(n).fill(-1);
  const low = new Array(n).fill(0);
  const bridges = new Set();
  let time = 0;
  for (let root = 0; root < n; root++) {
    if (disc[root] >= 0) continue;
    // iterative depth-first search: [vertex, parent, next neighbour index, parent edge skipped]
    const stack = [[root, -1, 0, false]];
    disc[root] = low[root] = time++;
    while (stack.length) {
      const top = stack[stack.length - 1];
      const [v, parent] = top;
      if (top[2] < adjacency[v].length) {
        const w = adjacency[v][top[2]++];
        if (w === parent && !top[3]) {
          top[3] = true; // one edge back to the parent is the tree edge itself
          continue;
        }
        if (disc[w] < 0) {
          disc[w] = low[w] = time++;
          stack.push([w, v, 0, false]);
        } else low[v] = Math.min(low[v], disc[w]);
      } else {
        stack.pop();
        if (parent >= 0) {
          low[parent] = Math.min(low[parent], low[v]);
          if (low[v] > disc[parent]) bridges.add(parent < v ? pairKey(parent, v) : pairKey(v, parent));
        }
      }
    }
  }
  if (!bridges.size) return adjacency;
  return adjacency.map((list, v) => list.filter((w) => !bridges.has(v < w ? pairKey(v, w) : pairKey(w, v))));
}

function signedArea(ring) {
  let s = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) s += (ring[j].x + ring[i].x) * (ring[j].y - ring[i].y);
  return -s / 2;
}

/** Bounded faces of the graph, counter-clockwise, as rings of points. */
function traceFaces(vertices, adjacency, tolerance) {
  // each vertex's neighbours in counter-clockwise order of direction
  const order = adjacency.map((list, v) => {
    const p = vertices[v];
    return list
      .map((w) => ({ w, angle: Math.atan2(vertices[w].y - p.y, vertices[w].x - p.x) }))
      .sort((a, b) => a.angle - b.angle)
      .map((n) => n.w);
  });
  const used = new Set();
  let edgeTotal = 0;
  for (const list of order) edgeTotal += list.length;
  const limit = edgeTotal + 1;
  const faces = [];
  for (let u0 = 0; u0 < order.length; u0++) {
    for (const v0 of order[u0]) {
      const start = pairKey(u0, v0);
      if (used.has(start)) continue;
      const ring = [u0];
      used.add(start);
      let u = u0;
      let v = v0;
      let closed = false;
      for (let step = 0; step < limit; step++) {
        const list = order[v];
        if (!list.length) break;
        const k = list.indexOf(u);
        const w = list[(k - 1 + list.length) % list.length];
        if (v === u0 && w === v0) {
          closed = true;
          break;
        }
        const key = pairKey(v, w);
        if (used.has(key)) break;
        used.add(key);
        ring.push(v);
        u = v;
        v = w;
      }
      if (!closed || ring.length < 3) continue;
      const pts = ring.map((i) => vertices[i]);
      const area = signedArea(pts);
      if (area > tolerance * tolerance) faces.push({ pts, area });
    }
  }
  return faces;
}

/** Even-odd test of p against one ring. */
export function insideRing(p, ring) {
  let inside = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const a = ring[i];
    const b = ring[j];
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

function clearOfEdges(p, ring, tolerance) {
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    if (distanceToSegment(p, ring[j], ring[i]) <= tolerance) return false;
  }
  return true;
}

/**
 * Faces of the boundary segments around `point`: the smallest face containing it, then the faces
 * inside it. Throws NO_REGION or TOO_MANY_EDGES.
 * @param {Array} segments  boundary segments [[p, q], …]
 * @returns {{loops: Array<Array<{x,y}>>, area: number}}
 */
export function findHatchFaces(segments, point, tolerance = 1e-7) {
  if (segments.length > MAX_HATCH_SEGMENTS) throw new Error(TOO_MANY_EDGES);
  const params = splitParameters(segments, tolerance);
  const graph = buildGraph(segments, params, tolerance);
  const adjacency = dropBridges(graph.adjacency);
  const faces = traceFaces(graph.vertices, adjacency, tolerance);
  const containing = faces.filter((f) => insideRing(point, f.pts)).sort((a, b) => a.area - b.area);
  if (!containing.length) throw new Error(NO_REGION);
  const outer = containing[0];
  const islands = faces.filter(
    (f) =>
      f !== outer &&
      f.area < outer.area &&
      f.pts.every((p) => insideRing(p, outer.pts) && clearOfEdges(p, outer.pts, tolerance)),
  );
  const copy = (ring) => ring.map((p) => ({ x: p.x, y: p.y }));
  return { loops: [copy(outer.pts), ...islands.map((f) => copy(f.pts))], area: outer.area };
}

/**
 * The region around `point` from the visible entities: searched first in a small square that
 * doubles until a face is found, then again over the found face's box so that islands anywhere
 * in it count, else once over everything.
 * @param {object[]} entities  the visible model-space entities
 * @param {{x,y}} point
 * @param {{pixelsPerUnit: number, diagonalPx: number}} view
 */
export function detectHatchRegion(entities, point, { pixelsPerUnit, diagonalPx }) {
  const tol = 1e-7;
  const maximum = Math.max(32, 4 * diagonalPx) / pixelsPerUnit;
  let r = 32 / pixelsPerUnit;
  let found = null;
  try {
    let square = null;
    for (let attempt = 0; attempt < 18 && r <= 2 * maximum; attempt++, r *= 2) {
      square = { x0: point.x - r, y0: point.y - r, x1: point.x + r, y1: point.y + r };
      try {
        found = findHatchFaces(boundarySegments(entities, tol, square), point, tol);
        break;
      } catch (err) {
        if (err.message !== NO_REGION) throw err;
      }
    }
    if (found) {
      const outer = found.loops[0];
      const box = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
      for (const p of outer) {
        box.x0 = Math.min(box.x0, p.x - tol);
        box.y0 = Math.min(box.y0, p.y - tol);
        box.x1 = Math.max(box.x1, p.x + tol);
        box.y1 = Math.max(box.y1, p.y + tol);
      }
      // a square that held the whole face already saw every edge inside it: the result stands
      if (box.x0 >= square.x0 && box.y0 >= square.y0 && box.x1 <= square.x1 && box.y1 <= square.y1) return found;
      return findHatchFaces(boundarySegments(entities, tol, box), point, tol);
    }
    return findHatchFaces(boundarySegments(entities, tol, null), point, tol);
  } catch (err) {
    if (err.message === NO_REGION || err.message === TOO_MANY_EDGES) throw err;
    throw new Error(REGION_FAILED, { cause: err });
  }
}
