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

/** Appends the lifted 3D point of a 2D plane point to a flat list. */
function pushLifted(out, frame, [x, y]) {
  const { origin: o, u, v, n } = frame;
  out.push(
    o[0] + x * u[0] + y * v[0] + LIFT * n[0],
    o[1] + x * u[1] + y * v[1] + LIFT * n[1],
    o[2] + x * u[2] + y * v[2] + LIFT * n[2],
  );
}

/** True when every material of the mesh is see-through glass. */
function isGlass(mesh) {
  const materials = Array.isArray(mesh.material) ? mesh.material : [mesh.material];
  return materials.length > 0 && materials.every((m) => m && m.transparent && m.opacity < GLASS_OPACITY);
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

/** Visible meshes under `node` in order, leaving out hidden subtrees and section overlays. */
function visibleMeshes(node, out) {
  if (!node.visible || node.userData?.sectionOverlay) return;
  if (node.isMesh && node.geometry?.attributes?.position) out.push(node);
  for (const child of node.children) visibleMeshes(child, out);
}

// Scratch space of `cutMesh`, grown as needed: a cut allocates nothing per vertex or triangle.
let world = new Float64Array(3 * 1024);
let dist = new Float64Array(1024);

/**
 * Cuts the triangles of one mesh: 2D segments (x0, y0, x1, y1 …) in the plane frame, appended to
 * `segments`. Each crossing point is interpolated from the edge's end below the plane towards
 * the one above, so the two triangles sharing an edge (even through duplicated vertices) produce
 * the same point bit for bit and their segments meet exactly.
 * @returns {{examined: number, over: boolean}}
 */
function cutMesh(mesh, frame, budgetLeft, segments) {
  const geometry = mesh.geometry;
  const pos = geometry.attributes.position;
  const index = geometry.index ? geometry.index.array : null;
  const m = mesh.matrixWorld.elements;
  const { n, constant, origin: o, u, v } = frame;
  const vertexCount = pos.count;
  if (dist.length < vertexCount) {
    dist = new Float64Array(vertexCount * 2);
    world = new Float64Array(vertexCount * 6);
  }
  // World coordinates and distance of every vertex, computed once.
  const plain = !pos.isInterleavedBufferAttribute && !pos.normalized && pos.itemSize === 3;
  const array = pos.array;
  for (let i = 0; i < vertexCount; i++) {
    const x = plain ? array[3 * i] : pos.getX(i);
    const y = plain ? array[3 * i + 1] : pos.getY(i);
    const z = plain ? array[3 * i + 2] : pos.getZ(i);
    const wx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const wy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const wz = m[2] * x + m[6] * y + m[10] * z + m[14];
    world[3 * i] = wx;
    world[3 * i + 1] = wy;
    world[3 * i + 2] = wz;
    dist[i] = n[0] * wx + n[1] * wy + n[2] * wz + constant;
  }
  const triangleCount = index ? Math.floor(index.length / 3) : Math.floor(vertexCount / 3);
  const e2 = EPSILON * EPSILON;
  let examined = 0;
  // Up to three collected points of the current triangle, in 2D.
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
        x = world[3 * a];
        y = world[3 * a + 1];
        z = world[3 * a + 2];
      } else if (da * db < -e2) {
        const p = da < 0 ? a : b;
        const q = da < 0 ? b : a;
        const dp = da < 0 ? da : db;
        const dq = da < 0 ? db : da;
        const f = dp / (dp - dq);
        x = world[3 * p] + (world[3 * q] - world[3 * p]) * f;
        y = world[3 * p + 1] + (world[3 * q + 1] - world[3 * p + 1]) * f;
        z = world[3 * p + 2] + (world[3 * q + 2] - world[3 * p + 2]) * f;
      } else continue;
      const dx = x - o[0];
      const dy = y - o[1];
      const dz = z - o[2];
      const px = dx * u[0] + dy * u[1] + dz * u[2];
      const py = dx * v[0] + dy * v[1] + dz * v[2];
      if (found >= 1 && Math.hypot(px - x0, py - y0) <= EPSILON) continue;
      if (found >= 2 && Math.hypot(px - x1, py - y1) <= EPSILON) continue;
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
    if (Math.hypot(x1 - x0, y1 - y0) < EPSILON) continue;
    segments.push(x0, y0, x1, y1);
  }
  return { examined, over: false };
}

/**
 * Welds 2D segments on the ε grid: nodes by rounded key, segments as node pairs without
 * degenerate or repeated ones.
 */
export function weldSegments(raw) {
  const points = [];
  const pairs = [];
  const seen = new Set();
  // Most meshes give a handful of points: a scan of the few keys beats building text keys.
  const small = raw.length <= 256;
  const keys = small ? null : new Map();
  const kx = [];
  const ky = [];
  const node = (x, y) => {
    const rx = Math.round(x / EPSILON);
    const ry = Math.round(y / EPSILON);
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

/**
 * Rings and counts of one mesh's welded segments.
 * @returns {{rings: number[][][], closedLoops: number, openChains: number}}
 */
export function ringsOf(points, pairs) {
  const rings = [];
  let closedLoops = 0;
  let openChains = 0;
  for (const chain of walkChains(points.length, pairs)) {
    if (!chain.closed || chain.nodes.length < 3) {
      openChains += 1;
      continue;
    }
    const ring = dropCollinear(chain.nodes.map((id) => points[id]));
    if (ring.length < 3 || Math.abs(ringArea(ring)) <= EPSILON * EPSILON) continue;
    rings.push(ring);
    closedLoops += 1;
  }
  return { rings, closedLoops, openChains };
}

/**
 * Intersects the visible meshes under `root` with a plane.
 * @param {import("three").Object3D} root
 * @param {{normal: number[]|{x: number, y: number, z: number}, constant: number}} plane
 * @param {number} [budget] triangles examined at most
 * @param {{hatchOf?: (mesh: import("three").Mesh) => string}} [options] the hatch class of a mesh
 */
export function sectionCut(root, plane, budget = DEFAULT_BUDGET, { hatchOf = meshHatch, updateMatrices = true } = {}) {
  const frame = planeFrame(plane);
  // The viewer keeps world matrices current (it draws and merges from them); others need them made.
  if (updateMatrices) root.updateMatrixWorld(true);
  const meshes = [];
  visibleMeshes(root, meshes);
  const positions = [];
  const indices = [];
  const colors = [];
  const contours = [];
  const triangleHatch = [];
  const regions = [];
  let closedLoops = 0;
  let openChains = 0;
  let scanned = 0;
  let limited = false;
  const { n } = frame;
  const segments = [];

  for (const mesh of meshes) {
    if (limited) break;
    if (isGlass(mesh)) continue;
    const geometry = mesh.geometry;
    if (!geometry.boundingBox) geometry.computeBoundingBox();
    const bb = geometry.boundingBox;
    if (bb.isEmpty()) continue;
    // The world box of the local box, without building it: centre moved, half sizes through |M|.
    const e = mesh.matrixWorld.elements;
    const lx = (bb.min.x + bb.max.x) / 2;
    const ly = (bb.min.y + bb.max.y) / 2;
    const lz = (bb.min.z + bb.max.z) / 2;
    const hx0 = (bb.max.x - bb.min.x) / 2;
    const hy0 = (bb.max.y - bb.min.y) / 2;
    const hz0 = (bb.max.z - bb.min.z) / 2;
    const cx = e[0] * lx + e[4] * ly + e[8] * lz + e[12];
    const cy = e[1] * lx + e[5] * ly + e[9] * lz + e[13];
    const cz = e[2] * lx + e[6] * ly + e[10] * lz + e[14];
    const hx = Math.abs(e[0]) * hx0 + Math.abs(e[4]) * hy0 + Math.abs(e[8]) * hz0;
    const hy = Math.abs(e[1]) * hx0 + Math.abs(e[5]) * hy0 + Math.abs(e[9]) * hz0;
    const hz = Math.abs(e[2]) * hx0 + Math.abs(e[6]) * hy0 + Math.abs(e[10]) * hz0;
    const r = Math.abs(n[0]) * hx + Math.abs(n[1]) * hy + Math.abs(n[2]) * hz;
    const s = n[0] * cx + n[1] * cy + n[2] * cz + frame.constant;
    // A box that only touches the plane is still cut: its faces lying in the plane add nothing,
    // but the faces meeting them give the outline of what touches the plane.
    if (s - r > EPSILON || s + r < -EPSILON) continue;

    segments.length = 0;
    const cut = cutMesh(mesh, frame, budget - scanned, segments);
    scanned += cut.examined;
    if (cut.over) {
      limited = true;
      break;
    }
    if (!segments.length) continue;
    const { points, pairs } = weldSegments(segments);
    for (let i = 0; i < pairs.length; i++) pushLifted(contours, frame, points[pairs[i]]);
    const mine = ringsOf(points, pairs);
    closedLoops += mine.closedLoops;
    openChains += mine.openChains;
    if (!mine.rings.length) continue;
    const [colour, cr, cg, cb] = colourOf(mesh);
    const hatch = hatchOf(mesh);
    const hatchId = hatchIndex(hatch);
    for (const region of fillRegions(nestRings(mine.rings))) {
      const tris = triangulateRegion(region);
      if (!tris.length) continue;
      regions.push({ outer: region.outer, holes: region.holes, colour, hatch });
      const base = positions.length / 3;
      for (const ring of [region.outer, ...region.holes]) {
        for (const point of ring) {
          pushLifted(positions, frame, point);
          colors.push(cr, cg, cb);
        }
      }
      for (let i = 0; i < tris.length; i += 3) {
        indices.push(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
        triangleHatch.push(hatchId);
      }
    }
  }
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
    regions,
    frame,
  };
}

/** A plane through `point` with unit normal `normal`, as {normal, constant}. */
export function planeThrough(normal, point) {
  const l = Math.hypot(normal[0], normal[1], normal[2]);
  const unit = normal.map((c) => c / l);
  return { normal: unit, constant: -(unit[0] * point[0] + unit[1] * point[1] + unit[2] * point[2]) };
}
