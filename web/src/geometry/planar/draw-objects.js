// The records the drawing tools create from their points: pure functions, so every tool's result
// is tested without a view. Points are world [x, y, z]; planes come from working-plane.js.
import {
  curvePoints,
  makeObject,
  normaliseCurve,
  normaliseProfile,
  requireMeasure,
  signedArea,
} from "../../model/index.js";
import { fixedPlane, fromPlane, toPlane } from "./working-plane.js";
import { wallFromPoints } from "../wall-create.js";
import { beamAt, columnAt, layeredFloorAt } from "../bim.js";

/** Shortest line or dimension (m). */
export const MIN_LENGTH = 0.0001;
/** Points of a circle profile. */
export const CIRCLE_POINTS = 48;

const distance = (a, b) => Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
const xy = () => fixedPlane("xy");

/** A `line` through two points at least 0.0001 m apart. */
export function lineFromPoints(a, b) {
  if (!(distance(a, b) >= MIN_LENGTH)) throw new Error("La línea necesita longitud.");
  return makeObject("line", { points: [a.slice(0, 3), b.slice(0, 3)] });
}

/** A `line` through several points (a route): consecutive repeats dropped, at least two left. */
export function polylineFromPoints(points, name = "Recorrido") {
  const kept = [];
  for (const p of points)
    if (!kept.length || distance(kept[kept.length - 1], p) >= MIN_LENGTH) kept.push(p.slice(0, 3));
  if (kept.length < 2) throw new Error("La línea necesita longitud.");
  return makeObject("line", { points: kept }, { name });
}

/** A `dimension` between two points at least 0.0001 m apart, offset 0.5. */
export function dimensionFromPoints(a, b) {
  if (!(distance(a, b) >= MIN_LENGTH)) throw new Error("La cota necesita longitud.");
  return makeObject("dimension", { a: a.slice(0, 3), b: b.slice(0, 3), offset: 0.5 });
}

/** A flat profile on a plane: outline in plane coordinates relative to its first point. */
function flatProfile(plane, origin, outline, name) {
  return makeObject("profile", { points: outline, h: 0 }, { name, pos: origin.slice(0, 3), rot: plane.rot.slice() });
}

/**
 * The rectangle between two corners on the working plane: a flat `profile` whose origin is the
 * first corner, its plane's rotation, and the four corners in plane coordinates.
 */
export function rectangleProfile(plane = xy(), a, b) {
  const frame = { ...plane, origin: a };
  const [du, dv] = toPlane(frame, b);
  requireMeasure(Math.abs(du), "Ancho");
  requireMeasure(Math.abs(dv), "Alto");
  return rectangleOfSize(plane, a, du, dv);
}

/** The rectangle of width `du` and depth `dv` (signed, plane coordinates) from corner `a`. */
export function rectangleOfSize(plane = xy(), a, du, dv) {
  requireMeasure(Math.abs(du), "Ancho");
  requireMeasure(Math.abs(dv), "Alto");
  let outline = [
    [0, 0],
    [du, 0],
    [du, dv],
    [0, dv],
  ];
  // Counter-clockwise, still starting at the first corner.
  if (signedArea(outline) < 0) outline = [outline[0], outline[3], outline[2], outline[1]];
  return flatProfile(plane, a, outline, "Rectángulo");
}

/** "Perfil circular": 48 points on the circle of a centre and a point of it, in the working plane. */
export function circleProfile(plane = xy(), centre, point) {
  const [u, v] = toPlane({ ...plane, origin: centre }, point);
  return circleOfRadius(plane, centre, Math.hypot(u, v));
}

export function circleOfRadius(plane = xy(), centre, radius) {
  requireMeasure(radius, "Radio");
  const outline = [];
  for (let i = 0; i < CIRCLE_POINTS; i++) {
    const a = (2 * Math.PI * i) / CIRCLE_POINTS;
    outline.push([radius * Math.cos(a), radius * Math.sin(a)]);
  }
  return flatProfile(plane, centre, outline, "Perfil circular");
}

/** A polygon profile through its vertices (plane coordinates relative to the first one). */
export function polygonProfile(plane = xy(), points) {
  if (points.length < 3) throw new Error("El perfil necesita al menos tres puntos y un área mayor que cero.");
  const frame = { ...plane, origin: points[0] };
  const outline = normaliseProfile(points.map((p) => toPlane(frame, p)));
  return flatProfile(plane, points[0], outline, "Polígono");
}

/** A wall from two picked points (the default wall, or the BIM workspace type). */
export function wallFromClicks(a, b, options) {
  return wallFromPoints(a, b, options);
}

/**
 * The object that a one-click tool places at a point, and whether it keeps its own material.
 * @param {string} tool box, slab, cylinder, roof, stair, furniture, floor, screed, column, beam
 * @param {number[]} point
 * @param {{furnitureKind?: string, level?: string, columnType?: object}} [options] `columnType`: the
 *   BIM workspace's column (checked), else the default column
 * @returns {{object: object, keepMaterial: boolean}}
 */
export function placedObject(tool, point, options = {}) {
  const pos = point.slice(0, 3);
  const level = options.level;
  switch (tool) {
    case "box":
    case "slab":
    case "cylinder":
    case "stair":
      return { object: makeObject(tool, {}, { pos }), keepMaterial: false };
    case "roof":
      return { object: makeObject("roof", {}, { pos, material: "dark" }), keepMaterial: true };
    case "furniture":
      return {
        object: makeObject("furniture", { kind: options.furnitureKind || "sofa" }, { pos }),
        keepMaterial: false,
      };
    case "floor":
    case "screed":
      return { object: layeredFloorAt(tool, pos, level), keepMaterial: false };
    case "column": {
      const object = columnAt(pos, options.columnType, level);
      object.material = "concrete";
      return { object, keepMaterial: true };
    }
    case "beam": {
      const object = beamAt(pos, level);
      object.material = "concrete";
      return { object, keepMaterial: true };
    }
    default:
      throw new Error("Herramienta desconocida.");
  }
}

/** Most control points of a smooth curve. */
export const MAX_CURVE_POINTS = 64;
export const CURVE_LIMIT_MESSAGE = "La curva admite hasta 64 puntos de control. Confirma con Enter o Terminar curva.";

/** "Curva suave": a line with the `curve16` spline of the points (48 segments, tension 0.5). */
export function smoothCurve(controls) {
  const record = normaliseCurve({
    kind: "spline",
    controls: controls.map((p) => p.slice(0, 3)),
    segments: 48,
    tension: 0.5,
  });
  return makeObject("line", { points: curvePoints(record), curve16: record }, { name: "Curva suave" });
}

/** "Arco": a line with the `curve16` arc record around a centre. */
export function arcLine(centre, { radius = 3, start = 0, angle = 90, segments = 48 } = {}) {
  const record = normaliseCurve({ kind: "arc", radius, start, angle, segments });
  return makeObject(
    "line",
    { points: curvePoints(record), curve16: record },
    { name: "Arco", pos: centre.slice(0, 3) },
  );
}

/**
 * "Arco por 3 puntos": the arc of 48 segments from `a` through `m` to `b` on the working plane; its
 * first and last points are exactly the clicked ones.
 */
export function arcThroughPoints(plane = xy(), a, m, b) {
  const frame = { ...plane, origin: a };
  const off = (p) => Math.abs((p[0] - a[0]) * plane.n[0] + (p[1] - a[1]) * plane.n[1] + (p[2] - a[2]) * plane.n[2]);
  if (off(m) > 1e-5 || off(b) > 1e-5) throw new Error("Los tres puntos deben estar en el mismo plano horizontal.");
  const pa = [0, 0];
  const pm = toPlane(frame, m);
  const pb = toPlane(frame, b);
  const twice = pm[0] * pb[1] - pm[1] * pb[0];
  if (!(Math.abs(twice) >= 1e-9)) throw new Error("Los puntos son colineales; cambia el punto intermedio.");
  // Circumcentre of (0, 0), pm, pb.
  const dm = pm[0] * pm[0] + pm[1] * pm[1];
  const db = pb[0] * pb[0] + pb[1] * pb[1];
  const cx = (pb[1] * dm - pm[1] * db) / (2 * twice);
  const cy = (pm[0] * db - pb[0] * dm) / (2 * twice);
  const r = Math.hypot(cx, cy);
  if (!Number.isFinite(r) || r > 100000) throw new Error("Arco fuera de los límites del modelo.");
  const angle = (p) => Math.atan2(p[1] - cy, p[0] - cx);
  const turn = (x) => ((x % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
  const a0 = angle(pa);
  const s = turn(angle(pb) - a0);
  const sweep = turn(angle(pm) - a0) <= s + 1e-9 ? s : s - 2 * Math.PI;
  const points = [a.slice(0, 3)];
  for (let i = 1; i < 48; i++) {
    const t = a0 + (sweep * i) / 48;
    points.push(fromPlane(frame, [cx + r * Math.cos(t), cy + r * Math.sin(t)]));
  }
  points.push(b.slice(0, 3));
  return makeObject("line", { points }, { name: "Arco por 3 puntos" });
}

/** "Trazo a mano alzada": the stroke's points as a line. */
export function freehandLine(points) {
  return polylineFromPoints(points, "Trazo a mano alzada");
}
