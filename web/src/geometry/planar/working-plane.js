// Working planes of the drawing tools: the ground at the working elevation, the three fixed planes
// and planes taken from a clicked face. A plane is an origin and an orthonormal basis (u, v, n);
// a drawing made on it stores plane coordinates (u, v) and takes the plane's rotation.
import * as THREE from "three";

/** No drawing point farther than this from the origin of the plane (m). */
export const MAX_PLANE_DISTANCE = 100000;

/** The fixed planes of "Plano de dibujo": basis and the Euler rotation (XYZ) that carries X, Y, Z onto u, v, n. */
export const FIXED_PLANES = Object.freeze({
  xy: Object.freeze({ u: [1, 0, 0], v: [0, 1, 0], n: [0, 0, 1], rot: [0, 0, 0] }),
  xz: Object.freeze({ u: [1, 0, 0], v: [0, 0, 1], n: [0, -1, 0], rot: [Math.PI / 2, 0, 0] }),
  yz: Object.freeze({ u: [0, 1, 0], v: [0, 0, 1], n: [1, 0, 0], rot: [Math.PI / 2, Math.PI / 2, 0] }),
});

/** The choices of "Plano de dibujo", in menu order. */
export const PLANE_CHOICES = Object.freeze(["auto", "xy", "xz", "yz"]);

const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const scale = (a, s) => [a[0] * s, a[1] * s, a[2] * s];
function unit(a) {
  const l = Math.hypot(a[0], a[1], a[2]);
  return l > 0 ? scale(a, 1 / l) : null;
}

/** XYZ Euler angles of the rotation whose columns are u, v, n. */
export function basisRotation(u, v, n) {
  const m = new THREE.Matrix4().makeBasis(new THREE.Vector3(...u), new THREE.Vector3(...v), new THREE.Vector3(...n));
  const e = new THREE.Euler().setFromRotationMatrix(m, "XYZ");
  return [e.x, e.y, e.z];
}

/**
 * A fixed plane through `origin`.
 * @param {"xy"|"xz"|"yz"} name
 * @param {number[]} [origin]
 */
export function fixedPlane(name, origin = [0, 0, 0]) {
  const p = FIXED_PLANES[name];
  if (!p) throw new Error("Plano desconocido.");
  return { name, origin: origin.slice(0, 3), u: p.u.slice(), v: p.v.slice(), n: p.n.slice(), rot: p.rot.slice() };
}

/**
 * The plane of a face through `origin` with unit normal `normal`: u = Z × n normalised, or, for a
 * horizontal face, X minus its component along n; v = n × u.
 */
export function facePlane(normal, origin) {
  const n = unit(normal);
  if (!n) throw new Error("Cara sin orientación.");
  let u;
  if (Math.abs(n[2]) > 0.999) u = unit(sub([1, 0, 0], scale(n, n[0])));
  else u = unit(cross([0, 0, 1], n));
  const v = cross(n, u);
  return { name: "face", origin: origin.slice(0, 3), u, v, n, rot: basisRotation(u, v, n) };
}

/** The same plane through another point. */
export function planeThrough(plane, origin) {
  return { ...plane, origin: origin.slice(0, 3) };
}

/** True for the plane `xy` (and the ground): drawings on it use the horizontal rule. */
export function isHorizontalXY(plane) {
  return !plane || plane.name === "xy";
}

/** Plane coordinates (u, v) of a world point. */
export function toPlane(plane, point) {
  const d = sub(point, plane.origin);
  return [dot(d, plane.u), dot(d, plane.v)];
}

/** World point of plane coordinates (u, v). */
export function fromPlane(plane, [u, v]) {
  return add(plane.origin, add(scale(plane.u, u), scale(plane.v, v)));
}

/** Signed distance of a point from the plane, along n. */
export function planeDistance(plane, point) {
  return dot(sub(point, plane.origin), plane.n);
}

/**
 * Where a ray meets the plane, or null when it runs parallel, points away, or meets it more than
 * 100,000 m from the plane's origin.
 * @param {{origin: number[], direction: number[]}} ray
 */
export function rayPlane(ray, plane) {
  const denom = dot(ray.direction, plane.n);
  if (Math.abs(denom) < 1e-12) return null;
  const t = dot(sub(plane.origin, ray.origin), plane.n) / denom;
  if (!(t >= 0)) return null;
  const p = add(ray.origin, scale(ray.direction, t));
  if (Math.hypot(...sub(p, plane.origin)) > MAX_PLANE_DISTANCE) return null;
  return p;
}

/**
 * Where a ray meets the horizontal plane Z = elevation, or null (parallel, behind, or beyond
 * 100,000 m in X or Y).
 */
export function rayGround(ray, elevation) {
  const dz = ray.direction[2];
  if (Math.abs(dz) < 1e-12) return null;
  const t = (elevation - ray.origin[2]) / dz;
  if (!(t >= 0)) return null;
  const x = ray.origin[0] + ray.direction[0] * t;
  const y = ray.origin[1] + ray.direction[1] * t;
  if (!(Math.abs(x) <= MAX_PLANE_DISTANCE && Math.abs(y) <= MAX_PLANE_DISTANCE)) return null;
  return [x, y, elevation];
}

/** Name of a plane as "Plano de dibujo" shows it. */
export function planeLabel(choice) {
  return choice === "auto" ? "Plano automático" : "Plano de dibujo " + String(choice).toUpperCase();
}
