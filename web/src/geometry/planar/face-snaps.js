// The two snap queries of push-pull and drawing beside end and middle points: the centre of the
// face under the pointer ("Centro de cara") and the nearest point of an edge ("Punto cercano").
import * as THREE from "three";
import { betterCandidate, projectPoint } from "./object-snap.js";

const MAX_TRIANGLES = 30000;
const MAX_SEGMENTS = 12000;

/**
 * The area-weighted centre of the face (all coplanar triangles of the hit mesh) when it lies on the
 * face and within the snap radius on screen.
 * @param {{object: THREE.Mesh, face: {normal: THREE.Vector3}, faceIndex: number}} hit
 * @param {{matrix: ArrayLike<number>, width: number, height: number, x: number, y: number, radius: number,
 *   cut?: {normal: number[], constant: number}|null}} view
 * @returns {{point: number[], kind: "centre", distance: number, depth: number} | null}
 */
export function faceCentreSnap(hit, view) {
  const mesh = hit?.object;
  const g = mesh?.geometry;
  if (!g?.attributes?.position) return null;
  const count = g.index ? g.index.count / 3 : g.attributes.position.count / 3;
  if (count > MAX_TRIANGLES) return null;
  mesh.updateWorldMatrix(true, false);
  const m = mesh.matrixWorld;
  const n = hit.face.normal.clone().transformDirection(m);
  if (m.determinant() < 0) n.negate();
  const p = g.attributes.position;
  const at = (i) => new THREE.Vector3().fromBufferAttribute(p, i).applyMatrix4(m);
  const first = at(g.index ? g.index.getX(3 * hit.faceIndex) : 3 * hit.faceIndex);
  const plane = n.dot(first);
  const triangles = [];
  const centre = new THREE.Vector3();
  let area = 0;
  for (let t = 0; t < count; t++) {
    const [a, b, c] = [0, 1, 2].map((k) => at(g.index ? g.index.getX(3 * t + k) : 3 * t + k));
    const cross = new THREE.Vector3().subVectors(b, a).cross(new THREE.Vector3().subVectors(c, a));
    const l2 = cross.lengthSq();
    if (l2 < 1e-16) continue;
    if (cross.clone().normalize().dot(n) < 0.999) continue;
    if ([a, b, c].some((v) => Math.abs(n.dot(v) - plane) > 1e-4)) continue;
    const w = Math.sqrt(l2) / 2;
    centre.addScaledVector(a.clone().add(b).add(c).divideScalar(3), w);
    area += w;
    triangles.push([a, b, c]);
  }
  if (!(area > 0)) return null;
  centre.divideScalar(area);
  if (!triangles.some((tri) => inTriangle(centre, tri, n))) return null;
  const c = centre.toArray();
  if (
    view.cut &&
    view.cut.normal[0] * c[0] + view.cut.normal[1] * c[1] + view.cut.normal[2] * c[2] + view.cut.constant < -0.001
  )
    return null;
  const s = projectPoint(view.matrix, view.width, view.height, ...c);
  if (!s) return null;
  const distance = Math.hypot(s.x - view.x, s.y - view.y);
  if (distance > view.radius) return null;
  return { point: c, kind: "centre", distance, depth: s.depth, screen: [s.x, s.y] };
}

function inTriangle(p, [a, b, c], n) {
  const side = (u, v) =>
    new THREE.Vector3().subVectors(v, u).cross(new THREE.Vector3().subVectors(p, u)).dot(n) >= -1e-9;
  return side(a, b) && side(b, c) && side(c, a);
}

/**
 * The point of an edge nearest to the pointer ray, over at most 12,000 segments.
 * @param {{data: Float64Array, count: number}} segments world segments (six numbers each)
 * @param {{origin: number[], direction: number[]}} ray
 * @param {{matrix: ArrayLike<number>, width: number, height: number, x: number, y: number, radius: number,
 *   cut?: {normal: number[], constant: number}|null}} view
 */
export function nearestEdgePoint(segments, ray, view) {
  const count = Math.min(segments.count, MAX_SEGMENTS);
  const o = new THREE.Vector3(...ray.origin);
  const d = new THREE.Vector3(...ray.direction).normalize();
  const a = new THREE.Vector3();
  const b = new THREE.Vector3();
  const onSegment = new THREE.Vector3();
  const line = new THREE.Ray(o, d);
  let best = null;
  for (let i = 0; i < count; i++) {
    const k = i * 6;
    a.set(segments.data[k], segments.data[k + 1], segments.data[k + 2]);
    b.set(segments.data[k + 3], segments.data[k + 4], segments.data[k + 5]);
    line.distanceSqToSegment(a, b, null, onSegment);
    const c = onSegment.toArray();
    if (
      view.cut &&
      view.cut.normal[0] * c[0] + view.cut.normal[1] * c[1] + view.cut.normal[2] * c[2] + view.cut.constant < -0.001
    )
      continue;
    const s = projectPoint(view.matrix, view.width, view.height, ...c);
    if (!s) continue;
    const distance = Math.hypot(s.x - view.x, s.y - view.y);
    if (distance > view.radius) continue;
    const candidate = { point: c, kind: "near", distance, depth: s.depth, screen: [s.x, s.y] };
    if (betterCandidate(candidate, best)) best = candidate;
  }
  return best;
}

/** Of the two queries' answers, the nearer on screen. */
export function nearerSnap(...candidates) {
  return candidates.filter(Boolean).sort((p, q) => p.distance - q.distance)[0] ?? null;
}
