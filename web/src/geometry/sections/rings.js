// From the welded cut segments of one mesh to fill rings: chains through shared end points,
// collinear clean-up, nesting by containment and triangulation of each outer ring with its holes.
// All in the 2D frame of the cut plane. Sides of a point are decided with exact orientation
// predicates, so nesting never depends on rounding.
import { orient2d } from "robust-predicates";
import { ShapeUtils, Vector2 } from "three";

export const EPSILON = 1e-6;

/**
 * Chains through the segments: a chain follows a node only where exactly two segments meet, so a
 * branching or dead end stops it.
 * @param {number} nodeCount
 * @param {Int32Array|number[]} segments node pairs (a0, b0, a1, b1, …)
 * @returns {{nodes: number[], closed: boolean}[]}
 */
export function walkChains(nodeCount, segments) {
  const count = segments.length / 2;
  const degree = new Int32Array(nodeCount);
  for (let i = 0; i < segments.length; i++) degree[segments[i]] += 1;
  const start = new Int32Array(nodeCount + 1);
  for (let n = 0; n < nodeCount; n++) start[n + 1] = start[n] + degree[n];
  const fill = start.slice(0, nodeCount);
  const bySeg = new Int32Array(segments.length);
  for (let s = 0; s < count; s++) {
    bySeg[fill[segments[2 * s]]++] = s;
    bySeg[fill[segments[2 * s + 1]]++] = s;
  }
  const used = new Uint8Array(count);
  const other = (s, n) => (segments[2 * s] === n ? segments[2 * s + 1] : segments[2 * s]);
  /** The one unwalked segment at `n` when `n` joins exactly two segments, else -1. */
  const onward = (n) => {
    if (degree[n] !== 2) return -1;
    const a = bySeg[start[n]];
    const b = bySeg[start[n] + 1];
    if (!used[a] && used[b]) return a;
    if (used[a] && !used[b]) return b;
    return -1;
  };

  const chains = [];
  for (let first = 0; first < count; first++) {
    if (used[first]) continue;
    const origin = segments[2 * first];
    const nodes = [origin];
    used[first] = true;
    let at = other(first, origin);
    let closed = false;
    for (;;) {
      if (at === origin) {
        closed = true;
        break;
      }
      nodes.push(at);
      const next = onward(at);
      if (next < 0) break;
      used[next] = true;
      at = other(next, at);
    }
    if (!closed) {
      // Extend backwards as well, so one open border gives one chain, not its pieces.
      let back = origin;
      for (;;) {
        const prev = onward(back);
        if (prev < 0) break;
        used[prev] = true;
        back = other(prev, back);
        if (back === nodes[nodes.length - 1]) {
          closed = true;
          break;
        }
        nodes.unshift(back);
      }
    }
    chains.push({ nodes, closed });
  }
  return chains;
}

/** Signed area of a ring of [x, y] points (positive counter-clockwise). */
export function ringArea(ring) {
  let sum = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    sum += (ring[j][0] - ring[i][0]) * (ring[j][1] + ring[i][1]);
  }
  return sum / 2;
}

/** Removes points whose neighbours make them collinear (twice the triangle area at most ε²). */
export function dropCollinear(ring, epsilon = EPSILON) {
  let points = ring.slice();
  let changed = true;
  while (changed && points.length >= 3) {
    changed = false;
    const kept = [];
    for (let i = 0; i < points.length; i++) {
      const a = kept.length ? kept[kept.length - 1] : points[points.length - 1];
      const b = points[i];
      const c = points[(i + 1) % points.length];
      const cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
      if (Math.abs(cross) <= epsilon * epsilon) changed = true;
      else kept.push(b);
    }
    points = kept;
  }
  return points;
}

/**
 * Where `p` lies against `ring` by the even-odd rule: 1 inside, -1 outside, 0 on its border.
 * Exact: the side of every edge is an orientation predicate.
 */
export function pointInRing(p, ring) {
  const [px, py] = p;
  let inside = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const a = ring[j];
    const b = ring[i];
    if (a[1] > py !== b[1] > py) {
      // This library's orient2d is negative when p lies left of a→b with Y pointing up.
      const o = orient2d(a[0], a[1], b[0], b[1], px, py);
      if (o === 0) return 0;
      // p is left of the upward edge (or right of the downward one): the ray to +x crosses it.
      if (b[1] > a[1] ? o < 0 : o > 0) inside = !inside;
    } else if (
      orient2d(a[0], a[1], b[0], b[1], px, py) === 0 &&
      px >= Math.min(a[0], b[0]) &&
      px <= Math.max(a[0], b[0]) &&
      py >= Math.min(a[1], b[1]) &&
      py <= Math.max(a[1], b[1])
    ) {
      return 0;
    }
  }
  return inside ? 1 : -1;
}

/** `child` inside `parent`: decided by its first point not on the parent's border. */
function ringInside(child, parent) {
  for (const p of child) {
    const side = pointInRing(p, parent);
    if (side !== 0) return side > 0;
  }
  return false;
}

/**
 * Nesting depth of each ring (largest first): a ring's parent is the smallest larger ring that
 * contains it. Returns the rings sorted by area with `depth` and `parent` (index in that order).
 * @param {number[][][]} rings
 */
export function nestRings(rings) {
  if (rings.length === 1) return [{ points: rings[0], area: Math.abs(ringArea(rings[0])), depth: 0, parent: -1 }];
  const sorted = rings
    .map((points) => ({ points, area: Math.abs(ringArea(points)), depth: 0, parent: -1 }))
    .sort((a, b) => b.area - a.area);
  for (let i = 0; i < sorted.length; i++) {
    for (let j = i - 1; j >= 0; j--) {
      if (sorted[j].area <= sorted[i].area) continue; // an equal ring cannot hold it
      if (ringInside(sorted[i].points, sorted[j].points)) {
        sorted[i].parent = j;
        sorted[i].depth = sorted[j].depth + 1;
        break;
      }
    }
  }
  return sorted;
}

/**
 * Filled regions of nested rings: every ring of even depth is an outer boundary, its children of
 * odd depth its holes (rings of deeper even depth are islands of their own).
 * @returns {{outer: number[][], holes: number[][][]}[]}
 */
export function fillRegions(nested) {
  const regions = [];
  const byOuter = new Map();
  nested.forEach((ring, i) => {
    if (ring.depth % 2 === 0) {
      const region = { outer: ring.points, holes: [] };
      byOuter.set(i, region);
      regions.push(region);
    }
  });
  nested.forEach((ring) => {
    if (ring.depth % 2 === 1) byOuter.get(ring.parent)?.holes.push(ring.points);
  });
  return regions;
}

/**
 * Triangles of a region (ear clipping with holes): indices into the region's points listed outer
 * first, then each hole in order.
 */
export function triangulateRegion(region) {
  const ring = region.outer;
  if (!region.holes.length && ring.length <= 6 && isConvex(ring)) {
    // Convex without holes (the pieces of most walls and slabs): a fan.
    const out = [];
    for (let i = 1; i + 1 < ring.length; i++) out.push(0, i, i + 1);
    return out;
  }
  const contour = region.outer.map(([x, y]) => new Vector2(x, y));
  const holes = region.holes.map((hole) => hole.map(([x, y]) => new Vector2(x, y)));
  return ShapeUtils.triangulateShape(contour, holes).flat();
}

/** True when every corner of the ring turns the same way (exact orientation tests). */
function isConvex(ring) {
  let sign = 0;
  for (let i = 0; i < ring.length; i++) {
    const a = ring[i];
    const b = ring[(i + 1) % ring.length];
    const c = ring[(i + 2) % ring.length];
    const o = orient2d(a[0], a[1], b[0], b[1], c[0], c[1]);
    if (o === 0) return false;
    if (sign === 0) sign = Math.sign(o);
    else if (Math.sign(o) !== sign) return false;
  }
  return true;
}
