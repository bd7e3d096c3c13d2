// The snap search as it stood before the index sized by entity density (a grid sized from the
// drawing's extents, curves worked out at every query, extensions over every line of the drawing),
// kept unchanged as the reference that bench/cad-snap measures the editor's search against.
// Object-snap candidate search. The nearest candidate within the capture radius wins; on a tie the
// one found first stays, so the kinds are searched in a fixed order (point kinds entity by entity,
// then intersections, geometric centres, insertion points, tangents, extensions, apparent
// intersections, perpendiculars, nearest points) and entities in list order within each kind.
import { SNAP_TYPE } from "../../../web/ulmacad/editor/src/snap/snap-kinds.js";
import { kindOf, onCurve } from "../../../web/ulmacad/editor/src/core/entity-kinds.js";
import { isPoint } from "../../../web/ulmacad/editor/src/core/entity-records.js";
import {
  circleCircle,
  closestOnSegment,
  dist,
  pt,
  segmentCircle,
  segmentIntersection,
} from "../../../web/ulmacad/editor/src/core/plane-geometry.js";

export const MAX_INTERSECTION_ITEMS = 256;
export const MAX_APPARENT_LINES = 128;

/** Point kinds gathered entity by entity, in this order, with their preference flags. */
const POINT_KINDS = [
  ["osEnd", "end"],
  ["osMid", "mid"],
  ["osCenter", "center"],
  ["osQuadrant", "quadrant"],
];
const NO_TRAITS = Object.freeze({});
const traitsOf = (e) => kindOf(e.type) || NO_TRAITS;

/** True when `i` is excluded: one index, a Set of indices, or nothing. */
export function isExcluded(excluded, i) {
  if (excluded == null) return false;
  if (typeof excluded === "number") return excluded === i;
  return typeof excluded.has === "function" && excluded.has(i);
}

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
  // Exact curves of circles, arcs and ellipses, worked out once per search.
  const curves = new Map();
  const curveOf = (e) => {
    let curve = curves.get(e);
    if (curve === undefined) {
      curve = traitsOf(e).curve?.(e) ?? null;
      curves.set(e, curve);
    }
    return curve;
  };

  for (const e of entities) {
    const points = traitsOf(e).snapPoints;
    if (!points) continue;
    for (const [flag, kind] of POINT_KINDS) {
      if (prefs[flag]) for (const q of points(e, kind, curveOf(e))) offer(q, SNAP_TYPE[kind]);
    }
  }

  if (prefs.osIntersection) {
    const items = [];
    for (const e of entities) {
      if (items.length >= MAX_INTERSECTION_ITEMS) break;
      const kind = traitsOf(e);
      if (kind.snapEdges) {
        for (const seg of kind.snapEdges(e)) {
          if (items.length >= MAX_INTERSECTION_ITEMS) break;
          if (dist(p, closestOnSegment(p, seg[0], seg[1]).point) <= capture0) items.push({ seg });
        }
      } else {
        let curve = curveOf(e);
        // an ellipse's chords stand in for it in distances and against other curves
        if (curve && curve.kind === "ellipse") curve = { ...curve, segments: kind.segments(e) };
        if (curve && curveDistance(curve, p) <= capture0) items.push({ curve });
      }
    }
    for (let i = 0; i < items.length; i++) {
      for (let j = i + 1; j < items.length; j++)
        for (const q of itemIntersections(items[i], items[j])) offer(q, SNAP_TYPE.intersection);
    }
  }

  for (const [flag, kind] of [
    ["osGeom", "geom"],
    ["osInsertion", "insertion"],
  ]) {
    if (!prefs[flag]) continue;
    for (const e of entities) {
      const points = traitsOf(e).snapPoints;
      if (points) for (const q of points(e, kind, curveOf(e))) offer(q, SNAP_TYPE[kind]);
    }
  }

  // Tangent and perpendicular snaps work on circles and arcs, the curves with one radius.
  const roundCurve = (e) => {
    const curve = curveOf(e);
    return curve && curve.kind !== "ellipse" ? curve : null;
  };

  const start = isPoint(ctx.start) ? ctx.start : null;
  if (prefs.osTangent && start) {
    for (const e of entities) {
      const curve = roundCurve(e);
      if (curve) for (const q of tangentPoints(curve, start)) if (onCurve(curve, q)) offer(q, SNAP_TYPE.tangent);
    }
  }

  if (prefs.osExtension && !best) extensionCandidate(p, ctx, usable, offer);

  if (prefs.osApparent) apparentCandidates(p, ctx, usable, capture0, offer);

  if (prefs.osPerpendicular && start) {
    for (const e of entities) {
      const kind = traitsOf(e);
      if (kind.snapEdges) {
        for (const [a, b] of kind.snapEdges(e)) {
          const dx = b.x - a.x;
          const dy = b.y - a.y;
          const len2 = dx * dx + dy * dy;
          if (!(len2 > 0)) continue;
          const t = ((start.x - a.x) * dx + (start.y - a.y) * dy) / len2;
          if (t >= 0 && t <= 1) offer(pt(a.x + t * dx, a.y + t * dy), SNAP_TYPE.perpendicular);
        }
      } else {
        const curve = roundCurve(e);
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
      const curve = roundCurve(e);
      if (curve) {
        const d = dist(p, curve.c);
        if (d <= 1e-12) continue;
        const q = pt(curve.c.x + (curve.r * (p.x - curve.c.x)) / d, curve.c.y + (curve.r * (p.y - curve.c.y)) / d);
        if (onCurve(curve, q)) offer(q, SNAP_TYPE.nearest);
      } else {
        const kind = traitsOf(e);
        const edges = kind.snapEdges || kind.nearestEdges;
        if (edges) for (const [a, b] of edges(e)) offer(closestOnSegment(p, a, b).point, SNAP_TYPE.nearest);
      }
    }
  }
  return best;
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
