// The live view of a face stretched on a big free mesh: instead of building the mesh again for every
// pointer move, the vertices that move are written in place into the shown position buffer, and the
// normals and bounds are brought up to date from the triangles touching them only. The plan is made
// once when the face is pressed; each move then allocates nothing. Works on flat arrays; no three.js.
import { triangleCount } from "./mesh-patch.js";

/** Merges sorted vertex indices into runs [start, count], joining runs less than `gap` apart. */
function runsOf(sorted, gap = 64) {
  const runs = [];
  for (let i = 0; i < sorted.length;) {
    const start = sorted[i];
    let end = start;
    let j = i + 1;
    while (j < sorted.length && sorted[j] - end <= gap) end = sorted[j++];
    runs.push([start, end - start + 1]);
    i = j;
  }
  return runs;
}

/**
 * The plan of a stretch (a `mesh-face` target) of a mesh record's params.
 * @param {{positions: ArrayLike<number>, indices?: ArrayLike<number>}} params the record before the pull
 * @param {{moving: number[], direction: number[], minDistance: number}} target
 * @returns {{base: ArrayLike<number>, moving: Int32Array, direction: number[], minDistance: number,
 *   touching: Int32Array, affected: Int32Array, slot: Int32Array, baseSums: Float64Array,
 *   sums: Float64Array, movingRuns: number[][], affectedRuns: number[][],
 *   staticBox: number[], movingBox: number[]}}
 *   touching: the vertex triples of the triangles with a moving vertex; affected: the vertices of
 *   those triangles (sorted); slot: each vertex's place in `affected` or −1; baseSums: per affected
 *   vertex, the summed (area-weighted) normals of its triangles that do not move; boxes: min/max
 *   (6 numbers) of the vertices that stay and of those that move, before the pull
 */
export function stretchPlan(params, target) {
  const base = params.positions;
  const vertexCount = Math.floor(base.length / 3);
  const indices = params.indices && params.indices.length ? params.indices : null;
  const n = triangleCount(params);
  const vertexOf = indices ? (t, k) => indices[3 * t + k] : (t, k) => 3 * t + k;
  const moves = new Uint8Array(vertexCount);
  for (const v of target.moving) moves[v] = 1;
  const moving = Int32Array.from(new Set(target.moving)).sort();

  const touchingList = [];
  const isTouching = new Uint8Array(n);
  for (let t = 0; t < n; t++) {
    const a = vertexOf(t, 0);
    const b = vertexOf(t, 1);
    const c = vertexOf(t, 2);
    if (moves[a] || moves[b] || moves[c]) {
      isTouching[t] = 1;
      touchingList.push(a, b, c);
    }
  }
  const touching = Int32Array.from(touchingList);
  const affected = Int32Array.from(new Set(touchingList)).sort();
  const slot = new Int32Array(vertexCount).fill(-1);
  affected.forEach((v, i) => (slot[v] = i));

  const baseSums = new Float64Array(3 * affected.length);
  for (let t = 0; t < n; t++) {
    if (isTouching[t]) continue;
    const a = vertexOf(t, 0);
    const b = vertexOf(t, 1);
    const c = vertexOf(t, 2);
    if (slot[a] < 0 && slot[b] < 0 && slot[c] < 0) continue;
    addFaceNormal(base, a, b, c, slot, baseSums);
  }

  const staticBox = [Infinity, Infinity, Infinity, -Infinity, -Infinity, -Infinity];
  const movingBox = staticBox.slice();
  for (let v = 0; v < vertexCount; v++) {
    const box = moves[v] ? movingBox : staticBox;
    for (let k = 0; k < 3; k++) {
      const x = base[3 * v + k];
      if (x < box[k]) box[k] = x;
      if (x > box[3 + k]) box[3 + k] = x;
    }
  }
  return {
    base,
    moving,
    direction: target.direction.slice(),
    minDistance: target.minDistance,
    touching,
    affected,
    slot,
    baseSums,
    sums: new Float64Array(baseSums.length),
    movingRuns: runsOf(moving),
    affectedRuns: runsOf(affected),
    staticBox,
    movingBox,
  };
}

/** Adds the area-weighted normal of triangle (a, b, c) to the sums of its vertices that have a slot. */
function addFaceNormal(p, a, b, c, slot, sums) {
  const ax = p[3 * a];
  const ay = p[3 * a + 1];
  const az = p[3 * a + 2];
  const ux = p[3 * c] - p[3 * b];
  const uy = p[3 * c + 1] - p[3 * b + 1];
  const uz = p[3 * c + 2] - p[3 * b + 2];
  const vx = ax - p[3 * b];
  const vy = ay - p[3 * b + 1];
  const vz = az - p[3 * b + 2];
  const nx = uy * vz - uz * vy;
  const ny = uz * vx - ux * vz;
  const nz = ux * vy - uy * vx;
  addTo(sums, slot[a], nx, ny, nz);
  addTo(sums, slot[b], nx, ny, nz);
  addTo(sums, slot[c], nx, ny, nz);
}

function addTo(sums, s, x, y, z) {
  if (s < 0) return;
  sums[3 * s] += x;
  sums[3 * s + 1] += y;
  sums[3 * s + 2] += z;
}

/** The distance a stretch applies for a pull of `s` (it stops where the face would cross the far side). */
export function stretchApplied(plan, s) {
  return Math.max(plan.minDistance, s);
}

/**
 * Writes the stretched state at local distance `s` into `positions` (the shown buffer, which holds the
 * state before the pull everywhere else), the moved normals into `normals` when given, and the
 * bounds into `box` (6 numbers). Each moved coordinate is the record's own value plus the offset, so
 * the buffer holds exactly what building the pulled record gives.
 * @returns {number} the applied distance
 */
export function writeStretch(plan, s, positions, normals, box) {
  const applied = stretchApplied(plan, s);
  const dx = plan.direction[0] * applied;
  const dy = plan.direction[1] * applied;
  const dz = plan.direction[2] * applied;
  const { base, moving } = plan;
  for (let i = 0; i < moving.length; i++) {
    const v = moving[i];
    positions[3 * v] = base[3 * v] + dx;
    positions[3 * v + 1] = base[3 * v + 1] + dy;
    positions[3 * v + 2] = base[3 * v + 2] + dz;
  }
  if (normals) {
    const { sums, touching, slot, affected } = plan;
    sums.set(plan.baseSums);
    for (let i = 0; i < touching.length; i += 3) {
      addFaceNormal(positions, touching[i], touching[i + 1], touching[i + 2], slot, sums);
    }
    for (let i = 0; i < affected.length; i++) {
      const v = affected[i];
      const x = sums[3 * i];
      const y = sums[3 * i + 1];
      const z = sums[3 * i + 2];
      const l = Math.sqrt(x * x + y * y + z * z);
      const f = l > 0 ? 1 / l : 0;
      normals[3 * v] = x * f;
      normals[3 * v + 1] = y * f;
      normals[3 * v + 2] = z * f;
    }
  }
  if (box) {
    const still = plan.staticBox;
    const moved = plan.movingBox;
    for (let k = 0; k < 3; k++) {
      const d = k === 0 ? dx : k === 1 ? dy : dz;
      box[k] = Math.min(still[k], moved[k] + d);
      box[3 + k] = Math.max(still[3 + k], moved[3 + k] + d);
    }
  }
  return applied;
}
