// The point rule of the drawing tools: how a pointer ray becomes a 3D point, in the fixed order
// face plane → plane intersection → ground at the working elevation → grid → object snap, then
// ortho or axis lock relative to the last pending point. Pure: the caller casts the ray, finds the
// face under the pointer and answers object-snap queries.
import {
  facePlane,
  fixedPlane,
  isHorizontalXY,
  planeThrough,
  rayGround,
  rayPlane,
  toPlane,
  fromPlane,
} from "./working-plane.js";

/** Tools that draw on the working plane when it is not `xy`. */
export const PLANE_TOOLS = Object.freeze([
  "line",
  "rect",
  "circle",
  "polygon",
  "curve16",
  "route",
  "arc3p50",
  "freehand50",
]);
/** Tools whose first point may take the plane of the face under the pointer (plane choice `auto`). */
export const FACE_PLANE_TOOLS = Object.freeze(["line", "rect"]);
/** Tools that ortho constrains. */
export const ORTHO_TOOLS = Object.freeze([
  "line",
  "wall",
  "beam",
  "route",
  "roadpath20",
  "polygon",
  "measure",
  "tape42",
]);
/** Tools whose ortho `auto` may choose Z. */
const ORTHO_Z_TOOLS = ["line", "tape42"];
/** Axis lock: the largest component must be at least this share of the segment's length. */
export const AXIS_LOCK_SHARE = 1 - 0.015;
/** A polygon closes when clicked this near its first vertex (m), once it has three. */
export const POLYGON_CLOSE_DISTANCE = 0.15;
/** An object snap counts as on the plane within this distance (m). */
export const ON_PLANE = 0.001;
/** Grid step used when the stored one is not a number (m). */
export const DEFAULT_GRID = 0.1;

export const NO_POINT_MESSAGE = "Cambia a una vista isométrica o superior para dibujar en el plano.";

/** Rounds away the binary noise of a multiple of a decimal step (1.2000000000000002 → 1.2). */
function clean(value) {
  const r = Math.round(value * 1e9) / 1e9;
  return Object.is(r, -0) ? 0 : r;
}

/** The nearest multiple of `step` (0.1 when the step is not a usable number). */
export function snapToGrid(value, step) {
  const s = typeof step === "number" && Number.isFinite(step) && step > 0 ? step : DEFAULT_GRID;
  return clean(Math.round(value / s) * s);
}

/**
 * Axis lock of a line with ortho off: a point whose segment from `last` runs within 1.5 % of an
 * axis is moved onto that axis.
 * @returns {{point: number[], axis: number|null}} axis 0, 1 or 2 when locked
 */
export function axisLock(last, point) {
  const d = [point[0] - last[0], point[1] - last[1], point[2] - last[2]];
  const length = Math.hypot(d[0], d[1], d[2]);
  if (!(length > 0)) return { point, axis: null };
  const abs = d.map(Math.abs);
  const axis = abs.indexOf(Math.max(...abs));
  if (abs[axis] < AXIS_LOCK_SHARE * length) return { point, axis: null };
  const locked = last.slice(0, 3);
  locked[axis] = point[axis];
  return { point: locked, axis };
}

/**
 * Ortho: only the component along the ortho axis is kept; `auto` takes the largest among X and Y
 * (and Z for the tools that allow it).
 * @param {"auto"|"x"|"y"|"z"} axisName
 */
export function orthoConstrain(last, point, axisName, tool) {
  const d = [point[0] - last[0], point[1] - last[1], point[2] - last[2]];
  let axis;
  if (axisName === "x") axis = 0;
  else if (axisName === "y") axis = 1;
  else if (axisName === "z") axis = 2;
  else {
    const candidates = ORTHO_Z_TOOLS.includes(tool) ? [0, 1, 2] : [0, 1];
    axis = candidates.reduce((best, i) => (Math.abs(d[i]) > Math.abs(d[best]) ? i : best), candidates[0]);
  }
  const out = last.slice(0, 3);
  out[axis] = point[axis];
  return { point: out, axis };
}

/** What a polygon click does: "close" near the first vertex once three exist, else "add". */
export function polygonClick(pending, point) {
  if (pending.length < 3) return "add";
  const first = pending[0];
  const d = Math.hypot(point[0] - first[0], point[1] - first[1], point[2] - first[2]);
  return d <= POLYGON_CLOSE_DISTANCE ? "close" : "add";
}

/**
 * The plane a tool draws on: `xy` (horizontal rule) unless the choice is a fixed plane or the
 * current plane came from a face.
 */
export function toolPlane(choice, current) {
  if (choice === "xz" || choice === "yz") return current?.name === choice ? current : fixedPlane(choice);
  if (choice === "xy") return fixedPlane("xy");
  return current || fixedPlane("xy");
}

/**
 * A point for a pointer ray.
 * @param {{
 *   tool: string,
 *   ray: {origin: number[], direction: number[]},
 *   choice: "auto"|"xy"|"xz"|"yz",
 *   plane: object|null,           current working plane (null: xy)
 *   pending: number[][],          points clicked so far
 *   settings: {snap?: boolean, grid?: number, elevation?: number},
 *   faceHit?: {point: number[], normal: number[]}|null, nearest model face under the pointer (world)
 *   objectSnap?: (filter: {plane?: object, z?: number}) => ({point: number[], kind: string}|null),
 *   ortho?: {enabled: boolean, axis: string},
 *   constrain?: boolean,          apply ortho / axis lock (default true)
 * }} input
 * @returns {{point: number[]|null, plane: object, snap: {kind: string}|null, axis: number|null, message?: string}}
 */
export function pickPoint(input) {
  const { tool, ray, choice, pending, settings } = input;
  const snapOn = settings.snap !== false;
  const grid = settings.grid;
  const elevation = Number.isFinite(settings.elevation) ? settings.elevation : 0;
  const objectSnap = input.objectSnap || (() => null);
  let plane = toolPlane(choice, input.plane);
  let point;
  let snap = null;

  if (tool === "furniture") {
    point = input.faceHit ? input.faceHit.point.slice(0, 3) : rayGround(ray, elevation);
    return finish(point, plane, null);
  }

  // 1. The first point of a line or rectangle takes the plane of the face under the pointer.
  if (FACE_PLANE_TOOLS.includes(tool) && choice === "auto" && pending.length === 0 && input.faceHit) {
    plane = facePlane(input.faceHit.normal, input.faceHit.point);
    const found = objectSnap({ plane });
    if (found) return finish(found.point.slice(0, 3), plane, { kind: found.kind });
    return finish(input.faceHit.point.slice(0, 3), plane, null);
  }
  if (FACE_PLANE_TOOLS.includes(tool) && choice === "auto" && pending.length === 0) plane = fixedPlane("xy");

  if (PLANE_TOOLS.includes(tool) && !isHorizontalXY(plane)) {
    // 2. The plane through the first pending point (or the plane's own origin).
    const through = planeThrough(plane, pending[0] || plane.origin);
    point = rayPlane(ray, through);
    if (!point) return finish(null, plane, null);
    const found = objectSnap({ plane: through });
    if (found) {
      point = found.point.slice(0, 3);
      snap = { kind: found.kind };
    } else if (snapOn) {
      const [u, v] = toPlane(through, point);
      point = fromPlane(through, [snapToGrid(u, grid), snapToGrid(v, grid)]);
    }
    plane = through;
  } else {
    // 3. The horizontal plane at the working elevation, the grid, then an object snap at that height.
    point = rayGround(ray, elevation);
    if (!point) return finish(null, plane, null);
    if (snapOn) point = [snapToGrid(point[0], grid), snapToGrid(point[1], grid), elevation];
    const found = objectSnap({ z: elevation });
    if (found) {
      point = found.point.slice(0, 3);
      snap = { kind: found.kind };
    }
  }
  return finish(point, plane, snap);

  function finish(p, pl, sn) {
    if (!p) return { point: null, plane: pl, snap: null, axis: null, message: NO_POINT_MESSAGE };
    let axis = null;
    const last = pending[pending.length - 1];
    if (last && input.constrain !== false) {
      if (input.ortho?.enabled && ORTHO_TOOLS.includes(tool))
        ({ point: p, axis } = orthoConstrain(last, p, input.ortho.axis, tool));
      else if (tool === "line" && !sn) ({ point: p, axis } = axisLock(last, p));
    }
    return { point: p, plane: pl, snap: sn, axis };
  }
}
