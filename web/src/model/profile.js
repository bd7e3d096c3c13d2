// Outlines of `profile` objects and their holes: simple polygons stored counter-clockwise.
import { hasCrossing } from "./profile-crossing.js";

const MAX_COORDINATE = 100000;
/** Points closer than this (m) are one point. */
const SAME_POINT = 1e-7;
const MIN_AREA = 1e-8;
/** Points of an outline and all its holes together. */
export const MAX_PROFILE_POINTS = 10000;

function toPoint(p) {
  if (Array.isArray(p)) return [Number(p[0]), Number(p[1])];
  if (p && typeof p === "object") return [Number(p.x), Number(p.y)];
  return [NaN, NaN];
}

/** Signed shoelace area; positive for counter-clockwise outlines. */
export function signedArea(points) {
  let sum = 0;
  for (let i = 0, n = points.length; i < n; i++) {
    const [x0, y0] = points[i];
    const [x1, y1] = points[(i + 1) % n];
    sum += x0 * y1 - x1 * y0;
  }
  return sum / 2;
}

/**
 * Drops, going backwards, every point within SAME_POINT of its successor (cyclically), as one
 * pass: removing them one at a time from the list would cost a shift of the rest each.
 */
function dropCoincident(pts, near) {
  const kept = []; // backwards: the last one kept is the successor of the point looked at
  let i = pts.length - 1;
  for (; i >= 0 && i + 1 + kept.length > 1; i--) {
    const successor = kept.length ? kept[kept.length - 1] : pts[0];
    if (!near(pts[i], successor)) kept.push(pts[i]);
  }
  return pts.slice(0, i + 1).concat(kept.reverse());
}

/** Total number of points of an outline and its holes, counting only what is a list. */
export function profilePointCount(points, holes) {
  let count = Array.isArray(points) ? points.length : 0;
  if (Array.isArray(holes)) for (const hole of holes) if (Array.isArray(hole)) count += hole.length;
  return count;
}

/**
 * The normalised outline: numbers only, the closing repeat and coincident points dropped,
 * refused when degenerate or self-crossing, and turned counter-clockwise.
 * @param {unknown} points list of [x, y] (or {x, y})
 * @returns {number[][]}
 */
export function normaliseProfile(points) {
  if (!Array.isArray(points)) throw new Error("Coordenadas inválidas.");
  let pts = points.map(toPoint);
  for (const [x, y] of pts) {
    if (!Number.isFinite(x) || !Number.isFinite(y) || Math.abs(x) > MAX_COORDINATE || Math.abs(y) > MAX_COORDINATE) {
      throw new Error("Coordenadas inválidas.");
    }
  }
  const near = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1]) <= SAME_POINT;
  if (pts.length > 1 && near(pts[pts.length - 1], pts[0])) pts.pop();
  pts = dropCoincident(pts, near);
  if (pts.length < 3 || Math.abs(signedArea(pts)) < MIN_AREA) {
    throw new Error("El perfil necesita al menos tres puntos y un área mayor que cero.");
  }
  if (hasCrossing(pts)) throw new Error("El perfil se cruza. Dibuja un contorno simple.");
  if (signedArea(pts) < 0) pts.reverse();
  return pts;
}
