// Parallel offsets in plan: of a convex contour (profiles, their holes the other way) and of a
// horizontal polyline. Distances in metres; positive enlarges a contour and moves a line left.
import { newObjectId, normaliseProfile as normaliseContour } from "../../model/index.js";

const DISTANCE = "Indica una distancia distinta de cero.";

function checkDistance(s) {
  if (typeof s !== "number" || !Number.isFinite(s) || s === 0 || Math.abs(s) > 100000) throw new Error(DISTANCE);
}

const cross = (a, b) => a[0] * b[1] - a[1] * b[0];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1]];
const unit = (v) => {
  const l = Math.hypot(v[0], v[1]);
  return [v[0] / l, v[1] / l];
};

/** Intersection of the lines p + t·d and q + u·e (directions not parallel). */
function meet(p, d, q, e) {
  const t = cross(sub(q, p), e) / cross(d, e);
  return [p[0] + t * d[0], p[1] + t * d[1]];
}

/**
 * The contour moved outwards by `s` (inwards when negative); it must be convex.
 * @param {number[][]} contour
 * @param {number} s
 */
export function offsetConvexContour(contour, s) {
  const pts = normaliseContour(contour);
  checkDistance(s);
  const n = pts.length;
  const dirs = pts.map((p, i) => unit(sub(pts[(i + 1) % n], p)));
  for (let i = 0; i < n; i++) {
    if (cross(dirs[(i + n - 1) % n], dirs[i]) < -1e-9)
      throw new Error("Este contorno paralelo admite perfiles convexos.");
  }
  // Edge i moved along its outward (right-hand) normal.
  const moved = pts.map((p, i) => [p[0] + dirs[i][1] * s, p[1] - dirs[i][0] * s]);
  const out = [];
  for (let i = 0; i < n; i++) {
    const prev = (i + n - 1) % n;
    if (cross(dirs[prev], dirs[i]) < 1e-9) throw new Error("El perfil tiene aristas colineales; simplifícalo.");
    out.push(meet(moved[prev], dirs[prev], moved[i], dirs[i]));
  }
  if (s < 0) {
    for (const v of out) {
      for (let i = 0; i < n; i++) {
        // Outside an edge = on its right-hand side.
        if (cross(dirs[i], sub(v, moved[i])) < -1e-6) throw new Error("El desplazamiento colapsa el perfil.");
      }
    }
  }
  return normaliseContour(out);
}

function offsetLine(points, s) {
  const z = points[0][2];
  if (points.some((p) => Math.abs(p[2] - z) > 1e-6))
    throw new Error("Offset en planta necesita un trazado horizontal.");
  const segments = [];
  for (let i = 0; i + 1 < points.length; i++) {
    const d = sub(points[i + 1], points[i]);
    if (Math.hypot(d[0], d[1]) < 1e-7) throw new Error("El trazado tiene puntos repetidos.");
    const u = unit(d);
    const normal = [-u[1] * s, u[0] * s]; // left of the direction of travel
    segments.push({
      a: [points[i][0] + normal[0], points[i][1] + normal[1]],
      b: [points[i + 1][0] + normal[0], points[i + 1][1] + normal[1]],
      u,
    });
  }
  const out = [segments[0].a];
  for (let i = 1; i < segments.length; i++) {
    const prev = segments[i - 1];
    const next = segments[i];
    let p;
    if (Math.abs(cross(prev.u, next.u)) < 1e-8) {
      if (prev.u[0] * next.u[0] + prev.u[1] * next.u[1] < 0) throw new Error("El trazado vuelve sobre sí mismo.");
      p = next.a;
    } else {
      p = meet(prev.a, prev.u, next.a, next.u);
      if (Math.hypot(p[0] - points[i][0], p[1] - points[i][1]) > 20 * Math.abs(s)) {
        throw new Error("La esquina es demasiado aguda. Reduce la distancia o divide el trazado.");
      }
    }
    out.push(p);
  }
  out.push(segments.at(-1).b);
  return out.map(([x, y]) => [x, y, z]);
}

/**
 * A new object beside `object` (a profile or a horizontal line) at distance `s`.
 * @param {object} object
 * @param {number} s
 * @param {() => string} [idSource]
 */
export function offsetObject(object, s, idSource = newObjectId) {
  checkDistance(s);
  const copy = JSON.parse(JSON.stringify(object));
  copy.id = idSource();
  copy.name = object.name + " · offset";
  delete copy.component20;
  if (object.type === "profile") {
    copy.params.points = offsetConvexContour(object.params.points, s);
    if (Array.isArray(object.params.holes))
      copy.params.holes = object.params.holes.map((hole) => offsetConvexContour(hole, -s));
  } else if (object.type === "line") {
    copy.params = { points: offsetLine(object.params.points, s) };
  } else {
    throw new Error("Selecciona un perfil convexo, una línea o un recorrido horizontal.");
  }
  return copy;
}
