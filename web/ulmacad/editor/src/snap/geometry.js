// Plane geometry of entity records (drawing units): segment decomposition of every kind, bounds,
// and the primitive intersections and projections that the snap search needs. Pure functions;
// entities are never changed. Arc circles, rectangle corners and dimension lines are the
// renderer's own, so snaps land exactly on what is painted.
import { isPoint } from "../core/entities.js";
import { arcThrough, angleOnArc as onSweep } from "../render/geometry.js";
import { dimensionLine, rectCorners as cornersOf } from "../render/paint-basic.js";

export { isPoint };

export const CIRCLE_CHORDS = 72;
export const ELLIPSE_CHORDS = 64;
export const ARC_CHORDS = 48;
const TAU = Math.PI * 2;

export const pt = (x, y) => ({ x, y });
export const dist = (p, q) => Math.hypot(p.x - q.x, p.y - q.y);

/**
 * Circle through the three points of an arc and its signed sweep from the first point via the
 * second to the third (positive counter-clockwise). Null when the points are collinear or coincide.
 */
export function arcCircle(pts) {
  if (!Array.isArray(pts) || pts.length < 3 || !pts.slice(0, 3).every(isPoint)) return null;
  const arc = arcThrough(pts[0], pts[1], pts[2]);
  return arc ? { c: pt(arc.cx, arc.cy), r: arc.r, start: arc.start, sweep: arc.sweep } : null;
}

/** True when the angle lies on the arc's sweep. */
export function angleOnArc(arc, angle) {
  return onSweep(angle, arc.start, arc.sweep);
}

function ringSegments(pts, closed, out) {
  for (let i = 0; i + 1 < pts.length; i++) out.push([pts[i], pts[i + 1]]);
  if (closed && pts.length > 2) out.push([pts[pts.length - 1], pts[0]]);
}

function ellipsePoints(c, rx, ry, n) {
  const out = [];
  for (let i = 0; i <= n; i++) out.push(pt(c.x + rx * Math.cos((TAU * i) / n), c.y + ry * Math.sin((TAU * i) / n)));
  return out;
}

/** Chord points of an arc record: along its circle, or a quadratic curve when its points are collinear. */
export function arcPoints(e) {
  const arc = arcCircle(e.pts);
  const out = [];
  if (arc) {
    for (let i = 0; i <= ARC_CHORDS; i++) {
      const a = arc.start + (arc.sweep * i) / ARC_CHORDS;
      out.push(pt(arc.c.x + arc.r * Math.cos(a), arc.c.y + arc.r * Math.sin(a)));
    }
    return out;
  }
  if (!Array.isArray(e.pts) || e.pts.length < 3 || !e.pts.slice(0, 3).every(isPoint)) return out;
  const [p0, p1, p2] = e.pts;
  // Control point that makes the curve pass through the middle point at t = 0.5.
  const cx = 2 * p1.x - (p0.x + p2.x) / 2;
  const cy = 2 * p1.y - (p0.y + p2.y) / 2;
  for (let i = 0; i <= ARC_CHORDS; i++) {
    const t = i / ARC_CHORDS;
    const u = 1 - t;
    out.push(pt(u * u * p0.x + 2 * t * u * cx + t * t * p2.x, u * u * p0.y + 2 * t * u * cy + t * t * p2.y));
  }
  return out;
}

/** Rectangle corners in order (x1,y1), (x2,y1), (x2,y2), (x1,y2). */
export function rectCorners(e) {
  return cornersOf(e.a, e.b);
}

/**
 * Segment decomposition of an entity: a list of [p, q] pairs. Circles, ellipses and arcs give their
 * chords; texts and points give none. Malformed records give none rather than throwing.
 */
export function entitySegments(e) {
  const out = [];
  if (!e || typeof e !== "object") return out;
  if (Array.isArray(e.hatchLoops) && e.hatchLoops.length) {
    for (const loop of e.hatchLoops) if (Array.isArray(loop) && loop.every(isPoint)) ringSegments(loop, true, out);
    return out;
  }
  switch (e.type) {
    case "line":
    case "leader":
      if (isPoint(e.a) && isPoint(e.b)) out.push([e.a, e.b]);
      break;
    case "rect":
    case "hatch":
      if (isPoint(e.a) && isPoint(e.b)) ringSegments(rectCorners(e), true, out);
      break;
    case "circle":
      if (isPoint(e.a) && isPoint(e.b))
        ringSegments(ellipsePoints(e.a, dist(e.a, e.b), dist(e.a, e.b), CIRCLE_CHORDS), false, out);
      break;
    case "ellipse":
      if (isPoint(e.a) && isPoint(e.b)) {
        ringSegments(ellipsePoints(e.a, Math.abs(e.b.x - e.a.x), Math.abs(e.b.y - e.a.y), ELLIPSE_CHORDS), false, out);
      }
      break;
    case "arc":
      ringSegments(arcPoints(e), false, out);
      break;
    case "dim":
    case "dimaligned":
      if (isPoint(e.a) && isPoint(e.b)) {
        const line = dimensionLine(e);
        out.push([e.a, line.a], [e.b, line.b], [line.a, line.b]);
      }
      break;
    case "poly":
    case "polygon":
      if (Array.isArray(e.pts) && e.pts.every(isPoint)) ringSegments(e.pts, e.type === "polygon", out);
      break;
    default:
      break;
  }
  return out;
}

/** Axis-aligned bounds [minX, minY, maxX, maxY] of everything an entity can snap to, or null. */
export function entityBounds(e) {
  if (!e || typeof e !== "object") return null;
  const b = [Infinity, Infinity, -Infinity, -Infinity];
  const add = (p) => {
    if (!isPoint(p)) return;
    if (p.x < b[0]) b[0] = p.x;
    if (p.y < b[1]) b[1] = p.y;
    if (p.x > b[2]) b[2] = p.x;
    if (p.y > b[3]) b[3] = p.y;
  };
  const t = e.type;
  if ((t === "circle" || t === "ellipse") && isPoint(e.a) && isPoint(e.b)) {
    const rx = t === "circle" ? dist(e.a, e.b) : Math.abs(e.b.x - e.a.x);
    const ry = t === "circle" ? rx : Math.abs(e.b.y - e.a.y);
    add(pt(e.a.x - rx, e.a.y - ry));
    add(pt(e.a.x + rx, e.a.y + ry));
  } else if (t === "arc") {
    const arc = arcCircle(e.pts);
    if (arc) {
      // The exact arc reaches an axis extreme wherever one lies on its sweep.
      for (const p of e.pts.slice(0, 3)) add(p);
      add(arc.c);
      for (let k = 0; k < 4; k++) {
        const a = (k * Math.PI) / 2;
        if (angleOnArc(arc, a)) add(pt(arc.c.x + arc.r * Math.cos(a), arc.c.y + arc.r * Math.sin(a)));
      }
    } else for (const p of arcPoints(e)) add(p);
  } else {
    add(e.a);
    if (t !== "text" && t !== "point") add(e.b);
    if (Array.isArray(e.pts)) for (const p of e.pts) add(p);
    // Only dimensions (moved dimension line) and hatch loops reach beyond their own points.
    if (t === "dim" || t === "dimaligned" || Array.isArray(e.hatchLoops)) {
      for (const [p, q] of entitySegments(e)) {
        add(p);
        add(q);
      }
    }
  }
  return b[0] <= b[2] && b[1] <= b[3] ? b : null;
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
