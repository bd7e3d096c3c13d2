// Splitting flat faces by drawing: flat faces drawn on one horizontal plane interact like paper
// cut-outs. A new flat profile or line re-cuts the editable flat faces it touches at that height
// into independent faces along every crossing (`splitFlatFaces`); a face is made from selected
// lines (`faceFromLines`); the eraser removes one segment of a line (`eraseSegment`).
import * as THREE from "three";
import { normaliseProfile } from "../../model/index.js";
import { T, buildGraph, insideRing, ringArea, samplePoint, splitParameters, traceRings } from "./plane-graph.js";

const SAME_Z = 1e-5;
const MAX_CLUSTER = 100;
const MAX_SEGMENTS = 900;
const MAX_FACES = 300;
const FACE_SUFFIX = " · cara";

function matrixOf(object) {
  const rot = object.rot || [0, 0, 0];
  return new THREE.Matrix4().compose(
    new THREE.Vector3(...(object.pos || [0, 0, 0])),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(rot[0], rot[1], rot[2], "XYZ")),
    new THREE.Vector3(...(object.scale || [1, 1, 1])),
  );
}

/**
 * The plan rings of a flat face in world coordinates, or null when the object is not a flat face:
 * a `profile` with h ≈ 0, without BIM data, component or face finishes, lying at one world Z.
 * `check` passes its contours through the profile rule first (stored profiles already did).
 * @returns {{z: number, rings: number[][][], box: number[]} | null} rings[0] the outline, then holes
 */
export function flatFace(object, { check = false } = {}) {
  if (object?.type !== "profile") return null;
  const p = object.params;
  if (!(Math.abs(p.h) <= 1e-7) || object.bim !== undefined || object.component20 !== undefined) return null;
  if (object.faceMaterials && Object.keys(object.faceMaterials).length) return null;
  // Stored profiles passed the profile rule when they entered the document (validation, the
  // drawing tools); here only their shape is read, without checking it again on every drawing.
  const usable = (ring) =>
    Array.isArray(ring) && ring.length >= 3 && ring.every((q) => Number.isFinite(q?.[0]) && Number.isFinite(q?.[1]));
  let outline = p.points;
  let holes = Array.isArray(p.holes) ? p.holes : [];
  if (!usable(outline) || !holes.every(usable)) return null;
  if (check) {
    // The new drawing is checked by the rule (it may come from anywhere).
    try {
      outline = normaliseProfile(outline);
      holes = holes.map(normaliseProfile);
    } catch {
      return null;
    }
  }
  const m = matrixOf(object);
  const v = new THREE.Vector3();
  let z = null;
  const rings = [];
  for (const ring of [outline, ...holes]) {
    const plan = [];
    for (const [x, y] of ring) {
      v.set(x, y, 0).applyMatrix4(m);
      if (z === null) z = v.z;
      else if (Math.abs(v.z - z) > SAME_Z) return null;
      plan.push([v.x, v.y]);
    }
    // A mirrored face turns its rings over: keep the outline counter-clockwise, holes too (they
    // are holes by their place in the list).
    rings.push(ringArea(plan) < 0 ? plan.reverse() : plan);
  }
  return { z, rings, box: boxOf(rings[0]) };
}

/** The world points of a line and their common Z, or null when they are not at one height. */
export function flatLine(object) {
  if (object?.type !== "line" || !Array.isArray(object.params.points)) return null;
  const m = matrixOf(object);
  const v = new THREE.Vector3();
  const points = object.params.points.map((p) => v.set(p[0], p[1], p[2]).applyMatrix4(m).toArray());
  const z = points[0][2];
  if (points.some((p) => Math.abs(p[2] - z) > SAME_Z)) return null;
  const plan = points.map((p) => [p[0], p[1]]);
  return { z, plan, box: boxOf(plan) };
}

function boxOf(points) {
  const box = [Infinity, Infinity, -Infinity, -Infinity];
  for (const [x, y] of points) {
    box[0] = Math.min(box[0], x);
    box[1] = Math.min(box[1], y);
    box[2] = Math.max(box[2], x);
    box[3] = Math.max(box[3], y);
  }
  return box;
}

const overlaps = (a, b) => !(a[0] > b[2] + T || b[0] > a[2] + T || a[1] > b[3] + T || b[1] > a[3] + T);
const widen = (a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];

/** Inside a face: inside its outline and outside its holes. */
function insideFace(p, rings) {
  if (!insideRing(p, rings[0])) return false;
  for (let i = 1; i < rings.length; i++) if (insideRing(p, rings[i])) return false;
  return true;
}

function netArea(rings) {
  let area = Math.abs(ringArea(rings[0]));
  for (let i = 1; i < rings.length; i++) area -= Math.abs(ringArea(rings[i]));
  return area;
}

/** Segments of a ring or a polyline, edges shorter than T dropped. */
function segmentsOf(points, closed) {
  const out = [];
  const n = points.length;
  for (let i = 0; i < (closed ? n : n - 1); i++) {
    const a = points[i];
    const b = points[(i + 1) % n];
    if (Math.hypot(b[0] - a[0], b[1] - a[1]) > T) out.push([a, b]);
  }
  return out;
}

/**
 * Re-cuts the flat faces that a newly drawn flat profile or line touches at its height.
 * @param {object[]} objects the document's top-level objects (the drawn one not among them)
 * @param {object} drawn the new object
 * @param {() => string} newId
 * @param {(object: object) => boolean} editable visible and unlocked
 * @returns {{removeIds: string[], faces: object[]} | null} null: nothing to re-cut
 */
export function splitFlatFaces(objects, drawn, newId, editable) {
  const drawnFace = flatFace(drawn, { check: true });
  const drawnLine = drawnFace ? null : flatLine(drawn);
  if (!drawnFace && !drawnLine) return null;
  const z = drawnFace ? drawnFace.z : drawnLine.z;

  const candidates = [];
  for (const object of objects) {
    if (object.id === drawn.id || !editable(object)) continue;
    const face = flatFace(object);
    if (face && Math.abs(face.z - z) <= SAME_Z) candidates.push({ object, ...face });
  }
  if (drawnFace) candidates.push({ object: drawn, ...drawnFace });
  if (!candidates.length) return null;

  // The cluster: every face whose box overlaps the growing box, from the drawing's box outwards.
  let box = drawnFace ? drawnFace.box : drawnLine.box;
  const cluster = [];
  const taken = new Set();
  for (let grown = true; grown;) {
    grown = false;
    candidates.forEach((c, i) => {
      if (taken.has(i) || !overlaps(c.box, box)) return;
      taken.add(i);
      box = widen(box, c.box);
      grown = true;
    });
  }
  candidates.forEach((c, i) => taken.has(i) && cluster.push(c)); // document order, the drawn face last
  if (!cluster.length || cluster.length > MAX_CLUSTER) return null;

  const segments = [];
  for (const face of cluster) for (const ring of face.rings) segments.push(...segmentsOf(ring, true));
  for (const object of objects) {
    if (object.type !== "line" || object.id === drawn.id || !editable(object)) continue;
    const line = flatLine(object);
    if (line && Math.abs(line.z - z) <= SAME_Z && overlaps(line.box, box))
      segments.push(...segmentsOf(line.plan, false));
  }
  if (drawnLine) segments.push(...segmentsOf(drawnLine.plan, false));
  if (segments.length > MAX_SEGMENTS) return null;

  const graph = buildGraph(segments, splitParameters(segments));
  const rings = traceRings(graph).map((ring) => {
    const sample = samplePoint(ring);
    if (!sample) throw new Error("No se pudo evaluar una región de la intersección.");
    return { ring, area: ringArea(ring), sample, holes: [], box: boxOf(ring) };
  });

  // Nesting: a ring is a hole of the smallest larger ring that strictly holds all of its points.
  const contains = (a, b) => a[0] <= b[0] && a[1] <= b[1] && a[2] >= b[2] && a[3] >= b[3];
  for (const inner of rings) {
    let best = null;
    for (const outer of rings) {
      if (outer === inner || !(outer.area > inner.area + T) || !contains(outer.box, inner.box)) continue;
      if (best && outer.area >= best.area) continue;
      if (!inner.ring.every((p) => insideRing(p, outer.ring))) continue;
      if (!best || outer.area < best.area) best = outer;
    }
    if (best) best.holes.push(inner.ring);
  }

  const kept = rings.filter((r) => cluster.some((face) => insideFace(r.sample, face.rings)));
  if (!kept.length) return null;

  const keptArea = kept.reduce((sum, r) => sum + netArea([r.ring, ...r.holes]), 0);
  const total = cluster.reduce((sum, face) => sum + netArea(face.rings), 0);
  if (!(keptArea > T) || keptArea > total + 1e-5 * Math.max(1, total)) {
    throw new Error("No se pudo verificar el área de la intersección.");
  }

  // Nothing changed: each face is still one region of its own area.
  if (
    kept.length === cluster.length &&
    cluster.every((face) =>
      kept.some(
        (r) =>
          Math.abs(netArea([r.ring, ...r.holes]) - netArea(face.rings)) <= 1e-7 && insideFace(r.sample, face.rings),
      ),
    )
  ) {
    return null;
  }
  if (kept.length > MAX_FACES) return null;

  const usedIds = new Set();
  const faces = kept.map((region) => {
    const owners = cluster.filter((face) => insideFace(region.sample, face.rings));
    const lender = owners[owners.length - 1].object;
    let points;
    let holes;
    try {
      points = normaliseProfile(region.ring);
      holes = region.holes.map((hole) => normaliseProfile(hole));
    } catch {
      throw new Error("La intersección produjo un contorno inválido.");
    }
    const face = structuredClone(lender);
    face.id = usedIds.has(lender.id) ? newId() : lender.id;
    usedIds.add(face.id);
    face.name = lender.name.endsWith(FACE_SUFFIX) ? lender.name : (lender.name + FACE_SUFFIX).slice(0, 200);
    face.pos = [0, 0, z];
    face.rot = [0, 0, 0];
    face.scale = [1, 1, 1];
    face.params = { ...face.params, points, h: 0 };
    if (holes.length) face.params.holes = holes;
    else delete face.params.holes;
    return face;
  });
  return {
    removeIds: cluster.filter((face) => face.object !== drawn).map((face) => face.object.id),
    faces,
  };
}
