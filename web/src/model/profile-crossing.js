// Does a closed outline cross itself? A sweep over the edges' end points (Shamos–Hoey): edges are
// kept in the order in which the sweep line meets them, and only edges that become neighbours in
// that order are tested, so an outline of n points costs O(n log n) instead of testing all pairs.
//
// Sides are decided with exact orientation signs, so the order of the edges is the same whatever
// rounding the coordinates carry. Edges may touch (a vertex resting on another edge, a shared
// corner, a collinear overlap): only a proper crossing counts.
import { orient2d } from "robust-predicates";

/** Orientation products above −this are touching, not crossing (the profile rule's tolerance). */
export const CROSS_EPSILON = 1e-12;

/** Twice the signed area of a, b, c: positive when c lies left of a→b. The sign is exact. */
function orient(a, b, c) {
  // robust-predicates counts clockwise as positive.
  return -orient2d(a[0], a[1], b[0], b[1], c[0], c[1]);
}

/** True when the two edges cross at a point inside both (touching is not crossing). */
export function properlyCross(a, b, c, d) {
  return orient(a, b, c) * orient(a, b, d) < -CROSS_EPSILON && orient(c, d, a) * orient(c, d, b) < -CROSS_EPSILON;
}

/** Sweep order of points: by x, then by y (a vertical edge runs from its lower end). */
function before(p, q) {
  return p[0] < q[0] || (p[0] === q[0] && p[1] < q[1]);
}

// ---- the sweep status: a treap with parent links, ordered by the side test at insertion -------

class Node {
  constructor(edge) {
    this.edge = edge;
    this.priority = Math.random();
    this.left = null;
    this.right = null;
    this.parent = null;
  }
}

class Status {
  constructor() {
    this.root = null;
  }

  rotateUp(node) {
    const parent = node.parent;
    const grand = parent.parent;
    if (parent.left === node) {
      parent.left = node.right;
      if (node.right) node.right.parent = parent;
      node.right = parent;
    } else {
      parent.right = node.left;
      if (node.left) node.left.parent = parent;
      node.left = parent;
    }
    parent.parent = node;
    node.parent = grand;
    if (!grand) this.root = node;
    else if (grand.left === parent) grand.left = node;
    else grand.right = node;
  }

  /** Inserts `edge`; `below(edge, other)` says whether it goes under an edge already present. */
  insert(edge, below) {
    const node = new Node(edge);
    if (!this.root) {
      this.root = node;
      return node;
    }
    let at = this.root;
    for (;;) {
      const side = below(edge, at.edge) ? "left" : "right";
      if (!at[side]) {
        at[side] = node;
        node.parent = at;
        break;
      }
      at = at[side];
    }
    while (node.parent && node.parent.priority > node.priority) this.rotateUp(node);
    return node;
  }

  remove(node) {
    // Turn the node down until it is a leaf, keeping the heap order of the priorities.
    while (node.left || node.right) {
      const child = !node.left
        ? node.right
        : !node.right
          ? node.left
          : node.left.priority < node.right.priority
            ? node.left
            : node.right;
      this.rotateUp(child);
    }
    const parent = node.parent;
    if (!parent) this.root = null;
    else if (parent.left === node) parent.left = null;
    else parent.right = null;
    node.parent = null;
  }

  previous(node) {
    if (node.left) {
      let at = node.left;
      while (at.right) at = at.right;
      return at;
    }
    let at = node;
    while (at.parent && at.parent.left === at) at = at.parent;
    return at.parent;
  }

  next(node) {
    if (node.right) {
      let at = node.right;
      while (at.left) at = at.left;
      return at;
    }
    let at = node;
    while (at.parent && at.parent.right === at) at = at.parent;
    return at.parent;
  }
}

/**
 * Whether `edge` starts below `other` where the sweep meets it: the side of its first point, or,
 * when that point lies on `other`, the side of its second point; collinear edges by number.
 */
function startsBelow(edge, other) {
  const side = orient(other.from, other.to, edge.from);
  if (side !== 0) return side < 0;
  const turn = orient(other.from, other.to, edge.to);
  if (turn !== 0) return turn < 0;
  return edge.index < other.index;
}

/**
 * True when two of the segments cross properly.
 * @param {number[][][]} segments pairs of distinct [x, y] points
 */
export function anyProperCrossing(segments) {
  const n = segments.length;
  const events = new Array(2 * n);
  for (let i = 0; i < n; i++) {
    const [a, b] = segments[i];
    const [from, to] = before(a, b) ? [a, b] : [b, a];
    const edge = { index: i, from, to, node: null };
    events[2 * i] = { point: from, edge, start: true };
    events[2 * i + 1] = { point: to, edge, start: false };
  }
  // At one point, edges that end there leave before new ones enter: an edge ending on the crossing
  // of two others must not keep them apart.
  events.sort((e, f) => {
    if (e.point[0] !== f.point[0]) return e.point[0] - f.point[0];
    if (e.point[1] !== f.point[1]) return e.point[1] - f.point[1];
    return Number(e.start) - Number(f.start);
  });
  const status = new Status();
  const cross = (p, q) => p !== null && q !== null && properlyCross(p.edge.from, p.edge.to, q.edge.from, q.edge.to);
  for (const { edge, start } of events) {
    if (start) {
      const node = status.insert(edge, startsBelow);
      edge.node = node;
      if (cross(node, status.previous(node)) || cross(node, status.next(node))) return true;
    } else {
      const node = edge.node;
      const below = status.previous(node);
      const above = status.next(node);
      status.remove(node);
      if (cross(below, above)) return true;
    }
  }
  return false;
}

/**
 * True when two edges of the closed outline `points` cross properly (edges that meet at their
 * shared corner never do).
 * @param {number[][]} points at least three [x, y] points, none repeating its successor
 */
export function hasCrossing(points) {
  const n = points.length;
  const edges = new Array(n);
  for (let i = 0; i < n; i++) edges[i] = [points[i], points[(i + 1) % n]];
  return anyProperCrossing(edges);
}
