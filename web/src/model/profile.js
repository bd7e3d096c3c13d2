// Outlines of `profile` objects and their holes: simple polygons stored counter-clockwise.

const MAX_COORDINATE = 100000;
/** Points closer than this (m) are one point. */
const SAME_POINT = 1e-7;
const MIN_AREA = 1e-8;
/** Orientation products below −this count as a proper crossing; touching edges are allowed. */
const CROSS_EPSILON = 1e-12;

function toPoint(p) {
  if (Array.isArray(p)) return [Number(p[0]), Number(p[1])];
  if (p && typeof p === "object") return [Number(p.x), Number(p.y)];
  return [NaN, NaN];
}

/** Signed shoelace area; positive for counter-clockwise outlines. */
export function signedArea(points) {
  let sum = 0;
  for (let i = 0, n = points.length; i < n; i++) {
    const [x0, y0] = points[i];
    const [x1, y1] = points[(i + 1) % n];
    sum += x0 * y1 - x1 * y0;
  }
  return sum / 2;
}

function orient(a, b, c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

function properlyCross(a, b, c, d) {
  return orient(a, b, c) * orient(a, b, d) < -CROSS_EPSILON && orient(c, d, a) * orient(c, d, b) < -CROSS_EPSILON;
}

/** True when two non-adjacent edges cross. Edges are swept in X so large outlines stay fast. */
function hasCrossing(points) {
  const n = points.length;
  const edges = [];
  for (let i = 0; i < n; i++) {
    const a = points[i];
    const b = points[(i + 1) % n];
    edges.push({ i, a, b, minX: Math.min(a[0], b[0]), maxX: Math.max(a[0], b[0]) });
  }
  edges.sort((e, f) => e.minX - f.minX);
  for (let k = 0; k < n; k++) {
    const e = edges[k];
    for (let m = k + 1; m < n && edges[m].minX <= e.maxX; m++) {
      const f = edges[m];
      const gap = Math.abs(e.i - f.i);
      if (gap <= 1 || gap === n - 1) continue;
      if (properlyCross(e.a, e.b, f.a, f.b)) return true;
    }
  }
  return false;
}

/**
 * The normalised outline: numbers only, the closing repeat and coincident points dropped,
 * refused when degenerate or self-crossing, and turned counter-clockwise.
 * @param {unknown} points list of [x, y] (or {x, y})
 * @returns {number[][]}
 */
export function normaliseProfile(points) {
  if (!Array.isArray(points)) throw new Error("Coordenadas inválidas.");
  const pts = points.map(toPoint);
  for (const [x, y] of pts) {
    if (!Number.isFinite(x) || !Number.isFinite(y) || Math.abs(x) > MAX_COORDINATE || Math.abs(y) > MAX_COORDINATE) {
      throw new Error("Coordenadas inválidas.");
    }
  }
  const near = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1]) <= SAME_POINT;
  if (pts.length > 1 && near(pts[pts.length - 1], pts[0])) pts.pop();
  for (let i = pts.length - 1; i >= 0 && pts.length > 1; i--) {
    if (i < pts.length && near(pts[i], pts[(i + 1) % pts.length])) pts.splice(i, 1);
  }
  if (pts.length < 3 || Math.abs(signedArea(pts)) < MIN_AREA) {
    throw new Error("El perfil necesita al menos tres puntos y un área mayor que cero.");
  }
  if (hasCrossing(pts)) throw new Error("El perfil se cruza. Dibuja un contorno simple.");
  if (signedArea(pts) < 0) pts.reverse();
  return pts;
}
