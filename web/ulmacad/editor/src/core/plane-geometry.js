// Plane geometry on points {x, y}: circles through three points, arc sweeps, and the projections
// and intersections that painting, bounds, snapping and picking share. Pure functions, y up.

const TAU = Math.PI * 2;

export const pt = (x, y) => ({ x, y });
export const dist = (p, q) => Math.hypot(p.x - q.x, p.y - q.y);

/** Circle through three points {cx, cy, r}, or null when they are (nearly) collinear. */
export function circleThrough(p1, p2, p3, epsilon = 1e-12) {
  const ax = p1.x, ay = p1.y; // prettier-ignore
  const bx = p2.x - ax, by = p2.y - ay; // prettier-ignore
  const cx = p3.x - ax, cy = p3.y - ay; // prettier-ignore
  const d = 2 * (bx * cy - by * cx);
  const scale = Math.max(bx * bx + by * by, cx * cx + cy * cy, 1e-300);
  if (!Number.isFinite(d) || Math.abs(d) <= epsilon * scale) return null;
  const b2 = bx * bx + by * by;
  const c2 = cx * cx + cy * cy;
  const ux = (cy * b2 - by * c2) / d;
  const uy = (bx * c2 - cx * b2) / d;
  return { cx: ax + ux, cy: ay + uy, r: Math.hypot(ux, uy) };
}

function norm(a) {
  a %= TAU;
  return a < 0 ? a + TAU : a;
}

/**
 * Arc through three points in a y-up frame: centre, radius, start angle and signed sweep
 * (positive counter-clockwise) from p1 via p2 to p3. Null when collinear.
 */
export function arcThrough(p1, p2, p3) {
  const c = circleThrough(p1, p2, p3);
  if (!c) return null;
  const a1 = Math.atan2(p1.y - c.cy, p1.x - c.cx);
  const a2 = Math.atan2(p2.y - c.cy, p2.x - c.cx);
  const a3 = Math.atan2(p3.y - c.cy, p3.x - c.cx);
  const ccw13 = norm(a3 - a1);
  const ccw12 = norm(a2 - a1);
  const sweep = ccw12 <= ccw13 ? ccw13 : ccw13 - TAU;
  return { ...c, start: a1, sweep };
}

/** True when angle `a` lies on the arc (start, sweep). */
export function angleOnArc(a, start, sweep) {
  const d = sweep >= 0 ? norm(a - start) : norm(start - a);
  return d <= Math.abs(sweep) + 1e-12;
}

/** n + 1 points round the axis-aligned ellipse (c, rx, ry), the last equal to the first. */
export function ellipsePoints(c, rx, ry, n) {
  const out = [];
  for (let i = 0; i <= n; i++) out.push(pt(c.x + rx * Math.cos((TAU * i) / n), c.y + ry * Math.sin((TAU * i) / n)));
  return out;
}

/** Closest point of segment p–q to c, with its parameter t in 0..1. */
export function closestOnSegment(c, p, q) {
  const dx = q.x - p.x;
  const dy = q.y - p.y;
  const len2 = dx * dx + dy * dy;
  let t = len2 > 0 ? ((c.x - p.x) * dx + (c.y - p.y) * dy) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return { point: pt(p.x + t * dx, p.y + t * dy), t };
}

/**
 * Intersection of two segments as finite segments (parameters within −1e-8..1+1e-8), or of the
 * infinite lines through them when `infinite` is set. Null for parallel lines (|cross| < 1e-10).
 */
export function segmentIntersection(p1, p2, p3, p4, infinite = false) {
  const rx = p2.x - p1.x;
  const ry = p2.y - p1.y;
  const sx = p4.x - p3.x;
  const sy = p4.y - p3.y;
  const cross = rx * sy - ry * sx;
  if (Math.abs(cross) < 1e-10) return null;
  const qx = p3.x - p1.x;
  const qy = p3.y - p1.y;
  const t = (qx * sy - qy * sx) / cross;
  const u = (qx * ry - qy * rx) / cross;
  if (!infinite && (t < -1e-8 || t > 1 + 1e-8 || u < -1e-8 || u > 1 + 1e-8)) return null;
  return pt(p1.x + t * rx, p1.y + t * ry);
}

/** Intersections of segment p–q with the circle (c, r), as points on the finite segment. */
export function segmentCircle(p, q, c, r) {
  const dx = q.x - p.x;
  const dy = q.y - p.y;
  const fx = p.x - c.x;
  const fy = p.y - c.y;
  const A = dx * dx + dy * dy;
  if (!(A > 0)) return [];
  const B = 2 * (fx * dx + fy * dy);
  const C = fx * fx + fy * fy - r * r;
  let disc = B * B - 4 * A * C;
  if (disc < 0) {
    // A tangent line may miss by rounding: accept a near-zero discriminant as one touching point.
    if (disc < -1e-12 * B * B) return [];
    disc = 0;
  }
  const root = Math.sqrt(disc);
  const out = [];
  for (const t of disc === 0 ? [-B / (2 * A)] : [(-B - root) / (2 * A), (-B + root) / (2 * A)]) {
    if (t >= -1e-8 && t <= 1 + 1e-8) out.push(pt(p.x + t * dx, p.y + t * dy));
  }
  return out;
}

/** Intersections of two circles. */
export function circleCircle(c1, r1, c2, r2) {
  const d = dist(c1, c2);
  if (!(d > 0) || d > r1 + r2 + 1e-12 || d < Math.abs(r1 - r2) - 1e-12) return [];
  const a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
  const h = Math.sqrt(Math.max(0, r1 * r1 - a * a));
  const mx = c1.x + (a * (c2.x - c1.x)) / d;
  const my = c1.y + (a * (c2.y - c1.y)) / d;
  const ox = (h * (c2.y - c1.y)) / d;
  const oy = (h * (c2.x - c1.x)) / d;
  return h === 0 ? [pt(mx, my)] : [pt(mx + ox, my - oy), pt(mx - ox, my + oy)];
}

/** Area centroid by the shoelace formula, or null when the absolute area is at most 1e-12. */
export function polygonCentroid(pts) {
  let area = 0;
  let cx = 0;
  let cy = 0;
  for (let i = 0; i < pts.length; i++) {
    const p = pts[i];
    const q = pts[(i + 1) % pts.length];
    const f = p.x * q.y - q.x * p.y;
    area += f;
    cx += (p.x + q.x) * f;
    cy += (p.y + q.y) * f;
  }
  area /= 2;
  if (!(Math.abs(area) > 1e-12)) return null;
  return pt(cx / (6 * area), cy / (6 * area));
}
