// Curve parameters of a line (`curve16`): a smooth spline through control points or a circular arc.
// The line keeps the sampled points; the record must reproduce them. Plain arithmetic, no three.js
// (the sampling matches three.js's CatmullRomCurve3 of the "catmullrom" kind, open).

const MAX_COORD = 100000;
const MATCH = 1e-5;

const isPoint = (p) =>
  Array.isArray(p) &&
  p.length === 3 &&
  p.every((v) => typeof v === "number" && Number.isFinite(v) && Math.abs(v) <= MAX_COORD);

function cubic(x0, x1, x2, x3, tension, t) {
  const c0 = x1;
  const c1 = tension * (x2 - x0);
  const t1 = tension * (x3 - x1);
  const c2 = -3 * x1 + 3 * x2 - 2 * c1 - t1;
  const c3 = 2 * x1 - 2 * x2 + c1 + t1;
  return c0 + c1 * t + c2 * t * t + c3 * t * t * t;
}

/** The point of the open Catmull-Rom curve at parameter t ∈ [0, 1]. */
function splinePoint(points, tension, t) {
  const l = points.length;
  const p = (l - 1) * t;
  let i = Math.floor(p);
  let w = p - i;
  if (w === 0 && i === l - 1) {
    i = l - 2;
    w = 1;
  }
  const p1 = points[i];
  const p2 = points[i + 1];
  const p0 = i > 0 ? points[i - 1] : p1.map((v, k) => 2 * v - points[1][k]);
  const p3 = i + 2 < l ? points[i + 2] : p2.map((v, k) => 2 * v - points[l - 2][k]);
  return [0, 1, 2].map((k) => cubic(p0[k], p1[k], p2[k], p3[k], tension, w));
}

/** The points of a spline record: `segments` + 1 evenly spaced parameter values. */
export function splinePoints(controls, segments = 48, tension = 0.5) {
  const out = [];
  for (let d = 0; d <= segments; d++) out.push(splinePoint(controls, tension, d / segments));
  return out;
}

/** The points of an arc record: radius × (cos a, sin a, 0), a = start + angle × i / segments (degrees). */
export function arcPoints(radius = 3, start = 0, angle = 90, segments = 48) {
  const out = [];
  for (let i = 0; i <= segments; i++) {
    const a = ((start + (angle * i) / segments) * Math.PI) / 180;
    out.push([radius * Math.cos(a), radius * Math.sin(a), 0]);
  }
  return out;
}

/** The points a checked record generates. */
export function curvePoints(record) {
  return record.kind === "spline"
    ? splinePoints(record.controls, record.segments, record.tension)
    : arcPoints(record.radius, record.start, record.angle, record.segments);
}

/** A record with its defaults, checked; fails with the curve's messages. */
export function normaliseCurve(record) {
  if (!record || typeof record !== "object" || (record.kind !== "spline" && record.kind !== "arc")) {
    throw new Error("Curva desconocida.");
  }
  const segments = record.segments ?? 48;
  const segmentsOk = Number.isInteger(segments) && segments >= 8 && segments <= 256;
  if (record.kind === "spline") {
    const controls = record.controls;
    if (!Array.isArray(controls) || controls.length < 3 || controls.length > 64 || !controls.every(isPoint)) {
      throw new Error("Una curva necesita entre 3 y 64 puntos válidos.");
    }
    for (let i = 1; i < controls.length; i++) {
      const d = Math.hypot(...controls[i].map((v, k) => v - controls[i - 1][k]));
      if (!(d >= 1e-6)) throw new Error("Separa los puntos consecutivos de la curva.");
    }
    const tension = record.tension ?? 0.5;
    if (!segmentsOk || typeof tension !== "number" || !(tension >= 0 && tension <= 1)) {
      throw new Error("Usa 8–256 segmentos y tensión entre 0 y 1.");
    }
    return { kind: "spline", controls: controls.map((p) => p.slice()), segments, tension };
  }
  const radius = record.radius ?? 3;
  const start = record.start ?? 0;
  const angle = record.angle ?? 90;
  const ok =
    typeof radius === "number" &&
    radius > 0 &&
    radius <= MAX_COORD &&
    typeof start === "number" &&
    Number.isFinite(start) &&
    typeof angle === "number" &&
    Math.abs(angle) >= 0.01 &&
    Math.abs(angle) <= 360 &&
    segmentsOk;
  if (!ok) throw new Error("Revisa radio, ángulo (hasta 360°) y segmentos (8–256).");
  return { kind: "arc", radius, start, angle, segments };
}

/**
 * The document validator of `curve16` (registered under that key): the normalised record, after
 * checking that the line's points are the ones it generates (within 1e-5 m per coordinate).
 */
export function validateCurve16(record, context) {
  const curve = normaliseCurve(record);
  const points = context?.params?.points;
  const expected = curvePoints(curve);
  const same =
    Array.isArray(points) &&
    points.length === expected.length &&
    points.every(
      (p, i) => Array.isArray(p) && p.length === 3 && p.every((v, k) => Math.abs(v - expected[i][k]) <= MATCH),
    );
  if (!same) throw new Error("La curva no coincide con sus parámetros.");
  return curve;
}
