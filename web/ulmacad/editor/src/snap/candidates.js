// Object-snap candidate search. The nearest candidate within the capture radius wins; on a tie the
// one found first stays, so the kinds are searched in a fixed order (point kinds entity by entity,
// then intersections, geometric centres, insertion points, tangents, extensions, apparent
// intersections, perpendiculars, nearest points) and entities in list order within each kind.
import { SNAP_TYPE } from "./kinds.js";
import {
  angleOnArc,
  arcCircle,
  circleCircle,
  closestOnSegment,
  dist,
  entitySegments,
  isPoint,
  polygonCentroid,
  pt,
  rectCorners,
  segmentCircle,
  segmentIntersection,
} from "./geometry.js";

export const MAX_INTERSECTION_ITEMS = 256;
export const MAX_APPARENT_LINES = 128;
const TAU = Math.PI * 2;

const SEGMENT_KINDS = new Set(["line", "poly", "polygon", "rect", "hatch"]);
const NEAREST_KINDS = new Set(["line", "poly", "polygon", "rect", "hatch", "leader", "dim", "dimaligned"]);
const isRect = (e) => e.type === "rect" || e.type === "hatch";

/** True when `i` is excluded: one index, a Set of indices, or nothing. */
export function isExcluded(excluded, i) {
  if (excluded == null) return false;
  if (typeof excluded === "number") return excluded === i;
  return typeof excluded.has === "function" && excluded.has(i);
}

/** Exact curve of a circle, arc or ellipse record, or null. */
function curveOf(e) {
  if (e.type === "circle" && isPoint(e.a) && isPoint(e.b)) {
    const r = dist(e.a, e.b);
    return r > 0 ? { kind: "circle", c: e.a, r } : null;
  }
  if (e.type === "arc") {
    const arc = arcCircle(e.pts);
    return arc ? { kind: "arc", ...arc } : null;
  }
  if (e.type === "ellipse" && isPoint(e.a) && isPoint(e.b)) {
    const rx = Math.abs(e.b.x - e.a.x);
    const ry = Math.abs(e.b.y - e.a.y);
    return rx > 0 && ry > 0 ? { kind: "ellipse", c: e.a, rx, ry, segments: entitySegments(e) } : null;
  }
  return null;
}

const onCurve = (curve, q) => curve.kind !== "arc" || angleOnArc(curve, Math.atan2(q.y - curve.c.y, q.x - curve.c.x));

/** Distance from p to a curve (ellipses through their chords, arcs also to their ends). */
function curveDistance(curve, p) {
  if (curve.kind === "ellipse") {
    return Math.min(...curve.segments.map(([a, b]) => dist(p, closestOnSegment(p, a, b).point)));
  }
  if (curve.kind === "circle" || onCurve(curve, p)) return Math.abs(dist(p, curve.c) - curve.r);
  const end = (a) => pt(curve.c.x + curve.r * Math.cos(a), curve.c.y + curve.r * Math.sin(a));
  return Math.min(dist(p, end(curve.start)), dist(p, end(curve.start + curve.sweep)));
}

/** Intersections of two items of the intersection search (segments or exact curves). */
function itemIntersections(u, v) {
  if (u.seg && v.seg) {
    const q = segmentIntersection(u.seg[0], u.seg[1], v.seg[0], v.seg[1]);
    return q ? [q] : [];
  }
  if (u.seg) return segmentCurve(u.seg, v.curve);
  if (v.seg) return segmentCurve(v.seg, u.curve);
  const a = u.curve;
  const b = v.curve;
  if (a.kind !== "ellipse" && b.kind !== "ellipse") {
    return circleCircle(a.c, a.r, b.c, b.r).filter((q) => onCurve(a, q) && onCurve(b, q));
  }
  // An ellipse against another curve: its chords stand in for it.
  const [ell, other] = a.kind === "ellipse" ? [a, b] : [b, a];
  const out = [];
  for (const s of ell.segments) {
    if (other.kind === "ellipse") {
      for (const t of other.segments) {
        const q = segmentIntersection(s[0], s[1], t[0], t[1]);
        if (q) out.push(q);
      }
    } else out.push(...segmentCurve(s, other));
  }
  return out;
}

function segmentCurve(seg, curve) {
  if (curve.kind === "ellipse") {
    // Axis-aligned ellipse: scale to the unit circle, intersect, scale back.
    const toUnit = (p) => pt((p.x - curve.c.x) / curve.rx, (p.y - curve.c.y) / curve.ry);
    return segmentCircle(toUnit(seg[0]), toUnit(seg[1]), pt(0, 0), 1).map((q) =>
      pt(curve.c.x + q.x * curve.rx, curve.c.y + q.y * curve.ry),
    );
  }
  return segmentCircle(seg[0], seg[1], curve.c, curve.r).filter((q) => onCurve(curve, q));
}

/**
 * Searches the snap candidate at drawing point `p`.
 * @param {{x:number,y:number}} p
 * @param {object} ctx
 * @param {object[]} ctx.objects entity list
 * @param {import("./spatial-index.js").SnapIndex} ctx.index index synchronised with `objects`
 * @param {object} ctx.prefs drafting preferences
 * @param {number} ctx.pixelsPerUnit view scale
 * @param {(e:object)=>boolean} ctx.isVisible visible model-space entity test
 * @param {number|Set<number>|null} [ctx.excluded]
 * @param {{x:number,y:number}|null} [ctx.start] start point of the tool (tangent, perpendicular)
 * @returns {{point:{x:number,y:number}, type:string, origin?:{x:number,y:number}}|null}
 */
export function snapCandidate(p, ctx) {
  const { prefs, objects } = ctx;
  if (!prefs.osnapOn || !isPoint(p) || !(ctx.pixelsPerUnit > 0)) return null;
  const capture0 = prefs.snapRadius / ctx.pixelsPerUnit;
  let capture = capture0;
  let best = null;
  const offer = (q, type, origin) => {
    if (!isPoint(q)) return;
    const d = dist(p, q);
    if (d < capture) {
      capture = d;
      best = { point: pt(q.x, q.y), type };
      if (origin) best.origin = pt(origin.x, origin.y);
    }
  };
  const usable = (i) => !isExcluded(ctx.excluded, i) && objects[i] && ctx.isVisible(objects[i]);
  const near = Array.from(ctx.index.near(p.x, p.y, capture0)).filter(usable);
  const entities = near.map((i) => objects[i]);

  for (const e of entities) pointKinds(e, prefs, offer);

  if (prefs.osIntersection) {
    const items = [];
    for (const e of entities) {
      if (items.length >= MAX_INTERSECTION_ITEMS) break;
      if (SEGMENT_KINDS.has(e.type)) {
        for (const seg of entitySegments(e)) {
          if (items.length >= MAX_INTERSECTION_ITEMS) break;
          if (dist(p, closestOnSegment(p, seg[0], seg[1]).point) <= capture0) items.push({ seg });
        }
      } else {
        const curve = curveOf(e);
        if (curve && curveDistance(curve, p) <= capture0) items.push({ curve });
      }
    }
    for (let i = 0; i < items.length; i++) {
      for (let j = i + 1; j < items.length; j++)
        for (const q of itemIntersections(items[i], items[j])) offer(q, SNAP_TYPE.intersection);
    }
  }

  if (prefs.osGeom) {
    for (const e of entities) {
      if (isRect(e) && isPoint(e.a) && isPoint(e.b))
        offer(pt((e.a.x + e.b.x) / 2, (e.a.y + e.b.y) / 2), SNAP_TYPE.geom);
      else if (e.type === "polygon" && Array.isArray(e.pts) && e.pts.length >= 3 && e.pts.every(isPoint)) {
        const c = polygonCentroid(e.pts);
        if (c) offer(c, SNAP_TYPE.geom);
      }
    }
  }

  if (prefs.osInsertion) for (const e of entities) if (e.type === "text") offer(e.a, SNAP_TYPE.insertion);

  const start = isPoint(ctx.start) ? ctx.start : null;
  if (prefs.osTangent && start) {
    for (const e of entities) {
      const curve = e.type === "circle" || e.type === "arc" ? curveOf(e) : null;
      if (curve) for (const q of tangentPoints(curve, start)) if (onCurve(curve, q)) offer(q, SNAP_TYPE.tangent);
    }
  }

  if (prefs.osExtension && !best) extensionCandidate(p, ctx, usable, offer);

  if (prefs.osApparent) apparentCandidates(p, ctx, usable, capture0, offer);

  if (prefs.osPerpendicular && start) {
    for (const e of entities) {
      if (SEGMENT_KINDS.has(e.type)) {
        for (const [a, b] of entitySegments(e)) {
          const dx = b.x - a.x;
          const dy = b.y - a.y;
          const len2 = dx * dx + dy * dy;
          if (!(len2 > 0)) continue;
          const t = ((start.x - a.x) * dx + (start.y - a.y) * dy) / len2;
          if (t >= 0 && t <= 1) offer(pt(a.x + t * dx, a.y + t * dy), SNAP_TYPE.perpendicular);
        }
      } else {
        const curve = e.type === "circle" || e.type === "arc" ? curveOf(e) : null;
        const d = curve ? dist(start, curve.c) : 0;
        if (!(d > 1e-12)) continue;
        for (const s of [1, -1]) {
          const q = pt(
            curve.c.x + (s * curve.r * (start.x - curve.c.x)) / d,
            curve.c.y + (s * curve.r * (start.y - curve.c.y)) / d,
          );
          if (onCurve(curve, q)) offer(q, SNAP_TYPE.perpendicular);
        }
      }
    }
  }

  if (prefs.osNearest && !best) {
    for (const e of entities) {
      const curve = curveOf(e);
      if (curve && curve.kind !== "ellipse") {
        const d = dist(p, curve.c);
        if (d <= 1e-12) continue;
        const q = pt(curve.c.x + (curve.r * (p.x - curve.c.x)) / d, curve.c.y + (curve.r * (p.y - curve.c.y)) / d);
        if (onCurve(curve, q)) offer(q, SNAP_TYPE.nearest);
      } else if (NEAREST_KINDS.has(e.type) || e.type === "ellipse") {
        for (const [a, b] of entitySegments(e)) offer(closestOnSegment(p, a, b).point, SNAP_TYPE.nearest);
      }
    }
  }
  return best;
}

/** End, mid, centre and quadrant points of one entity, in that order. */
function pointKinds(e, prefs, offer) {
  const t = e.type;
  if (prefs.osEnd) {
    if (t === "arc") {
      if (Array.isArray(e.pts) && e.pts.length) {
        offer(e.pts[0], SNAP_TYPE.end);
        offer(e.pts[e.pts.length - 1], SNAP_TYPE.end);
      }
    } else if (t !== "circle" && t !== "ellipse") {
      if (t !== "text") offer(e.a, SNAP_TYPE.end);
      offer(e.b, SNAP_TYPE.end);
      if (Array.isArray(e.pts)) for (const q of e.pts) offer(q, SNAP_TYPE.end);
      if (isRect(e) && isPoint(e.a) && isPoint(e.b)) {
        const c = rectCorners(e);
        offer(c[1], SNAP_TYPE.end);
        offer(c[3], SNAP_TYPE.end);
      }
    }
  }
  if (prefs.osMid) {
    const mid = (a, b) => isPoint(a) && isPoint(b) && offer(pt((a.x + b.x) / 2, (a.y + b.y) / 2), SNAP_TYPE.mid);
    if (t === "line" || t === "leader" || t === "dim" || t === "dimaligned") mid(e.a, e.b);
    else if (isRect(e) && isPoint(e.a) && isPoint(e.b)) {
      const c = rectCorners(e);
      for (let k = 0; k < 4; k++) mid(c[k], c[(k + 1) % 4]);
    } else if ((t === "poly" || t === "polygon") && Array.isArray(e.pts)) {
      for (let k = 0; k + 1 < e.pts.length; k++) mid(e.pts[k], e.pts[k + 1]);
      if (t === "polygon" && e.pts.length > 2) mid(e.pts[e.pts.length - 1], e.pts[0]);
    } else if (t === "arc") {
      const arc = arcCircle(e.pts);
      if (arc) {
        const a = arc.start + arc.sweep / 2;
        offer(pt(arc.c.x + arc.r * Math.cos(a), arc.c.y + arc.r * Math.sin(a)), SNAP_TYPE.mid);
      }
    }
  }
  const curve = prefs.osCenter || prefs.osQuadrant ? curveOf(e) : null;
  if (prefs.osCenter) {
    if ((t === "circle" || t === "ellipse") && isPoint(e.a)) offer(e.a, SNAP_TYPE.center);
    else if (curve && curve.kind === "arc") offer(curve.c, SNAP_TYPE.center);
  }
  if (prefs.osQuadrant && curve) {
    const rx = curve.kind === "ellipse" ? curve.rx : curve.r;
    const ry = curve.kind === "ellipse" ? curve.ry : curve.r;
    for (let k = 0; k < 4; k++) {
      const a = (k * TAU) / 4;
      const q = pt(curve.c.x + rx * Math.round(Math.cos(a)), curve.c.y + ry * Math.round(Math.sin(a)));
      if (onCurve(curve, q)) offer(q, SNAP_TYPE.quadrant);
    }
  }
}

/** Tangent points on a circle seen from s (none when s lies inside or on the centre). */
export function tangentPoints(curve, s) {
  const dx = s.x - curve.c.x;
  const dy = s.y - curve.c.y;
  const d2 = dx * dx + dy * dy;
  const r2 = curve.r * curve.r;
  if (d2 < r2 || d2 < 1e-18) return [];
  const k = r2 / d2;
  const h = (curve.r * Math.sqrt(d2 - r2)) / d2;
  return [
    pt(curve.c.x + k * dx - h * dy, curve.c.y + k * dy + h * dx),
    pt(curve.c.x + k * dx + h * dy, curve.c.y + k * dy - h * dx),
  ];
}

/** Projection on the prolongation of a line beyond one of its ends. */
function extensionCandidate(p, ctx, usable, offer) {
  const { lineIndex, lineCoords } = ctx.index;
  const capture = ctx.prefs.snapRadius / ctx.pixelsPerUnit;
  const px = p.x;
  const py = p.y;
  // Squared-distance tests only: this loop visits every line of the drawing.
  for (let k = 0, o = 0; k < lineIndex.length; k++, o += 4) {
    const ax = lineCoords[o];
    const ay = lineCoords[o + 1];
    const dx = lineCoords[o + 2] - ax;
    const dy = lineCoords[o + 3] - ay;
    const len2 = dx * dx + dy * dy;
    const cross = (px - ax) * dy - (py - ay) * dx;
    if (cross * cross >= capture * capture * len2 || !(len2 > 1e-18)) continue;
    const t = ((px - ax) * dx + (py - ay) * dy) / len2;
    if (t >= 0 && t <= 1) continue;
    const i = lineIndex[k];
    if (!usable(i)) continue;
    offer(pt(ax + t * dx, ay + t * dy), SNAP_TYPE.extension, t < 0 ? pt(ax, ay) : pt(ax + dx, ay + dy));
  }
}

/** Intersections of the infinite lines through the first 128 visible lines of the list. */
function apparentCandidates(p, ctx, usable, capture0, offer) {
  const { lineIndex, lineCoords } = ctx.index;
  const close = [];
  let taken = 0;
  for (let k = 0; k < lineIndex.length && taken < MAX_APPARENT_LINES; k++) {
    if (!usable(lineIndex[k])) continue;
    taken++;
    const o = 4 * k;
    const a = pt(lineCoords[o], lineCoords[o + 1]);
    const b = pt(lineCoords[o + 2], lineCoords[o + 3]);
    const len = dist(a, b);
    if (!(len > 0)) continue;
    // An apparent intersection within the radius lies on both lines, so each passes that close.
    const off = Math.abs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / len;
    if (off <= capture0) close.push([a, b]);
  }
  for (let i = 0; i < close.length; i++) {
    for (let j = i + 1; j < close.length; j++) {
      offer(segmentIntersection(close[i][0], close[i][1], close[j][0], close[j][1], true), SNAP_TYPE.apparent);
    }
  }
}
