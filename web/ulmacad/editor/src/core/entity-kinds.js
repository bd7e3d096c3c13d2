// The entity-kind registry: what each of the thirteen kinds knows, in one table, so no other code
// switches on `type`. This file declares the pure geometry of every kind; the renderer adds how a
// kind is painted and measured (`paint` or `path`, `bounds`) from its own modules.
//
// Traits (every one optional):
//   segments(e)        segment decomposition [[p, q], …]: chords for circles, ellipses and arcs,
//                      nothing for texts and points; malformed records give none
//   curve(e)           exact curve {kind: "circle"|"arc"|"ellipse", c, r | rx, ry, start, sweep}
//   snapPoints(e, k, curve)  points of snap kind k: "end", "mid", "center", "quadrant", "geom",
//                      "insertion"; `curve`, when given, is curve(e) already computed
//   snapEdges(e)       segments that take part in intersection, perpendicular and nearest snaps
//   nearestEdges(e)    segments that take part only in the nearest snap
//   snapLine(e)        [a, b] of a straight line: extension, apparent intersection, parallel
//   snapBounds(e)      [minX, minY, maxX, maxY] of everything the kind can snap to, or null
//   bounds(e, opts)    bounding points of what is painted (renderer)
//   paint(rc, e, style) | path(rc, e)   painting (renderer)
//   shows(rc, e)       false when painting would leave nothing at this scale (renderer; absent: true)
//   transform(e, t)    copy of the record mapped by the affine map t (entity-transforms.js);
//                      throws the Spanish refusal when the kind cannot take t
//   grips(e)           [{key, p}] of the grips shown on a selected entity (entity-transforms.js)
//   moveGrip(e, key, p)  copy of the record with the grip `key` dragged to p
//   pickDistance(e, p, ctx)  distance of p from what is drawn, for picking (select/pick.js)
import { isPoint } from "./entity-records.js";
import {
  arcCircle,
  arcPoints,
  circlePoints,
  dimensionLine,
  ellipseRecordPoints,
  rectCorners,
  ringSegments,
} from "./entity-geometry.js";
import { angleOnArc, dist, polygonCentroid, pt } from "./plane-geometry.js";

/** The thirteen entity kinds, in the order the documentation lists them. */
export const ENTITY_TYPES = Object.freeze([
  "point",
  "line",
  "leader",
  "poly",
  "polygon",
  "rect",
  "hatch",
  "circle",
  "arc",
  "ellipse",
  "text",
  "dim",
  "dimaligned",
]);

const TRAITS = new Set([
  "segments",
  "curve",
  "snapPoints",
  "snapEdges",
  "nearestEdges",
  "snapLine",
  "snapBounds",
  "bounds",
  "paint",
  "path",
  "shows",
  "transform",
  "grips",
  "moveGrip",
  "pickDistance",
]);

const kinds = new Map();

/**
 * Adds traits to a kind. Several modules may each add their own traits to the same kind; a later
 * trait of the same name replaces the earlier one. An unknown trait name is refused, so a
 * misspelt trait fails where it is declared instead of being silently ignored.
 */
export function defineKind(type, traits) {
  for (const name of Object.keys(traits)) {
    if (!TRAITS.has(name)) throw new Error(`Rasgo de entidad desconocido: ${name}`);
  }
  const current = kinds.get(type) || { type };
  kinds.set(type, Object.assign(current, traits));
  return current;
}

/** Traits of a kind, or undefined for a kind nobody defined. */
export function kindOf(type) {
  return kinds.get(type);
}

const NONE = Object.freeze([]);
const mid = (a, b) => (isPoint(a) && isPoint(b) ? pt((a.x + b.x) / 2, (a.y + b.y) / 2) : null);
const twoPoints = (e) => isPoint(e.a) && isPoint(e.b);
const pointList = (e) => Array.isArray(e.pts) && e.pts.every(isPoint);

/** Box of a list of points that may hold non-points, or null. */
function boxOf(points) {
  const b = [Infinity, Infinity, -Infinity, -Infinity];
  for (const p of points) {
    if (!isPoint(p)) continue;
    if (p.x < b[0]) b[0] = p.x;
    if (p.y < b[1]) b[1] = p.y;
    if (p.x > b[2]) b[2] = p.x;
    if (p.y > b[3]) b[3] = p.y;
  }
  return b[0] <= b[2] && b[1] <= b[3] ? b : null;
}

/** Points a record carries, `a`, `b` and every vertex: its end points and its box. */
function ownPoints(e) {
  const out = [e.a, e.b];
  if (Array.isArray(e.pts)) for (const p of e.pts) out.push(p);
  return out;
}

function hatchLoopSegments(e) {
  const out = [];
  for (const loop of e.hatchLoops) if (Array.isArray(loop) && loop.every(isPoint)) ringSegments(loop, true, out);
  return out;
}
const hasLoops = (e) => Array.isArray(e.hatchLoops) && e.hatchLoops.length > 0;

/** The four quadrant points of a curve that lie on it. */
function quadrants(curve) {
  if (!curve) return NONE;
  const rx = curve.kind === "ellipse" ? curve.rx : curve.r;
  const ry = curve.kind === "ellipse" ? curve.ry : curve.r;
  const out = [];
  for (let k = 0; k < 4; k++) {
    const a = (k * Math.PI) / 2;
    const q = pt(curve.c.x + rx * Math.round(Math.cos(a)), curve.c.y + ry * Math.round(Math.sin(a)));
    if (onCurve(curve, q)) out.push(q);
  }
  return out;
}

/** True when q, a point of the curve's circle, lies on the curve (arcs: within the sweep). */
export function onCurve(curve, q) {
  return curve.kind !== "arc" || angleOnArc(Math.atan2(q.y - curve.c.y, q.x - curve.c.x), curve.start, curve.sweep);
}

// ---- kinds with two points -------------------------------------------------------------------

const pointsBounds = (e) => boxOf(ownPoints(e));

defineKind("point", {
  segments: () => [],
  snapPoints: (e, k) => (k === "end" ? ownPoints(e) : NONE),
  snapBounds: (e) => boxOf([e.a]),
});

const lineSegments = (e) => (twoPoints(e) ? [[e.a, e.b]] : []);

defineKind("line", {
  segments: lineSegments,
  snapEdges: lineSegments,
  snapLine: (e) => (twoPoints(e) ? [e.a, e.b] : null),
  snapPoints: (e, k) => (k === "end" ? ownPoints(e) : k === "mid" ? [mid(e.a, e.b)] : NONE),
  snapBounds: pointsBounds,
});

defineKind("leader", {
  segments: lineSegments,
  nearestEdges: lineSegments,
  snapPoints: (e, k) => (k === "end" ? ownPoints(e) : k === "mid" ? [mid(e.a, e.b)] : NONE),
  snapBounds: pointsBounds,
});

function dimensionSegments(e) {
  if (!twoPoints(e)) return [];
  const line = dimensionLine(e);
  return [
    [e.a, line.a],
    [e.b, line.b],
    [line.a, line.b],
  ];
}

for (const type of ["dim", "dimaligned"]) {
  defineKind(type, {
    segments: dimensionSegments,
    nearestEdges: dimensionSegments,
    snapPoints: (e, k) => (k === "end" ? ownPoints(e) : k === "mid" ? [mid(e.a, e.b)] : NONE),
    // the moved dimension line reaches beyond the measured points
    snapBounds: (e) => boxOf([...ownPoints(e), ...dimensionSegments(e).flat()]),
  });
}

// ---- polylines and polygons ------------------------------------------------------------------

function ringMids(e, closed) {
  if (!Array.isArray(e.pts)) return NONE;
  const out = [];
  for (let k = 0; k + 1 < e.pts.length; k++) out.push(mid(e.pts[k], e.pts[k + 1]));
  if (closed && e.pts.length > 2) out.push(mid(e.pts[e.pts.length - 1], e.pts[0]));
  return out;
}

const polySegments = (e) => (pointList(e) ? ringSegments(e.pts, false) : []);

defineKind("poly", {
  segments: polySegments,
  snapEdges: polySegments,
  snapPoints: (e, k) => (k === "end" ? ownPoints(e) : k === "mid" ? ringMids(e, false) : NONE),
  snapBounds: pointsBounds,
});

const polygonSegments = (e) => (hasLoops(e) ? hatchLoopSegments(e) : pointList(e) ? ringSegments(e.pts, true) : []);

defineKind("polygon", {
  segments: polygonSegments,
  snapEdges: polygonSegments,
  snapPoints(e, k) {
    if (k === "end") return ownPoints(e);
    if (k === "mid") return ringMids(e, true);
    if (k === "geom" && Array.isArray(e.pts) && e.pts.length >= 3 && e.pts.every(isPoint)) {
      const c = polygonCentroid(e.pts);
      return c ? [c] : NONE;
    }
    return NONE;
  },
  snapBounds: (e) => boxOf([...ownPoints(e), ...(hasLoops(e) ? hatchLoopSegments(e).flat() : [])]),
});

// ---- rectangles ------------------------------------------------------------------------------

function rectSnapPoints(e, k) {
  if (!twoPoints(e)) return k === "end" ? ownPoints(e) : NONE;
  const c = rectCorners(e.a, e.b);
  if (k === "end") return [...ownPoints(e), c[1], c[3]];
  if (k === "mid") return [0, 1, 2, 3].map((i) => mid(c[i], c[(i + 1) % 4]));
  if (k === "geom") return [mid(e.a, e.b)];
  return NONE;
}

const rectSegments = (e) => (twoPoints(e) ? ringSegments(rectCorners(e.a, e.b), true) : []);

defineKind("rect", {
  segments: rectSegments,
  snapEdges: rectSegments,
  snapPoints: rectSnapPoints,
  snapBounds: pointsBounds,
});

const hatchSegments = (e) => (hasLoops(e) ? hatchLoopSegments(e) : rectSegments(e));

defineKind("hatch", {
  segments: hatchSegments,
  snapEdges: hatchSegments,
  snapPoints: rectSnapPoints,
  snapBounds: (e) => boxOf([...ownPoints(e), ...(hasLoops(e) ? hatchLoopSegments(e).flat() : [])]),
});

// ---- curves ----------------------------------------------------------------------------------

function circleCurve(e) {
  if (!twoPoints(e)) return null;
  const r = dist(e.a, e.b);
  return r > 0 ? { kind: "circle", c: e.a, r } : null;
}

defineKind("circle", {
  segments: (e) => (twoPoints(e) ? ringSegments(circlePoints(e), false) : []),
  curve: circleCurve,
  snapPoints(e, k, curve) {
    if (k === "center") return [e.a];
    if (k === "quadrant") return quadrants(curve === undefined ? circleCurve(e) : curve);
    return NONE;
  },
  snapBounds(e) {
    if (!twoPoints(e)) return boxOf(ownPoints(e));
    const r = dist(e.a, e.b);
    return boxOf([pt(e.a.x - r, e.a.y - r), pt(e.a.x + r, e.a.y + r)]);
  },
});

const ellipseSegments = (e) => (twoPoints(e) ? ringSegments(ellipseRecordPoints(e), false) : []);

function ellipseCurve(e) {
  if (!twoPoints(e)) return null;
  const rx = Math.abs(e.b.x - e.a.x);
  const ry = Math.abs(e.b.y - e.a.y);
  return rx > 0 && ry > 0 ? { kind: "ellipse", c: e.a, rx, ry } : null;
}

defineKind("ellipse", {
  segments: ellipseSegments,
  nearestEdges: ellipseSegments,
  curve: ellipseCurve,
  snapPoints(e, k, curve) {
    if (k === "center") return [e.a];
    if (k === "quadrant") return quadrants(curve === undefined ? ellipseCurve(e) : curve);
    return NONE;
  },
  snapBounds(e) {
    if (!twoPoints(e)) return boxOf(ownPoints(e));
    const rx = Math.abs(e.b.x - e.a.x);
    const ry = Math.abs(e.b.y - e.a.y);
    return boxOf([pt(e.a.x - rx, e.a.y - ry), pt(e.a.x + rx, e.a.y + ry)]);
  },
});

function arcCurve(e) {
  const arc = arcCircle(e.pts);
  return arc ? { kind: "arc", ...arc } : null;
}

defineKind("arc", {
  segments: (e) => ringSegments(arcPoints(e), false),
  curve: arcCurve,
  snapPoints(e, k, curve) {
    if (k === "end") return Array.isArray(e.pts) && e.pts.length ? [e.pts[0], e.pts[e.pts.length - 1]] : NONE;
    const arc = curve === undefined ? arcCurve(e) : curve;
    if (!arc) return NONE;
    if (k === "mid") {
      const a = arc.start + arc.sweep / 2;
      return [pt(arc.c.x + arc.r * Math.cos(a), arc.c.y + arc.r * Math.sin(a))];
    }
    if (k === "center") return [arc.c];
    if (k === "quadrant") return quadrants(arc);
    return NONE;
  },
  snapBounds(e) {
    const arc = arcCircle(e.pts);
    if (!arc) return boxOf(arcPoints(e));
    // The exact arc reaches an axis extreme wherever one lies on its sweep.
    const out = [...e.pts.slice(0, 3), arc.c];
    for (let k = 0; k < 4; k++) {
      const a = (k * Math.PI) / 2;
      if (angleOnArc(a, arc.start, arc.sweep))
        out.push(pt(arc.c.x + arc.r * Math.cos(a), arc.c.y + arc.r * Math.sin(a)));
    }
    return boxOf(out);
  },
});

// ---- text ------------------------------------------------------------------------------------

defineKind("text", {
  segments: () => [],
  // the insertion point is no end point; a second point or vertices, where present, are
  snapPoints: (e, k) => (k === "end" ? ownPoints(e).slice(1) : k === "insertion" ? [e.a] : NONE),
  snapBounds: (e) => boxOf([e.a, ...(Array.isArray(e.pts) ? e.pts : [])]),
});

// ---- dispatch for records of any kind ---------------------------------------------------------

/** Segment decomposition of an entity of any kind (none for unknown kinds or non-records). */
export function entitySegments(e) {
  if (!e || typeof e !== "object") return [];
  const kind = kinds.get(e.type);
  return kind && kind.segments ? kind.segments(e) : [];
}

/** Snap bounds of an entity of any kind; unknown kinds are boxed by the points they carry. */
export function entitySnapBounds(e) {
  if (!e || typeof e !== "object") return null;
  const kind = kinds.get(e.type);
  return kind && kind.snapBounds ? kind.snapBounds(e) : pointsBounds(e);
}
