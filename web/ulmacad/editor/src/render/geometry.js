// Geometry shared by painting, bounds and picking: the circle through three points and the
// sweep of an arc that starts at the first point and passes through the second.

const TAU = Math.PI * 2;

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
