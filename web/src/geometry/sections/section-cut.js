// The section cut: every visible mesh of a scene intersected with a plane, giving filled cut
// polygons (with holes) per mesh and the cut contour segments. Glass is never cut, overlays of
// earlier cuts are ignored, and a triangle budget bounds the work.
import { Box3, Vector3 } from "three";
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
  const materials = Array.isArray(mesh.material) ? mesh.material : [mesh.material];
  return materials.length > 0 && materials.every((m) => m && m.transparent && m.opacity < GLASS_OPACITY);
}

function colourOf(mesh) {
  const c = mesh.userData?.cutColor;
  return typeof c === "string" && /^#[0-9a-f]{6}$/i.test(c) ? c.toLowerCase() : DEFAULT_CUT_COLOUR;
}

function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255];
}

/** Visible meshes under `node` in order, leaving out hidden subtrees and section overlays. */
function visibleMeshes(node, out) {
  if (!node.visible || node.userData?.sectionOverlay) return;
  if (node.isMesh && node.geometry?.attributes?.position) out.push(node);
  for (const child of node.children) visibleMeshes(child, out);
}

/**
 * Cuts the triangles of one mesh: 2D segments (x0, y0, x1, y1 …) in the plane frame.
 * Crossing points are computed from each edge taken in one fixed direction, so the two triangles
 * sharing an edge produce the same point bit for bit and their segments meet exactly.
 * @returns {{segments: number[], examined: number, over: boolean}}
 */
function cutMesh(mesh, frame, budgetLeft) {
  const geometry = mesh.geometry;
  const pos = geometry.attributes.position;
  const index = geometry.index;
  const m = mesh.matrixWorld.elements;
  const { n, constant, origin: o, u, v } = frame;
  const vertexCount = pos.count;
  // World coordinates, distance and 2D image of every vertex, computed once.
  const world = new Float64Array(vertexCount * 3);
  const dist = new Float64Array(vertexCount);
  for (let i = 0; i < vertexCount; i++) {
    const x = pos.getX(i);
    const y = pos.getY(i);
    const z = pos.getZ(i);
    const wx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const wy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const wz = m[2] * x + m[6] * y + m[10] * z + m[14];
    world[3 * i] = wx;
    world[3 * i + 1] = wy;
    world[3 * i + 2] = wz;
    dist[i] = n[0] * wx + n[1] * wy + n[2] * wz + constant;
  }
  const triangleCount = index ? Math.floor(index.count / 3) : Math.floor(vertexCount / 3);
  const segments = [];
  const pts = [0, 0, 0, 0, 0, 0];
  let examined = 0;
  const e2 = EPSILON * EPSILON;

  const to2d = (x, y, z, k) => {
    const dx = x - o[0];
    const dy = y - o[1];
    const dz = z - o[2];
    pts[k] = dx * u[0] + dy * u[1] + dz * u[2];
    pts[k + 1] = dx * v[0] + dy * v[1] + dz * v[2];
  };

  for (let t = 0; t < triangleCount; t++) {
    if (examined >= budgetLeft) return { segments, examined, over: true };
    examined += 1;
    const ia = index ? index.getX(3 * t) : 3 * t;
    const ib = index ? index.getX(3 * t + 1) : 3 * t + 1;
    const ic = index ? index.getX(3 * t + 2) : 3 * t + 2;
    const tri = [ia, ib, ic];
    const d0 = dist[ia];
    const d1 = dist[ib];
    const d2 = dist[ic];
    if (d0 > EPSILON && d1 > EPSILON && d2 > EPSILON) continue;
    if (d0 < -EPSILON && d1 < -EPSILON && d2 < -EPSILON) continue;
    if (Math.abs(d0) <= EPSILON && Math.abs(d1) <= EPSILON && Math.abs(d2) <= EPSILON) continue;
    let found = 0;
    for (let k = 0; k < 3 && found < 3; k++) {
      const a = tri[k];
      const b = tri[(k + 1) % 3];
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
        // Interpolate from the lower vertex index so a shared edge gives one point.
        const [p, q, dp, dq] = a < b ? [a, b, da, db] : [b, a, db, da];
        const s = dp / (dp - dq);
        x = world[3 * p] + (world[3 * q] - world[3 * p]) * s;
        y = world[3 * p + 1] + (world[3 * q + 1] - world[3 * p + 1]) * s;
        z = world[3 * p + 2] + (world[3 * q + 2] - world[3 * p + 2]) * s;
      } else continue;
      let duplicate = false;
      to2d(x, y, z, 2 * found);
      for (let j = 0; j < found; j++) {
        if (Math.hypot(pts[2 * j] - pts[2 * found], pts[2 * j + 1] - pts[2 * found + 1]) <= EPSILON) {
          duplicate = true;
          break;
        }
      }
      if (!duplicate) found += 1;
    }
    if (found !== 2) continue;
    if (Math.hypot(pts[2] - pts[0], pts[3] - pts[1]) < EPSILON) continue;
    segments.push(pts[0], pts[1], pts[2], pts[3]);
  }
  return { segments, examined, over: false };
}

/**
 * Welds 2D segments on the ε grid: nodes by rounded key, segments as node pairs without
 * degenerate or repeated ones.
 */
export function weldSegments(raw) {
  const keys = new Map();
  const points = [];
  const pairs = [];
  const seen = new Set();
  const node = (x, y) => {
    const key = Math.round(x / EPSILON) + "," + Math.round(y / EPSILON);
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
export function sectionCut(root, plane, budget = DEFAULT_BUDGET, { hatchOf = meshHatch } = {}) {
  const frame = planeFrame(plane);
  root.updateMatrixWorld(true);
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
  const box = new Box3();
  const centre = new Vector3();
  const half = new Vector3();
  const { n } = frame;

  for (const mesh of meshes) {
    if (limited) break;
    if (isGlass(mesh)) continue;
    const geometry = mesh.geometry;
    if (!geometry.boundingBox) geometry.computeBoundingBox();
    box.copy(geometry.boundingBox).applyMatrix4(mesh.matrixWorld);
    if (box.isEmpty()) continue;
    box.getCenter(centre);
    box.getSize(half).multiplyScalar(0.5);
    const r = Math.abs(n[0]) * half.x + Math.abs(n[1]) * half.y + Math.abs(n[2]) * half.z;
    const s = n[0] * centre.x + n[1] * centre.y + n[2] * centre.z + frame.constant;
    // A box that only touches the plane is still cut: its faces lying in the plane add nothing,
    // but the faces meeting them give the outline of what touches the plane.
    if (s - r > EPSILON || s + r < -EPSILON) continue;

    const cut = cutMesh(mesh, frame, budget - scanned);
    scanned += cut.examined;
    if (cut.over) {
      limited = true;
      break;
    }
    if (!cut.segments.length) continue;
    const { points, pairs } = weldSegments(cut.segments);
    for (let i = 0; i < pairs.length; i += 2) {
      const a = points[pairs[i]];
      const b = points[pairs[i + 1]];
      contours.push(...liftPoint(frame, a[0], a[1]), ...liftPoint(frame, b[0], b[1]));
    }
    const mine = ringsOf(points, pairs);
    closedLoops += mine.closedLoops;
    openChains += mine.openChains;
    if (!mine.rings.length) continue;
    const colour = colourOf(mesh);
    const [cr, cg, cb] = rgb(colour);
    const hatch = hatchOf(mesh);
    const hatchId = hatchIndex(hatch);
    for (const region of fillRegions(nestRings(mine.rings))) {
      const tris = triangulateRegion(region);
      if (!tris.length) continue;
      regions.push({ ...region, colour, hatch });
      const base = positions.length / 3;
      for (const ring of [region.outer, ...region.holes]) {
        for (const [x, y] of ring) {
          positions.push(...liftPoint(frame, x, y));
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
