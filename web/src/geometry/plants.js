// Procedural plants: trees, pines, shrubs and a potted plant grown from a seeded generator, so the
// same kind and size always give the same leaves. Parts are gathered by colour into one mesh each
// and the whole is scaled to fill exactly w × d × h, centred in plan, standing on z = 0.
import * as THREE from "three";
import { makeObject } from "../model/index.js";

export const PLANT_KINDS = Object.freeze(["tree", "tree-small", "pine", "shrub", "planter"]);

const BARK = "#756048";
const LEAVES = ["#365c36", "#4a743f", "#64874a", "#7f9a58"];
const POT = "#a87a5d";
const SOIL = "#5a4836";
const GOLDEN = 2.399963; // rad
const BRANCH_SIDES = 7;
const TWO32 = 4294967296;

/** The plant's random source: a linear congruential generator seeded by the kind's name. */
export function plantRandom(kind) {
  let seed = kind.length * 997 + kind.charCodeAt(0);
  return () => {
    seed = (seed * 1664525 + 1013904223) % TWO32;
    return seed / TWO32;
  };
}

/** Triangle lists per colour, filled as the plant grows. */
class Buckets {
  constructor() {
    this.map = new Map();
  }
  get(colour) {
    if (!this.map.has(colour)) this.map.set(colour, { positions: [], indices: [] });
    return this.map.get(colour);
  }
  /** Appends vertices (Vector3) and triangles (index triples relative to them). */
  add(colour, vertices, triangles) {
    const bucket = this.get(colour);
    const base = bucket.positions.length / 3;
    for (const v of vertices) bucket.positions.push(v.x, v.y, v.z);
    for (const i of triangles) bucket.indices.push(base + i);
  }
  /** Appends an indexed three.js geometry, transformed by `matrix`. */
  addGeometry(colour, geometry, matrix) {
    geometry.applyMatrix4(matrix);
    const pos = geometry.attributes.position;
    const vertices = [];
    for (let i = 0; i < pos.count; i++) vertices.push(new THREE.Vector3().fromBufferAttribute(pos, i));
    this.add(colour, vertices, Array.from(geometry.index.array));
  }
}

/** Any unit vector perpendicular to `v`. */
function perpendicular(v) {
  const helper = Math.abs(v.z) < 0.9 ? new THREE.Vector3(0, 0, 1) : new THREE.Vector3(1, 0, 0);
  return new THREE.Vector3().crossVectors(v, helper).normalize();
}

/** A tapered closed tube from `a` (radius r0) to `b` (radius r1). */
function branch(buckets, a, b, r0, r1) {
  const axis = new THREE.Vector3().subVectors(b, a);
  if (axis.lengthSq() === 0) return;
  axis.normalize();
  const u = perpendicular(axis);
  const v = new THREE.Vector3().crossVectors(axis, u);
  const vertices = [];
  for (let k = 0; k < BRANCH_SIDES; k++) {
    const t = (k / BRANCH_SIDES) * Math.PI * 2;
    const dir = u.clone().multiplyScalar(Math.cos(t)).addScaledVector(v, Math.sin(t));
    vertices.push(a.clone().addScaledVector(dir, r0), b.clone().addScaledVector(dir, r1));
  }
  vertices.push(a.clone(), b.clone());
  const triangles = [];
  const bottom = 2 * BRANCH_SIDES;
  const top = bottom + 1;
  for (let k = 0; k < BRANCH_SIDES; k++) {
    const n = (k + 1) % BRANCH_SIDES;
    triangles.push(2 * k, 2 * n, 2 * k + 1, 2 * k + 1, 2 * n, 2 * n + 1);
    triangles.push(bottom, 2 * n, 2 * k, top, 2 * k + 1, 2 * n + 1);
  }
  buckets.add(BARK, vertices, triangles);
}

/** A leaf: a fan of six triangles around a centre raised off the leaf's plane. */
function leaf(buckets, colour, base, direction, length, width) {
  const dir = direction.clone().normalize();
  const side = perpendicular(dir);
  if (Math.abs(dir.z) < 0.9) side.crossVectors(new THREE.Vector3(0, 0, 1), dir).normalize();
  const normal = new THREE.Vector3().crossVectors(dir, side).normalize();
  if (normal.z < 0) normal.negate();
  const at = (along, across) =>
    base
      .clone()
      .addScaledVector(dir, along * length)
      .addScaledVector(side, across * width);
  const outline = [at(0, 0), at(0.3, 0.5), at(0.75, 0.33), at(1, 0), at(0.75, -0.33), at(0.3, -0.5)];
  const centre = at(0.45, 0).addScaledVector(normal, 0.12 * length);
  const triangles = [];
  for (let k = 0; k < 6; k++) triangles.push(6, k, (k + 1) % 6);
  buckets.add(colour, [...outline, centre], triangles);
}

/**
 * Three twigs around `point`, each with leaves alternating left and right along it.
 * @param {number[]} extent [ex, ey, ez]
 */
function leafCluster(buckets, random, kind, point, extent, baseAngle, state) {
  const [ex, ey, ez] = extent;
  const pine = kind === "pine";
  const perTwig = pine ? 6 : 8;
  const s = ((ex + ey + ez) / 3) * (pine ? 0.55 : 0.48);
  for (let k = 0; k < 3; k++) {
    const angle = baseAngle + (k * 2 * Math.PI) / 3 + (random() - 0.5) * 0.5;
    const end = point
      .clone()
      .add(new THREE.Vector3(ex * Math.cos(angle), ey * Math.sin(angle), ez * (0.15 + 0.65 * random())));
    const twig = new THREE.Vector3().subVectors(end, point);
    const twigLength = twig.length();
    branch(buckets, point, end, Math.max(0.002, 0.02 * twigLength), 0.002);
    const along = twig.clone().normalize();
    const across = new THREE.Vector3(-along.y, along.x, 0);
    if (across.lengthSq() < 1e-12) across.set(1, 0, 0);
    across.normalize();
    for (let j = 0; j < perTwig; j++) {
      const t = (j + 0.6) / perTwig;
      const sideSign = j % 2 === 0 ? 1 : -1;
      const length = s * (0.75 + 0.55 * random());
      const direction = along
        .clone()
        .multiplyScalar(0.6)
        .addScaledVector(across, sideSign)
        .add(new THREE.Vector3(0, 0, pine ? -0.1 : 0.15));
      const colour = LEAVES[state.leaf++ % LEAVES.length];
      leaf(buckets, colour, point.clone().addScaledVector(twig, t), direction, length, (pine ? 0.2 : 0.44) * length);
    }
  }
}

function growTree(buckets, random, kind) {
  const state = { leaf: 0 };
  branch(buckets, new THREE.Vector3(0, 0, 0), new THREE.Vector3(0, 0, 0.76), 0.045, 0.015);
  for (let k = 0; k < 11; k++) {
    const angle = k * GOLDEN;
    const z = 0.38 + 0.075 * (k % 4);
    const reach = 0.22 + 0.16 * random();
    const start = new THREE.Vector3(0, 0, z);
    const end = new THREE.Vector3(reach * Math.cos(angle), reach * Math.sin(angle), z + 0.12 + 0.12 * random());
    branch(buckets, start, end, 0.018, 0.006);
    leafCluster(buckets, random, kind, end, [0.16, 0.16, 0.12], angle, state);
  }
  for (let k = 0; k < 7; k++) {
    const angle = (k * 2 * Math.PI) / 7;
    const point = new THREE.Vector3(0.1 * Math.cos(angle), 0.1 * Math.sin(angle), 0.82 + 0.045 * (k % 3));
    leafCluster(buckets, random, kind, point, [0.15, 0.15, 0.1], angle, state);
  }
}

function growPine(buckets, random) {
  const state = { leaf: 0 };
  branch(buckets, new THREE.Vector3(0, 0, 0), new THREE.Vector3(0, 0, 0.96), 0.04, 0.008);
  for (let tier = 0; tier < 8; tier++) {
    const z = 0.2 + 0.092 * tier;
    const radius = 0.43 * (1 - tier / 9);
    for (let k = 0; k < 7; k++) {
      const angle = (k * 2 * Math.PI) / 7 + tier * 0.45;
      const end = new THREE.Vector3(radius * Math.cos(angle), radius * Math.sin(angle), z - 0.02);
      branch(buckets, new THREE.Vector3(0, 0, z), end, 0.012, 0.004);
      const flat = radius * 0.45;
      leafCluster(buckets, random, "pine", end, [flat, flat, 0.02], angle, state);
    }
  }
  leafCluster(buckets, random, "pine", new THREE.Vector3(0, 0, 0.93), [0.06, 0.06, 0.05], 0, state);
}

function growShrub(buckets, random, origin = new THREE.Vector3(), scale = 1) {
  const state = { leaf: 0 };
  for (let k = 0; k < 21; k++) {
    const angle = k * GOLDEN;
    const foot = 0.05 * random();
    const reach = 0.15 + 0.3 * random();
    const start = new THREE.Vector3(foot * Math.cos(angle), foot * Math.sin(angle), 0);
    const end = new THREE.Vector3(reach * Math.cos(angle), reach * Math.sin(angle), 0.35 + 0.45 * random());
    const at = (v) => v.multiplyScalar(scale).add(origin);
    at(start);
    at(end);
    branch(buckets, start, end, 0.012 * scale, 0.004 * scale);
    const e = 0.14 * scale;
    leafCluster(buckets, random, "shrub", end, [e, e, 0.1 * scale], angle, state);
  }
}

function growPlanter(buckets, random) {
  const matrix = new THREE.Matrix4();
  // Open truncated cone: wider at the top; three.js cylinders stand on Y, ours on Z.
  const pot = new THREE.CylinderGeometry(0.27, 0.2, 0.36, 24, 1, true);
  buckets.addGeometry(POT, pot, matrix.makeRotationX(Math.PI / 2).setPosition(0, 0, 0.18));
  const rim = new THREE.TorusGeometry(0.27, 0.022, 6, 24);
  buckets.addGeometry(POT, rim, matrix.identity().setPosition(0, 0, 0.36));
  const soil = new THREE.CircleGeometry(0.26, 24);
  buckets.addGeometry(SOIL, soil, matrix.identity().setPosition(0, 0, 0.345));
  growShrub(buckets, random, new THREE.Vector3(0, 0, 0.36), 0.65);
}

function roundMicro(v) {
  return Math.round(v * 1e6) / 1e6;
}

/**
 * The plant as triangle lists per colour, already scaled into its box.
 * @param {string} kind one of PLANT_KINDS (anything else grows a tree)
 * @param {{w: number, d: number, h: number}} size
 * @returns {{color: string, positions: number[], indices: number[]}[]}
 */
export function plantParts(kind, { w, d, h }) {
  const name = PLANT_KINDS.includes(kind) ? kind : "tree";
  const random = plantRandom(name);
  const buckets = new Buckets();
  if (name === "pine") growPine(buckets, random);
  else if (name === "shrub") growShrub(buckets, random);
  else if (name === "planter") growPlanter(buckets, random);
  else growTree(buckets, random, name);

  const box = new THREE.Box3();
  for (const { positions } of buckets.map.values()) {
    for (let i = 0; i < positions.length; i += 3)
      box.expandByPoint(new THREE.Vector3(positions[i], positions[i + 1], positions[i + 2]));
  }
  const target = [
    [-w / 2, w / 2],
    [-d / 2, d / 2],
    [0, h],
  ];
  const lo = box.min.toArray();
  const hi = box.max.toArray();
  // Coordinates are kept to the micrometre so documents stay small; the extreme vertices are then
  // set to the exact box limits so the plant fills w × d × h exactly.
  const map = (value, axis) => {
    if (value === lo[axis]) return target[axis][0];
    if (value === hi[axis]) return target[axis][1];
    const t = (value - lo[axis]) / (hi[axis] - lo[axis]);
    const [min, max] = target[axis];
    return Math.min(max, Math.max(min, roundMicro(min + t * (max - min))));
  };
  const parts = [];
  for (const [colour, bucket] of buckets.map) {
    const positions = bucket.positions.map((value, i) => map(value, i % 3));
    parts.push({ color: colour, positions, indices: bucket.indices });
  }
  return parts;
}

/**
 * The plant as `mesh` objects, one per colour, named kind · colour, in material `white` tinted by
 * the colour.
 */
export function entourageMeshes(kind, size) {
  return plantParts(kind, size).map((part) =>
    makeObject(
      "mesh",
      { positions: part.positions, indices: part.indices, colors: [] },
      { name: `${kind} · ${part.color}`, material: "white", color: part.color },
    ),
  );
}
