// Object snap with 20,000 segments on screen: gathering the line pieces of the scene (once per
// scene state) and the query that runs on every pointer move. Prints figures; never passes or
// fails on time.
//
//   node bench/model3d/snap-query.bench.js [segments=20000] [queries=2000]
import { performance } from "node:perf_hooks";
import * as THREE from "three";
import { collectSegments, snapQuery } from "../../web/src/geometry/planar/object-snap.js";
import { nearestEdgePoint } from "../../web/src/geometry/planar/face-snaps.js";

const SEGMENTS = Number(process.argv[2] || 20000);
const QUERIES = Number(process.argv[3] || 2000);
const PER_OBJECT = 100;

// Objects of 100 outline segments each, spread over 100 × 100 m, all in view.
let seed = 7;
const rnd = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
const roots = [];
for (let o = 0; o < SEGMENTS / PER_OBJECT; o++) {
  const root = new THREE.Group();
  root.position.set(rnd() * 100 - 50, rnd() * 100 - 50, 0);
  const points = [];
  for (let i = 0; i < PER_OBJECT; i++) {
    const a = [rnd() * 4, rnd() * 4, rnd() * 3];
    points.push(...a, a[0] + rnd(), a[1] + rnd(), a[2]);
  }
  const lines = new THREE.LineSegments(
    new THREE.BufferGeometry().setAttribute("position", new THREE.Float32BufferAttribute(points, 3)),
  );
  lines.userData.outline = true;
  root.add(lines);
  roots.push(root);
}
const camera = new THREE.PerspectiveCamera(42, 1450 / 770, 0.005, 20000);
camera.up.set(0, 0, 1);
camera.position.set(60, -90, 80);
camera.lookAt(0, 0, 0);
camera.updateMatrixWorld();
const matrix = new THREE.Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse).elements;

const stats = (list) => {
  const sorted = list.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `mediana ${at(0.5).toFixed(3)} ms · p95 ${at(0.95).toFixed(3)} ms · máx ${sorted[sorted.length - 1].toFixed(3)} ms`;
};

let t0 = performance.now();
const segments = collectSegments(roots);
console.log(
  `recogida de ${segments.count} segmentos (una vez por cambio de escena): ${(performance.now() - t0).toFixed(1)} ms`,
);

const times = [];
const nearTimes = [];
let found = 0;
for (let q = 0; q < QUERIES; q++) {
  const x = rnd() * 1450;
  const y = rnd() * 770;
  t0 = performance.now();
  if (snapQuery(segments, { matrix, width: 1450, height: 770, x, y, radius: 16 })) found += 1;
  times.push(performance.now() - t0);
  const ray = new THREE.Raycaster();
  ray.setFromCamera(new THREE.Vector2((x / 1450) * 2 - 1, 1 - (y / 770) * 2), camera);
  t0 = performance.now();
  nearestEdgePoint(
    segments,
    { origin: ray.ray.origin.toArray(), direction: ray.ray.direction.toArray() },
    { matrix, width: 1450, height: 770, x, y, radius: 16 },
  );
  nearTimes.push(performance.now() - t0);
}
console.log(`consulta de punto final / medio (${QUERIES}, ${found} con resultado): ${stats(times)}`);
console.log(`consulta de punto cercano (12 000 segmentos como máximo): ${stats(nearTimes)}`);
