// How each entity kind is moved, rotated, mirrored, scaled and reshaped by its grips: the
// `transform`, `grips` and `moveGrip` traits of the kind registry. Pure functions; a record is
// never changed in place, the result is a fresh record that keeps every field it does not know.
//
// An affine map t is {a, b, c, d, e, f, kind}: x' = a·x + c·y + e, y' = b·x + d·y + f, and kind one
// of "move", "rotate", "mirror", "scale" (what a refusal depends on).
import { defineKind, kindOf } from "./entity-kinds.js";
import { cloneRecord, isPoint } from "./entity-records.js";
import { dimensionLine, rectCorners } from "./entity-geometry.js";
import { pt } from "./plane-geometry.js";

export const UNSUPPORTED_TRANSFORM =
  "Esta transformación aún no admite elipses giradas o este hachurado; no se modificó el dibujo";

const STEP_TOLERANCE = 1e-7;

/** cos and sin of an angle, exact when the angle is within 1e-7 of a multiple of 90°. */
function exactTurn(angle) {
  const quarter = angle / (Math.PI / 2);
  const k = Math.round(quarter);
  if (Math.abs(quarter - k) * (Math.PI / 2) <= STEP_TOLERANCE) {
    const m = ((k % 4) + 4) % 4;
    return [
      [1, 0],
      [0, 1],
      [-1, 0],
      [0, -1],
    ][m];
  }
  return [Math.cos(angle), Math.sin(angle)];
}

/** True when `angle` is within 1e-7 rad of a multiple of `step`. */
export function isAngleStep(angle, step) {
  const q = angle / step;
  return Math.abs(q - Math.round(q)) * step <= STEP_TOLERANCE;
}

export const translation = (dx, dy) => ({ a: 1, b: 0, c: 0, d: 1, e: dx, f: dy, kind: "move" });

/** Rotation by `angle` (radians, counter-clockwise) about `center`. */
export function rotation(angle, center) {
  const [cos, sin] = exactTurn(angle);
  return {
    a: cos,
    b: sin,
    c: -sin,
    d: cos,
    e: center.x - cos * center.x + sin * center.y,
    f: center.y - sin * center.x - cos * center.y,
    kind: "rotate",
  };
}

/** Uniform scaling by `factor` about `center`. */
export function scaling(factor, center) {
  return {
    a: factor,
    b: 0,
    c: 0,
    d: factor,
    e: center.x * (1 - factor),
    f: center.y * (1 - factor),
    kind: "scale",
  };
}

/** Reflection across the line through `p` with direction angle `angle`. */
export function reflection(p, angle) {
  const [cos2, sin2] = exactTurn(2 * angle);
  return {
    a: cos2,
    b: sin2,
    c: sin2,
    d: -cos2,
    e: p.x - cos2 * p.x - sin2 * p.y,
    f: p.y - sin2 * p.x + cos2 * p.y,
    kind: "mirror",
  };
}

export function mapPoint(t, p) {
  if (!isPoint(p)) return p;
  return { ...p, x: t.a * p.x + t.c * p.y + t.e, y: t.b * p.x + t.d * p.y + t.f };
}

const mapVector = (t, v) => pt(t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y);
const determinant = (t) => t.a * t.d - t.b * t.c;
/** Length factor of a similarity map. */
export const scaleOf = (t) => Math.sqrt(Math.abs(determinant(t)));

/** True when the map sends the axes onto the axes (no turn but by quarter turns). */
export function isAxisAligned(t) {
  const eps = 1e-12 * (Math.abs(t.a) + Math.abs(t.b) + Math.abs(t.c) + Math.abs(t.d));
  return (Math.abs(t.b) <= eps && Math.abs(t.c) <= eps) || (Math.abs(t.a) <= eps && Math.abs(t.d) <= eps);
}

/** The points every kind carries, mapped: a, b, every vertex and loop point, and anchors. */
function mapOwnPoints(e, t) {
  const out = cloneRecord(e);
  for (const key of ["a", "b", "textAlignmentPoint", "hatchOrigin"])
    if (isPoint(out[key])) out[key] = mapPoint(t, out[key]);
  if (Array.isArray(out.pts)) out.pts = out.pts.map((p) => mapPoint(t, p));
  if (Array.isArray(out.hatchLoops))
    out.hatchLoops = out.hatchLoops.map((loop) => (Array.isArray(loop) ? loop.map((p) => mapPoint(t, p)) : loop));
  return out;
}

const generic = (e, t) => mapOwnPoints(e, t);
const twoPoints = (e) => isPoint(e.a) && isPoint(e.b);

// ---- transforms by kind ------------------------------------------------------------------------

for (const type of ["point", "line", "leader", "poly", "polygon", "circle", "arc"])
  defineKind(type, { transform: generic });

for (const type of ["dim", "dimaligned"]) {
  defineKind(type, {
    transform(e, t) {
      const out = mapOwnPoints(e, t);
      // a reflection turns the left normal into the right one: the line stays where it was drawn
      if (Number.isFinite(e.dimOffset)) out.dimOffset = e.dimOffset * scaleOf(t) * Math.sign(determinant(t) || 1);
      return out;
    },
  });
}

defineKind("rect", {
  transform(e, t) {
    if (isAxisAligned(t) || !twoPoints(e)) return mapOwnPoints(e, t);
    // a turned rectangle is no longer axis-aligned: it becomes the polygon of its corners
    const out = mapOwnPoints(e, t);
    out.type = "polygon";
    out.pts = rectCorners(e.a, e.b).map((p) => mapPoint(t, p));
    delete out.a;
    delete out.b;
    return out;
  },
});

defineKind("hatch", {
  transform(e, t) {
    const turns = t.kind === "rotate" || t.kind === "mirror";
    if (turns && (String(e.hatchPattern || "").toUpperCase() !== "SOLID" || !isAxisAligned(t)))
      throw new Error(UNSUPPORTED_TRANSFORM);
    return mapOwnPoints(e, t);
  },
});

defineKind("ellipse", {
  transform(e, t) {
    if (!isAxisAligned(t)) throw new Error(UNSUPPORTED_TRANSFORM);
    const out = mapOwnPoints(e, t);
    if (!twoPoints(e)) return out;
    // the semi-axes go where the map sends the axes: a quarter turn swaps them
    const vx = mapVector(t, pt(Math.abs(e.b.x - e.a.x), 0));
    const vy = mapVector(t, pt(0, Math.abs(e.b.y - e.a.y)));
    out.b = { ...out.b, x: out.a.x + Math.abs(vx.x) + Math.abs(vy.x), y: out.a.y + Math.abs(vx.y) + Math.abs(vy.y) };
    return out;
  },
});

const DEFAULT_TEXT_HEIGHT = 0.4;

defineKind("text", {
  transform(e, t) {
    const out = mapOwnPoints(e, t);
    const r = ((Number.isFinite(e.textRotation) ? e.textRotation : 0) * Math.PI) / 180;
    const base = mapVector(t, pt(Math.cos(r), Math.sin(r)));
    let deg = (Math.atan2(base.y, base.x) * 180) / Math.PI;
    if (Math.abs(deg - Math.round(deg)) < 1e-9) deg = Math.round(deg);
    out.textRotation = deg;
    if (t.kind === "scale") {
      const s = scaleOf(t);
      out.textHeightWorld = (Number.isFinite(e.textHeightWorld) ? e.textHeightWorld : DEFAULT_TEXT_HEIGHT) * s;
      if (Number.isFinite(e.mtextWidthWorld)) out.mtextWidthWorld = e.mtextWidthWorld * s;
      if (Number.isFinite(e.textFitWidthWorld)) out.textFitWidthWorld = e.textFitWidthWorld * s;
    }
    return out;
  },
});

/** The record mapped by t; kinds nobody defined map the points they carry. Throws the refusal. */
export function transformEntity(e, t) {
  const kind = kindOf(e.type);
  return kind && kind.transform ? kind.transform(e, t) : mapOwnPoints(e, t);
}

// ---- grips -----------------------------------------------------------------------------------

const NONE = Object.freeze([]);
const pointGrip = (key, p) => (isPoint(p) ? [{ key, p: pt(p.x, p.y) }] : []);
const endGrips = (e) => [...pointGrip("a", e.a), ...pointGrip("b", e.b)];

function setPoint(e, key, p) {
  const out = cloneRecord(e);
  out[key] = { ...(isPoint(e[key]) ? e[key] : {}), x: p.x, y: p.y };
  return out;
}

function vertexGrips(e) {
  if (!Array.isArray(e.pts)) return NONE;
  const out = [];
  e.pts.forEach((p, k) => out.push(...pointGrip(`v${k}`, p)));
  return out;
}

function moveVertex(e, key, p) {
  const k = Number(key.slice(1));
  const out = cloneRecord(e);
  if (!Array.isArray(out.pts) || !isPoint(out.pts[k])) return out;
  out.pts[k] = { ...out.pts[k], x: p.x, y: p.y };
  return out;
}

for (const type of ["line", "leader"]) defineKind(type, { grips: endGrips, moveGrip: setPoint });
for (const type of ["point", "text"]) {
  defineKind(type, {
    grips: (e) => pointGrip("a", e.a),
    moveGrip(e, key, p) {
      // a text's alignment point travels with its insertion point
      if (type === "text" && isPoint(e.textAlignmentPoint) && isPoint(e.a))
        return transformEntity(e, translation(p.x - e.a.x, p.y - e.a.y));
      return setPoint(e, "a", p);
    },
  });
}

for (const type of ["dim", "dimaligned"]) {
  defineKind(type, {
    grips(e) {
      if (!twoPoints(e)) return endGrips(e);
      const line = dimensionLine(e);
      return [...endGrips(e), { key: "dimOffset", p: pt((line.a.x + line.b.x) / 2, (line.a.y + line.b.y) / 2) }];
    },
    moveGrip(e, key, p) {
      if (key !== "dimOffset") return setPoint(e, key, p);
      const out = cloneRecord(e);
      const len = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
      if (len > 0) out.dimOffset = ((p.x - e.a.x) * -(e.b.y - e.a.y) + (p.y - e.a.y) * (e.b.x - e.a.x)) / len;
      return out;
    },
  });
}

function rectGrips(e) {
  if (!twoPoints(e)) return endGrips(e);
  return rectCorners(e.a, e.b).map((p, k) => ({ key: `c${k}`, p }));
}

// corner k takes its x from a or b and its y from a or b (corners counter-clockwise from a)
const CORNER_SOURCES = [
  ["a", "a"],
  ["b", "a"],
  ["b", "b"],
  ["a", "b"],
];

function moveRectCorner(e, key, p) {
  const k = Number(key.slice(1));
  const source = CORNER_SOURCES[k];
  if (!source) return setPoint(e, key, p);
  const out = cloneRecord(e);
  out[source[0]] = { ...out[source[0]], x: p.x };
  out[source[1]] = { ...out[source[1]], y: p.y };
  return out;
}

defineKind("rect", { grips: rectGrips, moveGrip: moveRectCorner });

const hasLoops = (e) => Array.isArray(e.hatchLoops) && e.hatchLoops.length > 0;

function loopGrips(e) {
  const out = [];
  e.hatchLoops.forEach((loop, l) => {
    if (Array.isArray(loop)) loop.forEach((p, k) => out.push(...pointGrip(`l${l}:${k}`, p)));
  });
  return out;
}

function moveLoopVertex(e, key, p) {
  const [l, k] = key.slice(1).split(":").map(Number);
  const out = cloneRecord(e);
  const loop = out.hatchLoops[l];
  if (!Array.isArray(loop) || !isPoint(loop[k])) return out;
  loop[k] = { ...loop[k], x: p.x, y: p.y };
  if (l === 0 && Array.isArray(out.pts) && isPoint(out.pts[k])) out.pts[k] = { ...out.pts[k], x: p.x, y: p.y };
  return out;
}

defineKind("hatch", {
  grips: (e) => (hasLoops(e) ? loopGrips(e) : rectGrips(e)),
  moveGrip: (e, key, p) => (key.startsWith("l") ? moveLoopVertex(e, key, p) : moveRectCorner(e, key, p)),
});
defineKind("polygon", {
  grips: (e) => (hasLoops(e) ? loopGrips(e) : vertexGrips(e)),
  moveGrip: (e, key, p) => (key.startsWith("l") ? moveLoopVertex(e, key, p) : moveVertex(e, key, p)),
});
for (const type of ["poly", "arc"]) defineKind(type, { grips: vertexGrips, moveGrip: moveVertex });

function centreMove(e, p) {
  return isPoint(e.a) ? transformEntity(e, translation(p.x - e.a.x, p.y - e.a.y)) : setPoint(e, "a", p);
}

defineKind("circle", {
  grips(e) {
    if (!twoPoints(e)) return pointGrip("a", e.a);
    const r = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
    const c = e.a;
    return [
      { key: "a", p: pt(c.x, c.y) },
      { key: "r0", p: pt(c.x + r, c.y) },
      { key: "r1", p: pt(c.x, c.y + r) },
      { key: "r2", p: pt(c.x - r, c.y) },
      { key: "r3", p: pt(c.x, c.y - r) },
    ];
  },
  moveGrip: (e, key, p) => (key === "a" ? centreMove(e, p) : setPoint(e, "b", p)),
});

defineKind("ellipse", {
  grips(e) {
    if (!twoPoints(e)) return pointGrip("a", e.a);
    const rx = Math.abs(e.b.x - e.a.x);
    const ry = Math.abs(e.b.y - e.a.y);
    const c = e.a;
    return [
      { key: "a", p: pt(c.x, c.y) },
      { key: "rx+", p: pt(c.x + rx, c.y) },
      { key: "rx-", p: pt(c.x - rx, c.y) },
      { key: "ry+", p: pt(c.x, c.y + ry) },
      { key: "ry-", p: pt(c.x, c.y - ry) },
    ];
  },
  moveGrip(e, key, p) {
    if (key === "a") return centreMove(e, p);
    const out = cloneRecord(e);
    if (key.startsWith("rx")) out.b = { ...out.b, x: e.a.x + Math.abs(p.x - e.a.x) };
    else out.b = { ...out.b, y: e.a.y + Math.abs(p.y - e.a.y) };
    return out;
  },
});

/** Grips of an entity of any kind. */
export function entityGrips(e) {
  const kind = e && kindOf(e.type);
  return kind && kind.grips ? kind.grips(e) : NONE;
}

/** The record with grip `key` dragged to p. */
export function moveEntityGrip(e, key, p) {
  const kind = kindOf(e.type);
  return kind && kind.moveGrip ? kind.moveGrip(e, key, p) : cloneRecord(e);
}
