// Geometry of entity records (drawing units) shared by painting, bounds, snapping and picking:
// rectangle corners, the dimension line, the circle and chords of an arc. Pure functions;
// records are never changed. Painting and snapping use the same functions, so a snap lands
// exactly on what is painted.
import { isPoint } from "./entity-records.js";
import { arcThrough, ellipsePoints, pt } from "./plane-geometry.js";

export const CIRCLE_CHORDS = 72;
export const ELLIPSE_CHORDS = 64;
export const ARC_CHORDS = 48;

/** Corners of the axis-aligned rectangle given by two opposite corners: (x1,y1), (x2,y1), (x2,y2), (x1,y2). */
export function rectCorners(a, b) {
  return [
    { x: a.x, y: a.y },
    { x: b.x, y: a.y },
    { x: b.x, y: b.y },
    { x: a.x, y: b.y },
  ];
}

/** Dimension line ends: `a` and `b` moved dimOffset along the left normal of a→b. */
export function dimensionLine(e) {
  const dx = e.b.x - e.a.x;
  const dy = e.b.y - e.a.y;
  const len = Math.hypot(dx, dy);
  const off = Number.isFinite(e.dimOffset) ? e.dimOffset : 0;
  const nx = len > 0 ? -dy / len : 0;
  const ny = len > 0 ? dx / len : 0;
  return {
    length: len,
    a: { x: e.a.x + nx * off, y: e.a.y + ny * off },
    b: { x: e.b.x + nx * off, y: e.b.y + ny * off },
  };
}

/**
 * Circle through the three points of an arc and its signed sweep from the first point via the
 * second to the third (positive counter-clockwise). Null when the points are collinear or coincide.
 */
export function arcCircle(pts) {
  if (!Array.isArray(pts) || pts.length < 3 || !pts.slice(0, 3).every(isPoint)) return null;
  const arc = arcThrough(pts[0], pts[1], pts[2]);
  return arc ? { c: pt(arc.cx, arc.cy), r: arc.r, start: arc.start, sweep: arc.sweep } : null;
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

/** Chord points round a circle record (centre `a`, radius |a–b|). */
export function circlePoints(e) {
  const r = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
  return ellipsePoints(e.a, r, r, CIRCLE_CHORDS);
}

/** Chord points round an axis-aligned ellipse record (centre `a`, semi-axes |b − a| per axis). */
export function ellipseRecordPoints(e) {
  return ellipsePoints(e.a, Math.abs(e.b.x - e.a.x), Math.abs(e.b.y - e.a.y), ELLIPSE_CHORDS);
}

/** Appends the segments of a ring of points to `out` (closed: also last → first). */
export function ringSegments(pts, closed, out = []) {
  for (let i = 0; i + 1 < pts.length; i++) out.push([pts[i], pts[i + 1]]);
  if (closed && pts.length > 2) out.push([pts[pts.length - 1], pts[0]]);
  return out;
}
