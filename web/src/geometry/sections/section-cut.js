// The section cut: every visible mesh of a scene intersected with a plane, giving filled cut
// polygons (with holes) per mesh and the cut contour segments. Glass is never cut, overlays of
// earlier cuts are ignored, and a triangle budget bounds the work.
import { meshHatch, hatchIndex } from "./hatch.js";
import { EPSILON, dropCollinear, fillRegions, nestRings, ringArea, triangulateRegion, walkChains } from "./rings.js";

export const DEFAULT_BUDGET = 250000;
export const DEFAULT_CUT_COLOUR = "#4c5155";
const LIFT = 8 * EPSILON; // fills and contours sit just on the kept side of the plane
const GLASS_OPACITY = 0.55;

/**
 * The 2D frame of a plane: unit normal n, the plane point nearest the origin O, and axes u, v.
 * @param {{normal: number[]|{x: number, y: number, z: number}, constant: number}} plane n·P + constant = 0
 */
export function planeFrame(plane) {
  const raw = Array.isArray(plane.normal) ? plane.normal : [plane.normal.x, plane.normal.y, plane.normal.z];
  const length = Math.hypot(raw[0], raw[1], raw[2]);
  if (!(length > 1e-12) || !Number.isFinite(plane.constant)) throw new Error("Plano de corte inválido.");
  const n = raw.map((c) => c / length);
  const constant = plane.constant / length;
  const origin = n.map((c) => -constant * c);
  const a = Math.abs(n[2]) < 0.9 ? [0, 0, 1] : [0, 1, 0];
  const u = normalise(cross(a, n));
  const v = normalise(cross(n, u));
  return { n, constant, origin, u, v };
}

function cross(a, b) {
  return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
}

function normalise(a) {
  const l = Math.hypot(a[0], a[1], a[2]);
  return [a[0] / l, a[1] / l, a[2] / l];
}

/** The 3D point of 2D plane coordinates, lifted along the normal. */
export function liftPoint(frame, x, y, lift = LIFT) {
  const { origin: o, u, v, n } = frame;
  return [
    o[0] + x * u[0] + y * v[0] + lift * n[0],
    o[1] + x * u[1] + y * v[1] + lift * n[1],
    o[2] + x * u[2] + y * v[2] + lift * n[2],
  ];
}

/** True when every material of the mesh is see-through glass. */
function isGlass(mesh) {
  const material = mesh.material;
  if (!Array.isArray(material)) return Boolean(material && material.transparent && material.opacity < GLASS_OPACITY);
  if (!material.length) return false;
  for (let i = 0; i < material.length; i++) {
    const m = material[i];
    if (!(m && m.transparent && m.opacity < GLASS_OPACITY)) return false;
  }
  return true;
}

const colours = new Map(); // cut colour text → [hex, r, g, b]; a model uses few colours

/** The cut colour of a mesh and its channels (0–1). */
function colourOf(mesh) {
  const c = typeof mesh.userData?.cutColor === "string" ? mesh.userData.cutColor : DEFAULT_CUT_COLOUR;
  let entry = colours.get(c);
  if (!entry) {
    const hex = /^#[0-9a-f]{6}$/i.test(c) ? c.toLowerCase() : DEFAULT_CUT_COLOUR;
    const n = parseInt(hex.slice(1), 16);
    entry = [hex, ((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255];
    if (colours.size < 4096) colours.set(c, entry);
  }
  return entry;
}

const IDENTITY = new Float64Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);

/** True when a node's own transform is the identity (most pieces sit in their object's frame). */
function identityTransform(node) {
  const { position: p, quaternion: q, scale: s } = node;
  return (
    p.x === 0 &&
    p.y === 0 &&
    p.z === 0 &&
    q.x === 0 &&
    q.y === 0 &&
    q.z === 0 &&
    q.w === 1 &&
    s.x === 1 &&
    s.y === 1 &&
    s.z === 1
  );
}

/**
 * The world matrix elements of `node` from its parent's (what `updateMatrixWorld` computes). A
 * node that does not move within its parent (most pieces sit in their object's frame) shares its
 * parent's elements; any other node gets them written into its own `matrixWorld`.
 */
function worldOf(node, parentWorld) {
  if (node.matrixAutoUpdate) {
    if (identityTransform(node)) return parentWorld;
    node.matrix.compose(node.position, node.quaternion, node.scale);
  }
  const out = node.matrixWorld.elements;
  const a = parentWorld;
  const b = node.matrix.elements;
  for (let col = 0; col < 4; col++) {
    const b0 = b[4 * col];
    const b1 = b[4 * col + 1];
    const b2 = b[4 * col + 2];
    const b3 = b[4 * col + 3];
    for (let row = 0; row < 4; row++)
      out[4 * col + row] = a[row] * b0 + a[4 + row] * b1 + a[8 + row] * b2 + a[12 + row] * b3;
  }
  return out;
}

/**
 * Calls `visit(mesh, world)` for the visible meshes under `root` in order, with the elements of
 * the mesh's world matrix, leaving out hidden subtrees and section overlays; a visit returning
 * false ends the walk. With `updateMatrices` the world matrices are worked out on the way down
 * (only for the nodes walked, and not stored for pieces that share their parent's); otherwise
 * each node's `matrixWorld` is taken as it is.
 */
export function forEachVisibleMesh(root, updateMatrices, visit) {
  let going = true;
  const walk = (node, parentWorld) => {
    if (!node.visible || node.userData.sectionOverlay) return;
    const children = node.children;
    const mesh = node.isMesh === true;
    // Leaves that are not meshes (outlines, labels) hold nothing to cut: not even their matrix.
    if (!mesh && children.length === 0) return;
    const world = updateMatrices ? worldOf(node, parentWorld) : node.matrixWorld.elements;
    if (mesh && node.geometry?.attributes?.position && visit(node, world) === false) going = false;
    for (let i = 0; i < children.length && going; i++) walk(children[i], world);
  };
  walk(root, root.parent && updateMatrices ? root.parent.matrixWorld.elements : IDENTITY);
}

// Identity of a geometry's shape: boxes of one size are one shape wherever they sit (their corner
// goes into the placement); any other geometry is a shape of its own.
const SHAPE = Symbol("cut shape"); // not copied by clone(): a copy is told apart until measured
let boxShapes = new Map();
let nextShape = 1;

function shapeOf(geometry) {
  let id = geometry[SHAPE];
  if (id === undefined) {
    const box = geometry.userData.box;
    if (box && !geometry.morphAttributes?.position) {
      const key = `${box[3] - box[0]},${box[4] - box[1]},${box[5] - box[2]}`;
      if (boxShapes.size > 100000) boxShapes = new Map();
      id = boxShapes.get(key);
      if (id === undefined) boxShapes.set(key, (id = nextShape++));
    } else id = nextShape++;
    geometry[SHAPE] = id;
  }
  return id;
}

/**
 * The cut of one shape by one plane in the shape's own frame, worked out once and shared by
 * every mesh that places the same shape the same way against the plane: 2D points of the plane's
 * own frame, merged contour segments and filled regions with their triangles.
 */
function cutShape(geometry, corner, nl, cl, budgetLeft) {
  const length = Math.hypot(nl[0], nl[1], nl[2]);
  const unit = [nl[0] / length, nl[1] / length, nl[2] / length];
  const origin = unit.map((c) => (-cl / length) * c);
  const a = Math.abs(unit[2]) < 0.9 ? [0, 0, 1] : [0, 1, 0];
  const u = normalise(cross(a, unit));
  const v = normalise(cross(unit, u));
  // Distances are taken with the unnormalised normal, so they are world distances; 2D tolerances
  // follow the shape's scale.
  const tolerance = EPSILON / length;
  const segments = [];
  const cut = cutTriangles(geometry, corner, nl, cl, { origin, u, v }, tolerance, budgetLeft, segments);
  const result = {
    frame: { origin, u, v },
    examined: cut.examined,
    over: cut.over,
    contour: [],
    regions: [],
    closedLoops: 0,
    openChains: 0,
    fillPoints: 0,
    fillIndices: 0,
    slot: -1,
  };
  if (cut.over || !segments.length) return result;
  const { points, pairs } = weldSegments(segments, tolerance);
  const chains = chainsOf(points, pairs, tolerance);
  result.contour = chains.contour;
  result.closedLoops = chains.rings.length;
  result.openChains = chains.openChains;
  if (!chains.rings.length) return result;
  for (const region of fillRegions(nestRings(chains.rings))) {
    const tris = triangulateRegion(region);
    if (!tris.length) continue;
    const rings = [region.outer, ...region.holes];
    const flat = [];
    for (const ring of rings) for (const [x, y] of ring) flat.push(x, y);
    result.regions.push({ flat, sizes: rings.map((r) => r.length), tris });
    result.fillPoints += flat.length / 2;
    result.fillIndices += tris.length;
  }
  return result;
}

/**
 * Cuts the triangles of a geometry (its vertices moved by −corner) with the plane nl·p + cl = 0:
 * 2D segments (x0, y0, x1, y1 …) in the given frame, appended to `segments`. Each crossing point is
 * interpolated from the edge's end below the plane towards the one above, so the two triangles
 * sharing an edge (even through duplicated vertices) produce the same point bit for bit and their
 * segments meet exactly.
 * @returns {{examined: number, over: boolean}}
 */
function cutTriangles(geometry, corner, nl, cl, frame, tolerance, budgetLeft, segments) {
  const pos = geometry.attributes.position;
  const index = geometry.index ? geometry.index.array : null;
  const [n0, n1, n2] = nl;
  const { origin: o, u, v } = frame;
  const [c0, c1, c2] = corner;
  const vertexCount = pos.count;
  if (dist.length < vertexCount) {
    dist = new Float64Array(vertexCount * 2);
    local = new Float64Array(vertexCount * 6);
  }
  const plain = !pos.isInterleavedBufferAttribute && !pos.normalized && pos.itemSize === 3;
  const array = pos.array;
  for (let i = 0; i < vertexCount; i++) {
    const x = (plain ? array[3 * i] : pos.getX(i)) - c0;
    const y = (plain ? array[3 * i + 1] : pos.getY(i)) - c1;
    const z = (plain ? array[3 * i + 2] : pos.getZ(i)) - c2;
    local[3 * i] = x;
    local[3 * i + 1] = y;
    local[3 * i + 2] = z;
    dist[i] = n0 * x + n1 * y + n2 * z + cl;
  }
  const triangleCount = index ? Math.floor(index.length / 3) : Math.floor(vertexCount / 3);
  const e2 = EPSILON * EPSILON;
  let examined = 0;
  let x0 = 0;
  let y0 = 0;
  let x1 = 0;
  let y1 = 0;

  for (let t = 0; t < triangleCount; t++) {
    if (examined >= budgetLeft) return { examined, over: true };
    examined += 1;
    const ia = index ? index[3 * t] : 3 * t;
    const ib = index ? index[3 * t + 1] : 3 * t + 1;
    const ic = index ? index[3 * t + 2] : 3 * t + 2;
    const d0 = dist[ia];
    const d1 = dist[ib];
    const d2 = dist[ic];
    if (d0 > EPSILON && d1 > EPSILON && d2 > EPSILON) continue;
    if (d0 < -EPSILON && d1 < -EPSILON && d2 < -EPSILON) continue;
    if (Math.abs(d0) <= EPSILON && Math.abs(d1) <= EPSILON && Math.abs(d2) <= EPSILON) continue;
    let found = 0;
    for (let k = 0; k < 3; k++) {
      const a = k === 0 ? ia : k === 1 ? ib : ic;
      const b = k === 0 ? ib : k === 1 ? ic : ia;
      const da = dist[a];
      const db = dist[b];
      let x;
      let y;
      let z;
      if (Math.abs(da) <= EPSILON) {
        x = local[3 * a];
        y = local[3 * a + 1];
        z = local[3 * a + 2];
      } else if (da * db < -e2) {
        const p = da < 0 ? a : b;
        const q = da < 0 ? b : a;
        const dp = da < 0 ? da : db;
        const dq = da < 0 ? db : da;
        const f = dp / (dp - dq);
        x = local[3 * p] + (local[3 * q] - local[3 * p]) * f;
        y = local[3 * p + 1] + (local[3 * q + 1] - local[3 * p + 1]) * f;
        z = local[3 * p + 2] + (local[3 * q + 2] - local[3 * p + 2]) * f;
      } else continue;
      const dx = x - o[0];
      const dy = y - o[1];
      const dz = z - o[2];
      const px = dx * u[0] + dy * u[1] + dz * u[2];
      const py = dx * v[0] + dy * v[1] + dz * v[2];
      if (found >= 1 && Math.hypot(px - x0, py - y0) <= tolerance) continue;
      if (found >= 2 && Math.hypot(px - x1, py - y1) <= tolerance) continue;
      if (found === 0) {
        x0 = px;
        y0 = py;
      } else if (found === 1) {
        x1 = px;
        y1 = py;
      }
      found += 1;
    }
    if (found !== 2) continue;
    if (Math.hypot(x1 - x0, y1 - y0) < tolerance) continue;
    segments.push(x0, y0, x1, y1);
  }
  return { examined, over: false };
}

// Scratch space of `cutTriangles`, grown as needed: a cut allocates nothing per vertex or triangle.
let local = new Float64Array(3 * 1024);
let dist = new Float64Array(1024);

/**
 * Welds 2D segments on the tolerance grid: nodes by rounded key, segments as node pairs without
 * degenerate or repeated ones.
 */
export function weldSegments(raw, tolerance = EPSILON) {
  const points = [];
  const pairs = [];
  const seen = new Set();
  // Most meshes give a handful of points: a scan of the few keys beats building text keys.
  const small = raw.length <= 256;
  const keys = small ? null : new Map();
  const kx = [];
  const ky = [];
  const node = (x, y) => {
    const rx = Math.round(x / tolerance);
    const ry = Math.round(y / tolerance);
    if (small) {
      for (let i = 0; i < kx.length; i++) if (kx[i] === rx && ky[i] === ry) return i;
      kx.push(rx);
      ky.push(ry);
      points.push([x, y]);
      return points.length - 1;
    }
    const key = rx + "," + ry;
    let id = keys.get(key);
    if (id === undefined) {
      id = points.length;
      keys.set(key, id);
      points.push([x, y]);
    }
    return id;
  };
  for (let i = 0; i < raw.length; i += 4) {
    const a = node(raw[i], raw[i + 1]);
    const b = node(raw[i + 2], raw[i + 3]);
    if (a === b) continue;
    const key = a < b ? a * 4294967296 + b : b * 4294967296 + a;
    if (seen.has(key)) continue;
    seen.add(key);
    pairs.push(a, b);
  }
  return { points, pairs };
}

/** Open chain points without the interior ones that lie on the line of their neighbours. */
function straighten(chain, tolerance) {
  const kept = [chain[0]];
  for (let i = 1; i + 1 < chain.length; i++) {
    const a = kept[kept.length - 1];
    const b = chain[i];
    const c = chain[i + 1];
    const cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    const onward = (b[0] - a[0]) * (c[0] - b[0]) + (b[1] - a[1]) * (c[1] - b[1]) > 0;
    if (Math.abs(cross) > tolerance * tolerance || !onward) kept.push(b);
  }
  kept.push(chain[chain.length - 1]);
  return kept;
}

/**
 * Rings, open chains and the contour of one shape's welded segments. The contour draws every
 * welded segment, but runs of collinear segments through points where only they meet are drawn as
 * one (a face split in two triangles gives one line, not two).
 * @returns {{rings: number[][][], openChains: number, contour: number[]}}
 */
function chainsOf(points, pairs, tolerance) {
  const rings = [];
  const contour = [];
  let openChains = 0;
  const draw = (chain, closed) => {
    for (let i = 0; i + 1 < chain.length; i++) contour.push(chain[i][0], chain[i][1], chain[i + 1][0], chain[i + 1][1]);
    if (closed) contour.push(chain[chain.length - 1][0], chain[chain.length - 1][1], chain[0][0], chain[0][1]);
  };
  for (const chain of walkChains(points.length, pairs)) {
    const nodes = chain.nodes.map((id) => points[id]);
    if (!chain.closed || nodes.length < 3) {
      openChains += 1;
      draw(chain.closed ? nodes : straighten(nodes, tolerance), chain.closed);
      continue;
    }
    const ring = dropCollinear(nodes, tolerance);
    if (ring.length < 3 || Math.abs(ringArea(ring)) <= tolerance * tolerance) {
      draw(nodes, true);
      continue;
    }
    rings.push(ring);
    draw(ring, true);
  }
  return { rings, openChains, contour };
}

/**
 * Rings and counts of one mesh's welded segments.
 * @returns {{rings: number[][][], closedLoops: number, openChains: number}}
 */
export function ringsOf(points, pairs, tolerance = EPSILON) {
  const { rings, openChains } = chainsOf(points, pairs, tolerance);
  return { rings, closedLoops: rings.length, openChains };
}

/**
 * The 2D map from a shape's plane frame to the cut plane's frame for one placement (world matrix
 * elements `e`, shape corner `corner`): x' = m[0]·x + m[1]·y + m[2], y' = m[3]·x + m[4]·y + m[5].
 */
function placement(e, corner, shapeFrame, frame, m) {
  const { origin: so, u: su, v: sv } = shapeFrame;
  const { origin: o, u, v } = frame;
  const bx = so[0] + corner[0];
  const by = so[1] + corner[1];
  const bz = so[2] + corner[2];
  const wx = e[0] * bx + e[4] * by + e[8] * bz + e[12] - o[0];
  const wy = e[1] * bx + e[5] * by + e[9] * bz + e[13] - o[1];
  const wz = e[2] * bx + e[6] * by + e[10] * bz + e[14] - o[2];
  const ux = e[0] * su[0] + e[4] * su[1] + e[8] * su[2];
  const uy = e[1] * su[0] + e[5] * su[1] + e[9] * su[2];
  const uz = e[2] * su[0] + e[6] * su[1] + e[10] * su[2];
  const vx = e[0] * sv[0] + e[4] * sv[1] + e[8] * sv[2];
  const vy = e[1] * sv[0] + e[5] * sv[1] + e[9] * sv[2];
  const vz = e[2] * sv[0] + e[6] * sv[1] + e[10] * sv[2];
  m[0] = ux * u[0] + uy * u[1] + uz * u[2];
  m[1] = vx * u[0] + vy * u[1] + vz * u[2];
  m[2] = wx * u[0] + wy * u[1] + wz * u[2];
  m[3] = ux * v[0] + uy * v[1] + uz * v[2];
  m[4] = vx * v[0] + vy * v[1] + vz * v[2];
  m[5] = wx * v[0] + wy * v[1] + wz * v[2];
  return m;
}

/**
 * Writes the lifted 3D points of a shape's 2D points (flat x, y list) placed by the six terms of
 * `maps` from `m`, into `out` from `k`; returns the next free index.
 */
function writePlaced(flat, maps, m, frame, out, k) {
  const { origin: o, u, v, n } = frame;
  const lx = o[0] + LIFT * n[0];
  const ly = o[1] + LIFT * n[1];
  const lz = o[2] + LIFT * n[2];
  const m0 = maps[m];
  const m1 = maps[m + 1];
  const m2 = maps[m + 2];
  const m3 = maps[m + 3];
  const m4 = maps[m + 4];
  const m5 = maps[m + 5];
  for (let i = 0; i < flat.length; i += 2) {
    const x = flat[i];
    const y = flat[i + 1];
    const X = m0 * x + m1 * y + m2;
    const Y = m3 * x + m4 * y + m5;
    out[k++] = lx + X * u[0] + Y * v[0];
    out[k++] = ly + X * u[1] + Y * v[1];
    out[k++] = lz + X * u[2] + Y * v[2];
  }
  return k;
}

const NO_CORNER = Object.freeze([0, 0, 0]);

// One placed cut: the six terms of its 2D map, then the slots of its cut, colour and hatch.
const PLACED = 9;
// Scratch space of the walk, kept from one cut to the next: dragging the plane recomputes the cut
// many times a second, and a large model places tens of thousands of pieces.
let placedScratch = new Float64Array(PLACED * 4096);
const map = new Float64Array(6);

/**
 * Intersects the visible meshes under `root` with a plane.
 *
 * Meshes that place one shape the same way against the plane (the repeated pieces of walls,
 * copies of a component) share one cut of that shape, moved into place; only the triangles of
 * shapes actually cut count against the budget. The walk only records where each cut goes; the
 * result's lists are then written once, at their final sizes.
 * @param {import("three").Object3D} root
 * @param {{normal: number[]|{x: number, y: number, z: number}, constant: number}} plane
 * @param {number} [budget] triangles examined at most
 * @param {{hatchOf?: (mesh: import("three").Mesh) => string, updateMatrices?: boolean}} [options]
 *   the hatch class of a mesh; false when world matrices are known to be current
 */
export function sectionCut(root, plane, budget = DEFAULT_BUDGET, { hatchOf = meshHatch, updateMatrices = true } = {}) {
  const frame = planeFrame(plane);
  const cuts = []; // the distinct shape cuts of this run, by slot
  const colourSlots = new Map(); // colour entry → slot
  const colourList = [];
  const hatchSlots = new Map(); // hatch class → slot
  const hatchList = [];
  let placed = placedScratch;
  let count = 0;
  let contourValues = 0;
  let fillPoints = 0;
  let fillIndices = 0;
  let closedLoops = 0;
  let openChains = 0;
  let scanned = 0;
  let limited = false;
  const { n, constant } = frame;
  const [n0, n1, n2] = n;
  const shared = new Map(); // shape id → [[nl0, nl1, nl2, cl, cut], …]

  forEachVisibleMesh(root, updateMatrices, (mesh, e) => {
    if (limited || isGlass(mesh)) return;
    const geometry = mesh.geometry;
    const box = geometry.userData.box;
    let bx0;
    let by0;
    let bz0;
    let bx1;
    let by1;
    let bz1;
    if (box) {
      bx0 = box[0];
      by0 = box[1];
      bz0 = box[2];
      bx1 = box[3];
      by1 = box[4];
      bz1 = box[5];
    } else {
      if (!geometry.boundingBox) geometry.computeBoundingBox();
      const bb = geometry.boundingBox;
      if (bb.isEmpty()) return;
      ({ x: bx0, y: by0, z: bz0 } = bb.min);
      ({ x: bx1, y: by1, z: bz1 } = bb.max);
    }
    // The world box of the local box, without building it: centre moved, half sizes through |M|.
    const lx = (bx0 + bx1) / 2;
    const ly = (by0 + by1) / 2;
    const lz = (bz0 + bz1) / 2;
    const hx0 = (bx1 - bx0) / 2;
    const hy0 = (by1 - by0) / 2;
    const hz0 = (bz1 - bz0) / 2;
    const cx = e[0] * lx + e[4] * ly + e[8] * lz + e[12];
    const cy = e[1] * lx + e[5] * ly + e[9] * lz + e[13];
    const cz = e[2] * lx + e[6] * ly + e[10] * lz + e[14];
    const hx = Math.abs(e[0]) * hx0 + Math.abs(e[4]) * hy0 + Math.abs(e[8]) * hz0;
    const hy = Math.abs(e[1]) * hx0 + Math.abs(e[5]) * hy0 + Math.abs(e[9]) * hz0;
    const hz = Math.abs(e[2]) * hx0 + Math.abs(e[6]) * hy0 + Math.abs(e[10]) * hz0;
    const r = Math.abs(n0) * hx + Math.abs(n1) * hy + Math.abs(n2) * hz;
    const s = n0 * cx + n1 * cy + n2 * cz + constant;
    // A box that only touches the plane is still cut: its faces lying in the plane add nothing,
    // but the faces meeting them give the outline of what touches the plane.
    if (s - r > EPSILON || s + r < -EPSILON) return;

    // The plane in the shape's frame: world distance = nl·p + cl for a shape point p.
    const corner = box ? box : NO_CORNER;
    const nl0 = e[0] * n0 + e[1] * n1 + e[2] * n2;
    const nl1 = e[4] * n0 + e[5] * n1 + e[6] * n2;
    const nl2 = e[8] * n0 + e[9] * n1 + e[10] * n2;
    const cl = n0 * e[12] + n1 * e[13] + n2 * e[14] + constant + nl0 * corner[0] + nl1 * corner[1] + nl2 * corner[2];
    if (!(Math.hypot(nl0, nl1, nl2) > 1e-12)) return; // flattened along the normal: nothing to cut
    const id = shapeOf(geometry);
    let entries = shared.get(id);
    if (!entries) shared.set(id, (entries = []));
    let cut = null;
    for (let i = 0; i < entries.length; i++) {
      const entry = entries[i];
      if (entry[0] === nl0 && entry[1] === nl1 && entry[2] === nl2 && entry[3] === cl) {
        cut = entry[4];
        break;
      }
    }
    if (!cut) {
      cut = cutShape(geometry, corner, [nl0, nl1, nl2], cl, budget - scanned);
      scanned += cut.examined;
      if (cut.over) {
        limited = true;
        return;
      }
      cut.slot = cuts.length;
      cuts.push(cut);
      if (entries.length < 16) entries.push([nl0, nl1, nl2, cl, cut]);
    }
    if (!cut.contour.length) return;
    if (PLACED * (count + 1) > placed.length) {
      const grown = new Float64Array(2 * placed.length);
      grown.set(placed);
      placedScratch = placed = grown;
    }
    const at = PLACED * count;
    placement(e, corner, cut.frame, frame, map);
    placed.set(map, at);
    placed[at + 6] = cut.slot;
    contourValues += cut.contour.length;
    closedLoops += cut.closedLoops;
    openChains += cut.openChains;
    if (cut.regions.length) {
      const colour = colourOf(mesh);
      let colourSlot = colourSlots.get(colour);
      if (colourSlot === undefined) {
        colourSlots.set(colour, (colourSlot = colourList.length));
        colourList.push(colour);
      }
      const hatch = hatchOf(mesh);
      let hatchSlot = hatchSlots.get(hatch);
      if (hatchSlot === undefined) {
        hatchSlots.set(hatch, (hatchSlot = hatchList.length));
        hatchList.push(hatch);
      }
      placed[at + 7] = colourSlot;
      placed[at + 8] = hatchSlot;
      fillPoints += cut.fillPoints;
      fillIndices += cut.fillIndices;
    }
    count += 1;
  });

  // The lists at their final sizes, written in the order the meshes were met.
  const positions = new Float64Array(3 * fillPoints);
  const colors = new Float32Array(3 * fillPoints);
  const indices = new Uint32Array(fillIndices);
  const triangleHatch = new Uint8Array(fillIndices / 3);
  const contours = new Float64Array((contourValues / 2) * 3);
  const hatchIds = hatchList.map(hatchIndex);
  let c = 0;
  let p = 0;
  let t = 0;
  for (let i = 0; i < count; i++) {
    const at = PLACED * i;
    const cut = cuts[placed[at + 6]];
    c = writePlaced(cut.contour, placed, at, frame, contours, c);
    if (!cut.regions.length) continue;
    const [, cr, cg, cb] = colourList[placed[at + 7]];
    const hatchId = hatchIds[placed[at + 8]];
    for (const region of cut.regions) {
      const base = p / 3;
      const end = writePlaced(region.flat, placed, at, frame, positions, p);
      for (; p < end; p += 3) {
        colors[p] = cr;
        colors[p + 1] = cg;
        colors[p + 2] = cb;
      }
      const tris = region.tris;
      triangleHatch.fill(hatchId, t / 3, (t + tris.length) / 3);
      for (let k = 0; k < tris.length; k++) indices[t++] = base + tris[k];
    }
  }
  // What the regions need, kept apart from the scratch space that the next cut reuses.
  const kept = !fillPoints ? null : placed.slice(0, PLACED * count);
  let regions = null;
  return {
    positions,
    indices,
    colors,
    contours,
    closedLoops,
    openChains,
    limited,
    scanned,
    triangleHatch,
    /** Filled regions in the plane frame: {outer, holes, colour, hatch}, rings of [x, y]. */
    get regions() {
      if (!regions) regions = kept ? placedRegions(kept, cuts, colourList, hatchList) : [];
      return regions;
    },
    frame,
  };
}

/** The filled regions of the placed cuts, each ring moved into the plane frame. */
function placedRegions(placed, cuts, colourList, hatchList) {
  const regions = [];
  for (let at = 0; at < placed.length; at += PLACED) {
    const cut = cuts[placed[at + 6]];
    if (!cut.regions.length) continue;
    const [m0, m1, m2, m3, m4, m5] = placed.subarray(at, at + 6);
    const colour = colourList[placed[at + 7]][0];
    const hatch = hatchList[placed[at + 8]];
    for (const region of cut.regions) {
      const rings = [];
      let k = 0;
      for (const size of region.sizes) {
        const ring = [];
        for (let i = 0; i < size; i++, k += 2) {
          const x = region.flat[k];
          const y = region.flat[k + 1];
          ring.push([m0 * x + m1 * y + m2, m3 * x + m4 * y + m5]);
        }
        rings.push(ring);
      }
      regions.push({ outer: rings[0], holes: rings.slice(1), colour, hatch });
    }
  }
  return regions;
}

/** A plane through `point` with unit normal `normal`, as {normal, constant}. */
export function planeThrough(normal, point) {
  const l = Math.hypot(normal[0], normal[1], normal[2]);
  const unit = normal.map((c) => c / l);
  return { normal: unit, constant: -(unit[0] * point[0] + unit[1] * point[1] + unit[2] * point[2]) };
}
