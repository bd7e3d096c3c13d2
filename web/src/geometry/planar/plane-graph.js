// The planar arrangement under face splitting: segments on one plane are cut at every crossing,
// touching point and overlap, welded into a graph, and walked into counter-clockwise rings. The
// crossing decisions use exact orientation tests (robust-predicates); near-touches within the
// tolerance are snapped so that the same drawing always gives the same graph.
import { orient2d } from "robust-predicates";
import { signedArea } from "../../model/profile.js";

/** Signed area of a ring (positive counter-clockwise): the model's shoelace sum. */
export const ringArea = signedArea;

/** The tolerance of every plan comparison (m). */
export const T = 1e-7;
const MERGE_PARAM = 1e-9;

/** Positive when c lies to the left of a → b (counter-clockwise), exactly. */
export function orient(a, b, c) {
  // robust-predicates returns the determinant with the opposite sign.
  return -orient2d(a[0], a[1], b[0], b[1], c[0], c[1]);
}

/** Distance from p to the segment a-b and the parameter of its nearest point. */
function toSegment(p, a, b) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const l2 = dx * dx + dy * dy;
  let t = l2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2 : 0;
  const raw = t;
  t = Math.max(0, Math.min(1, t));
  const x = a[0] + t * dx;
  const y = a[1] + t * dy;
  return { distance: Math.hypot(p[0] - x, p[1] - y), t, raw };
}

/**
 * Split parameters of every segment against every other: crossings (exact test), end points
 * touching another segment within T, and the ends of collinear overlaps.
 * @param {number[][][]} segments [[x0, y0], [x1, y1]] each, longer than T
 * @returns {number[][]} for each segment its parameters in [0, 1] (0 and 1 included)
 */
export function splitParameters(segments) {
  const n = segments.length;
  const params = segments.map(() => [0, 1]);
  const boxes = segments.map(([a, b]) => [
    Math.min(a[0], b[0]) - T,
    Math.min(a[1], b[1]) - T,
    Math.max(a[0], b[0]) + T,
    Math.max(a[1], b[1]) + T,
  ]);
  /** Records the parameter of point (px, py) on segment s when it lies on it within T. */
  const touch = (px, py, s) => {
    const [a, b] = segments[s];
    const dx = b[0] - a[0];
    const dy = b[1] - a[1];
    const l2 = dx * dx + dy * dy;
    const raw = ((px - a[0]) * dx + (py - a[1]) * dy) / l2;
    if (raw < -T || raw > 1 + T) return;
    const t = raw < 0 ? 0 : raw > 1 ? 1 : raw;
    if (Math.hypot(px - a[0] - t * dx, py - a[1] - t * dy) <= T) params[s].push(t);
  };
  for (let i = 0; i < n; i++) {
    const [p1, p2] = segments[i];
    const bi = boxes[i];
    const li = Math.hypot(p2[0] - p1[0], p2[1] - p1[1]);
    for (let j = i + 1; j < n; j++) {
      const bj = boxes[j];
      if (bi[0] > bj[2] || bj[0] > bi[2] || bi[1] > bj[3] || bj[1] > bi[3]) continue;
      const [q1, q2] = segments[j];
      // End points touching the other segment (T-junctions, shared corners, collinear overlaps).
      touch(q1[0], q1[1], i);
      touch(q2[0], q2[1], i);
      touch(p1[0], p1[1], j);
      touch(p2[0], p2[1], j);
      const c1 = (p2[0] - p1[0]) * (q1[1] - p1[1]) - (p2[1] - p1[1]) * (q1[0] - p1[0]);
      const c2 = (p2[0] - p1[0]) * (q2[1] - p1[1]) - (p2[1] - p1[1]) * (q2[0] - p1[0]);
      if (Math.abs(c1) <= T * li && Math.abs(c2) <= T * li) continue; // collinear: the touches say it all
      // A proper crossing: each segment's ends strictly on both sides of the other, exactly.
      const o1 = Math.sign(orient(p1, p2, q1));
      const o2 = Math.sign(orient(p1, p2, q2));
      if (o1 * o2 >= 0) continue;
      const o3 = Math.sign(orient(q1, q2, p1));
      const o4 = Math.sign(orient(q1, q2, p2));
      if (o3 * o4 >= 0) continue;
      const rx = p2[0] - p1[0];
      const ry = p2[1] - p1[1];
      const sx = q2[0] - q1[0];
      const sy = q2[1] - q1[1];
      const den = rx * sy - ry * sx;
      const t = ((q1[0] - p1[0]) * sy - (q1[1] - p1[1]) * sx) / den;
      const u = ((q1[0] - p1[0]) * ry - (q1[1] - p1[1]) * rx) / den;
      params[i].push(Math.min(1, Math.max(0, t)));
      params[j].push(Math.min(1, Math.max(0, u)));
    }
  }
  return params.map((list) => {
    list.sort((a, b) => a - b);
    const kept = [];
    for (const t of list) if (!kept.length || t - kept[kept.length - 1] > MERGE_PARAM) kept.push(t);
    return kept;
  });
}

/**
 * The welded graph of the segments cut at their parameters.
 * @returns {{points: number[][], neighbours: number[][]}} neighbours sorted by angle around each point
 */
export function buildGraph(segments, params) {
  const points = [];
  const cells = new Map();
  const cellKey = (x, y) => x + "," + y;
  /** The index of a point, welded to an existing one within T. */
  const weld = (p) => {
    const cx = Math.round(p[0] / T);
    const cy = Math.round(p[1] / T);
    for (let dx = -1; dx <= 1; dx++) {
      for (let dy = -1; dy <= 1; dy++) {
        const list = cells.get(cellKey(cx + dx, cy + dy));
        if (!list) continue;
        for (const i of list) if (Math.hypot(points[i][0] - p[0], points[i][1] - p[1]) <= T) return i;
      }
    }
    points.push(p);
    const key = cellKey(cx, cy);
    const list = cells.get(key);
    if (list) list.push(points.length - 1);
    else cells.set(key, [points.length - 1]);
    return points.length - 1;
  };
  const edges = new Set();
  const adjacency = new Map();
  const link = (a, b) => {
    if (a === b) return;
    const key = a < b ? a + ":" + b : b + ":" + a;
    if (edges.has(key)) return;
    edges.add(key);
    if (!adjacency.has(a)) adjacency.set(a, []);
    if (!adjacency.has(b)) adjacency.set(b, []);
    adjacency.get(a).push(b);
    adjacency.get(b).push(a);
  };
  segments.forEach(([a, b], s) => {
    let previous = null;
    for (const t of params[s]) {
      const p = t === 0 ? a : t === 1 ? b : [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t];
      const i = weld(p);
      if (previous !== null) link(previous, i);
      previous = i;
    }
  });
  const neighbours = points.map((p, i) => {
    const list = adjacency.get(i) || [];
    return list
      .map((j) => ({ j, angle: Math.atan2(points[j][1] - p[1], points[j][0] - p[0]) }))
      .sort((a, b) => a.angle - b.angle)
      .map((x) => x.j);
  });
  return { points, neighbours };
}

function removeSpikes(ring, points) {
  let list = ring.slice();
  let changed = true;
  while (changed && list.length >= 3) {
    changed = false;
    for (let i = 0; i < list.length; i++) {
      const prev = points[list[(i - 1 + list.length) % list.length]];
      const next = points[list[(i + 1) % list.length]];
      if (Math.hypot(prev[0] - next[0], prev[1] - next[1]) <= T) {
        // The ring runs out to this point and straight back: drop the tip and the repeated point.
        const drop = new Set([i, (i + 1) % list.length]);
        list = list.filter((_, k) => !drop.has(k));
        changed = true;
        break;
      }
    }
  }
  return list;
}

/**
 * The counter-clockwise rings of the graph's bounded faces (the outer boundaries, of negative
 * area, and the dangling spikes are dropped).
 * @returns {number[][][]} rings of plan points
 */
export function traceRings({ points, neighbours }) {
  const used = new Set();
  const rings = [];
  const n = points.length;
  for (let u = 0; u < points.length; u++) {
    for (const v of neighbours[u]) {
      if (used.has(u * n + v)) continue;
      const ring = [];
      let a = u;
      let b = v;
      for (let guard = 0; ; guard++) {
        if (guard > 4 * points.length + 8) throw new Error("Grafo de intersección inválido.");
        used.add(a * n + b);
        ring.push(a);
        const around = neighbours[b];
        const at = around.indexOf(a);
        if (at < 0) throw new Error("Grafo de intersección inválido.");
        const c = around[(at - 1 + around.length) % around.length];
        a = b;
        b = c;
        if (a === u && b === v) break;
      }
      const cleaned = removeSpikes(ring, points);
      if (cleaned.length < 3) continue;
      const plan = cleaned.map((i) => points[i]);
      if (!(ringArea(plan) > T)) continue;
      rings.push(plan);
    }
  }
  return rings;
}

/** Strictly inside a ring (not within 1e-12 of its border). */
export function insideRing(p, ring) {
  let inside = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const a = ring[i];
    const b = ring[j];
    if (toSegment(p, a, b).distance <= 1e-12) return false;
    if (a[1] > p[1] !== b[1] > p[1] && p[0] < ((b[0] - a[0]) * (p[1] - a[1])) / (b[1] - a[1]) + a[0]) inside = !inside;
  }
  return inside;
}

/** A point strictly inside a counter-clockwise ring, near one of its edges; null when none is found. */
export function samplePoint(ring) {
  let largest = 1;
  for (const p of ring) largest = Math.max(largest, Math.abs(p[0]), Math.abs(p[1]));
  for (let i = 0; i < ring.length; i++) {
    const a = ring[i];
    const b = ring[(i + 1) % ring.length];
    const length = Math.hypot(b[0] - a[0], b[1] - a[1]);
    if (!(length > 0)) continue;
    // The inside of a counter-clockwise ring is on the left of each edge.
    const nx = -(b[1] - a[1]) / length;
    const ny = (b[0] - a[0]) / length;
    const mx = (a[0] + b[0]) / 2;
    const my = (a[1] + b[1]) / 2;
    for (const p of [1e-7, 1e-6, 1e-5, 1e-4]) {
      const d = Math.max(2 * T, Math.min(0.05 * length, largest * p));
      const q = [mx + nx * d, my + ny * d];
      if (insideRing(q, ring)) return q;
    }
  }
  return null;
}
