// Resizing a wall by pulling one of its faces: the dimension across that face changes, openings
// keep their place in space and the opposite face stays where it was.
import * as THREE from "three";

const AXIS_DIMENSION = ["length", "thickness", "h"];
const MIN_SIZE = 0.005; // m
const MAX_SIZE = 100000; // m

/**
 * Which wall dimension a picked face drives.
 * @param {number[]} normal the face normal in the wall's local frame
 * @param {string} [part] the picked piece's part name
 * @returns {{axis: number, dimension: string, side: 1|-1} | null} null: the face belongs to the
 *   general face editing (a frame or leaf, or a face that is not axis-aligned)
 */
export function wallFaceTarget(normal, part) {
  if (typeof part === "string" && part.startsWith("opening-")) return null;
  const n = normal.map((v) => Math.abs(v));
  const axis = n.indexOf(Math.max(...n));
  if (!(n[axis] > 0.99)) return null;
  return { axis, dimension: AXIS_DIMENSION[axis], side: normal[axis] > 0 ? 1 : -1 };
}

/** The range the dimension may take for a pull on this face. */
export function wallFaceLimits(params, dimension, side) {
  const openings = params.openings || [];
  let lower = MIN_SIZE;
  let upper = MAX_SIZE;
  if (dimension === "length" && openings.length) {
    lower = Math.max(
      lower,
      side > 0
        ? Math.max(...openings.map((o) => o.offset + o.width)) + 0.01
        : params.length - Math.min(...openings.map((o) => o.offset)),
    );
  } else if (dimension === "h" && openings.length) {
    lower = Math.max(
      lower,
      side > 0
        ? Math.max(...openings.map((o) => o.sill + o.height)) + 0.01
        : params.h - Math.min(...openings.map((o) => o.sill)),
    );
  } else if (dimension === "thickness" && Array.isArray(params.layers) && params.layers.length) {
    // Proportional scaling must keep every layer within 1 mm – 10 m.
    const total = params.thickness;
    lower = Math.max(lower, ...params.layers.map((l) => (total * 0.001) / l.thickness));
    upper = Math.min(upper, ...params.layers.map((l) => (total * 10) / l.thickness));
  }
  return { lower, upper };
}

/**
 * The wall after pulling a face by `delta` (m, positive = the wall grows). The input is not
 * changed; the result is a new record to commit in one change.
 * @param {object} wall a wall object
 * @param {number[]} normal the picked face normal in the wall's local frame
 * @param {number} delta requested change
 * @param {string} [part] the picked piece's part name
 * @returns {{wall: object, dimension: string, delta: number} | null} null: not a wall face this
 *   rule handles (the caller turns to the general face editing); delta: the change applied after
 *   clamping
 */
export function resizeWallFace(wall, normal, delta, part) {
  const target = wallFaceTarget(normal, part);
  if (!target) return null;
  const { axis, dimension, side } = target;
  const params = wall.params;
  const current = params[dimension];
  const { lower, upper } = wallFaceLimits(params, dimension, side);
  const applied = Math.min(upper - current, Math.max(Math.min(lower, current) - current, delta));
  const value = current + applied;

  const next = structuredClone(wall);
  const p = next.params;
  p[dimension] = value;
  if (dimension === "thickness" && Array.isArray(p.layers) && p.layers.length) {
    const ratio = value / current;
    for (const layer of p.layers) layer.thickness *= ratio;
  }
  if (side < 0 && dimension === "length") for (const o of p.openings || []) o.offset += applied;
  if (side < 0 && dimension === "h") for (const o of p.openings || []) o.sill += applied;

  // The start, base or one side moves with the pulled face so the opposite face stays put.
  let shift = 0;
  if (dimension === "thickness") shift = (side * applied) / 2;
  else if (side < 0) shift = -applied;
  if (shift !== 0) {
    const local = new THREE.Vector3();
    local.setComponent(axis, shift);
    const scale = next.scale || [1, 1, 1];
    local.multiply(new THREE.Vector3().fromArray(scale));
    const rot = next.rot || [0, 0, 0];
    local.applyEuler(new THREE.Euler(rot[0], rot[1], rot[2], "XYZ"));
    next.pos = [next.pos[0] + local.x, next.pos[1] + local.y, next.pos[2] + local.z];
  }
  return { wall: next, dimension, delta: applied };
}
