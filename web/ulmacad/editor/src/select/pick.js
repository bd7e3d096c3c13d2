// Picking and window selection over the entity list. Pure: the caller says which entities may be
// chosen (visible, unlocked, in model space) and at what scale the view is. How far a point is
// from what an entity draws is the `pickDistance` trait of its kind.
import { defineKind, entitySegments, entitySnapBounds, kindOf } from "../core/entity-kinds.js";
import { isPoint } from "../core/entity-records.js";
import { arcCircle, dimensionLine, rectCorners } from "../core/entity-geometry.js";
import { angleOnArc, closestOnSegment, dist } from "../core/plane-geometry.js";
import { drawOrderIndices } from "../core/draw-order.js";
import { getDefaultTextMeasure } from "../render/bounds.js";
import { cadTextBoundsWorld } from "../render/text-layout.js";

/** Pick tolerance in screen pixels. */
export const PICK_PIXELS = 14;
const WINDOW_TOLERANCE = 1e-8;

function segmentDistance(p, a, b) {
  return dist(p, closestOnSegment(p, a, b).point);
}

function nearestSegment(p, segments) {
  let best = Infinity;
  for (const [a, b] of segments) {
    const d = segmentDistance(p, a, b);
    if (d < best) best = d;
  }
  return best;
}

/** Even-odd test of p against rings of points. */
export function insideRings(p, rings) {
  let inside = false;
  for (const ring of rings) {
    if (!Array.isArray(ring)) continue;
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
      const a = ring[i];
      const b = ring[j];
      if (!isPoint(a) || !isPoint(b)) continue;
      if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

const loopsOf = (e) =>
  Array.isArray(e.hatchLoops) && e.hatchLoops.length ? e.hatchLoops : Array.isArray(e.pts) ? [e.pts] : [];
const isFilledPolygon = (e) => !!(e.solidFill || e.hatchPattern);
const twoPoints = (e) => isPoint(e.a) && isPoint(e.b);

function segmentsDistance(e, p) {
  return nearestSegment(p, entitySegments(e));
}

function insideRect(e, p, tol) {
  if (!twoPoints(e)) return Infinity;
  const x0 = Math.min(e.a.x, e.b.x) - tol;
  const x1 = Math.max(e.a.x, e.b.x) + tol;
  const y0 = Math.min(e.a.y, e.b.y) - tol;
  const y1 = Math.max(e.a.y, e.b.y) + tol;
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1 ? 0 : Infinity;
}

defineKind("poly", { pickDistance: segmentsDistance });
defineKind("polygon", {
  pickDistance(e, p) {
    if (isFilledPolygon(e) && insideRings(p, loopsOf(e))) return 0;
    return segmentsDistance(e, p);
  },
});
defineKind("rect", { pickDistance: (e, p, ctx) => insideRect(e, p, ctx.tolerance) });
defineKind("hatch", {
  pickDistance(e, p, ctx) {
    if (Array.isArray(e.hatchLoops) && e.hatchLoops.length)
      return insideRings(p, e.hatchLoops) ? 0 : segmentsDistance(e, p);
    return insideRect(e, p, ctx.tolerance);
  },
});
defineKind("ellipse", {
  pickDistance(e, p) {
    if (!twoPoints(e)) return Infinity;
    const rx = Math.abs(e.b.x - e.a.x);
    const ry = Math.abs(e.b.y - e.a.y);
    if (!(rx > 0 && ry > 0)) return Infinity;
    const n = Math.hypot((p.x - e.a.x) / rx, (p.y - e.a.y) / ry);
    return Math.abs(n - 1) * Math.min(rx, ry);
  },
});
defineKind("circle", {
  pickDistance: (e, p) => (twoPoints(e) ? Math.abs(dist(p, e.a) - dist(e.a, e.b)) : Infinity),
});
defineKind("arc", {
  pickDistance(e, p) {
    const arc = arcCircle(e.pts);
    if (!arc) return segmentsDistance(e, p);
    const angle = Math.atan2(p.y - arc.c.y, p.x - arc.c.x);
    if (angleOnArc(angle, arc.start, arc.sweep)) return Math.abs(dist(p, arc.c) - arc.r);
    return Math.min(dist(p, e.pts[0]), dist(p, e.pts[2]));
  },
});
for (const type of ["dim", "dimaligned"]) {
  defineKind(type, {
    pickDistance(e, p) {
      if (!twoPoints(e)) return Infinity;
      const line = dimensionLine(e);
      return nearestSegment(p, [
        [line.a, line.b],
        [e.a, line.a],
        [e.b, line.b],
      ]);
    },
  });
}
defineKind("text", {
  pickDistance(e, p, ctx) {
    const outline = textOutline(e, ctx);
    if (outline.length < 4) return isPoint(e.a) ? dist(p, e.a) : Infinity;
    if (insideRings(p, [outline])) return 0;
    return nearestSegment(p, closedSegments(outline));
  },
});

/** Outline corners of a text at the view's scale. */
export function textOutline(e, ctx = {}) {
  return cadTextBoundsWorld(e, ctx.measure || getDefaultTextMeasure(), ctx.zoom || 1);
}

function closedSegments(ring) {
  return ring.map((p, i) => [p, ring[(i + 1) % ring.length]]);
}

/** Distance of p from what the entity draws (drawing units). */
export function pickDistance(e, p, ctx) {
  const kind = kindOf(e.type);
  if (kind && kind.pickDistance) return kind.pickDistance(e, p, ctx);
  if (twoPoints(e)) return segmentDistance(p, e.a, e.b);
  if (isPoint(e.a)) return dist(p, e.a);
  return Infinity;
}

/**
 * Index of the entity under p, or −1. Entities are tried from the top of the draw order down; one
 * wins only when strictly nearer than the best so far, so on equal distance the topmost stays.
 * @param {object[]} objects
 * @param {{x:number,y:number}} p
 * @param {{zoom:number, usable:(e:object,i:number)=>boolean, measure?:Function, revision?:number}} ctx
 *        `revision`: the drawing's revision, when boxes may be kept between calls
 */
export function pickAt(objects, p, ctx) {
  const tolerance = PICK_PIXELS / ctx.zoom;
  const c = { ...ctx, tolerance };
  const order = drawOrderIndices(objects, (i) => ctx.usable(objects[i], i));
  let best = tolerance;
  let hit = -1;
  for (let k = order.length - 1; k >= 0; k--) {
    const i = order[k];
    const e = objects[i];
    // a box test first: most entities of a large drawing are far from the pointer
    if (e.type !== "text") {
      const box = cachedBox(e, ctx.revision);
      if (box && (p.x < box[0] - best || p.x > box[2] + best || p.y < box[1] - best || p.y > box[3] + best)) continue;
    }
    const d = pickDistance(e, p, c);
    if (d < best) {
      best = d;
      hit = i;
    }
  }
  return hit;
}

// ---- window and crossing ---------------------------------------------------------------------

function windowPoints(e, ctx) {
  if (e.type === "text") return textOutline(e, ctx);
  const segs = entitySegments(e);
  if (segs.length) {
    const out = [];
    for (const [a, b] of segs) out.push(a, b);
    return out;
  }
  const out = [];
  if (isPoint(e.a)) out.push(e.a);
  if (isPoint(e.b)) out.push(e.b);
  if (Array.isArray(e.pts)) for (const q of e.pts) if (isPoint(q)) out.push(q);
  return out;
}

const inBox = (p, r) =>
  p.x >= r.x0 - WINDOW_TOLERANCE &&
  p.x <= r.x1 + WINDOW_TOLERANCE &&
  p.y >= r.y0 - WINDOW_TOLERANCE &&
  p.y <= r.y1 + WINDOW_TOLERANCE;

/** True when the segment a–b meets the rectangle (clipped against it, Liang–Barsky). */
export function segmentMeetsBox(a, b, r) {
  let t0 = 0;
  let t1 = 1;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const tol = WINDOW_TOLERANCE;
  const edges = [
    [-dx, a.x - (r.x0 - tol)],
    [dx, r.x1 + tol - a.x],
    [-dy, a.y - (r.y0 - tol)],
    [dy, r.y1 + tol - a.y],
  ];
  for (const [pp, q] of edges) {
    if (pp === 0) {
      if (q < 0) return false;
    } else {
      const t = q / pp;
      if (pp < 0) {
        if (t > t1) return false;
        if (t > t0) t0 = t;
      } else {
        if (t < t0) return false;
        if (t < t1) t1 = t;
      }
    }
  }
  return t0 <= t1;
}

function crosses(e, r, ctx) {
  if (e.type === "text") {
    const outline = textOutline(e, ctx);
    if (!outline.length) return false;
    if (outline.some((q) => inBox(q, r))) return true;
    if (closedSegments(outline).some(([a, b]) => segmentMeetsBox(a, b, r))) return true;
    const corners = [
      { x: r.x0, y: r.y0 },
      { x: r.x1, y: r.y0 },
      { x: r.x1, y: r.y1 },
      { x: r.x0, y: r.y1 },
    ];
    return corners.some((q) => insideRings(q, [outline]));
  }
  const pts = windowPoints(e, ctx);
  if (pts.some((q) => inBox(q, r))) return true;
  if (entitySegments(e).some(([a, b]) => segmentMeetsBox(a, b, r))) return true;
  if (e.type === "hatch" && twoPoints(e) && !(Array.isArray(e.hatchLoops) && e.hatchLoops.length)) {
    const centre = { x: (r.x0 + r.x1) / 2, y: (r.y0 + r.y1) / 2 };
    return insideRings(centre, [rectCorners(e.a, e.b)]);
  }
  return false;
}

// Snap boxes of the records, kept while the drawing's revision stays: a window over a large
// drawing then costs one look-up per entity. Records changed in place are found by the revision,
// which every change and every repaint of a module's live edit moves on.
let boxCache = { revision: null, boxes: new WeakMap() };
const NO_BOX = [];

/** Snap box of a record, kept while the revision stays (null revision: computed afresh). */
export function cachedBox(e, revision) {
  if (revision == null) return entitySnapBounds(e);
  if (boxCache.revision !== revision) boxCache = { revision, boxes: new WeakMap() };
  let box = boxCache.boxes.get(e);
  if (box === undefined) {
    box = entitySnapBounds(e) || NO_BOX;
    boxCache.boxes.set(e, box);
  }
  return box === NO_BOX ? null : box;
}

/** Normalised rectangle {x0, y0, x1, y1} of two corners. */
export function boxOf(p, q) {
  return { x0: Math.min(p.x, q.x), y0: Math.min(p.y, q.y), x1: Math.max(p.x, q.x), y1: Math.max(p.y, q.y) };
}

/**
 * Indices of the usable entities a window (every point inside) or a crossing (any point inside,
 * any segment crossing) finds in the rectangle `r` (drawing units).
 * @param {"window"|"crossing"} mode
 */
export function selectByWindow(objects, r, mode, ctx) {
  const out = [];
  for (let i = 0; i < objects.length; i++) {
    const e = objects[i];
    if (!e || !ctx.usable(e, i)) continue;
    if (e.type !== "text") {
      const box = cachedBox(e, ctx.revision);
      if (!box) continue;
      const t = WINDOW_TOLERANCE;
      if (box[2] < r.x0 - t || box[0] > r.x1 + t || box[3] < r.y0 - t || box[1] > r.y1 + t) continue;
      if (box[0] >= r.x0 - t && box[2] <= r.x1 + t && box[1] >= r.y0 - t && box[3] <= r.y1 + t) {
        out.push(i);
        continue;
      }
    }
    if (mode === "window") {
      const pts = windowPoints(e, ctx);
      if (pts.length && pts.every((q) => inBox(q, r))) out.push(i);
    } else if (crosses(e, r, ctx)) out.push(i);
  }
  return out;
}
