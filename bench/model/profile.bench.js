// Validation time of large profiles: a comb outline (every edge overlaps every other along X), a
// circle, and a hole above the point limit, which is refused before any work.
// Run: node bench/model/profile.bench.js [runs=5]

import { makeObject, newDocument, normaliseProfile, validate } from "../../web/src/model/index.js";

const RUNS = Number(process.argv[2] ?? 5);

function comb(teeth, width = 50) {
  const points = [[-1, 0]];
  for (let k = 0; k < teeth; k++) {
    points.push([width, 2 * k], [width, 2 * k + 1]);
    if (k < teeth - 1) points.push([0, 2 * k + 1], [0, 2 * k + 2]);
  }
  points.push([-1, 2 * teeth - 1]);
  return points;
}

const circle = (n, r) =>
  Array.from({ length: n }, (_, i) => [r * Math.cos((2 * Math.PI * i) / n), r * Math.sin((2 * Math.PI * i) / n)]);

function median(fn) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    fn();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

function profileDocument(points, holes) {
  const doc = newDocument();
  doc.objects = [makeObject("profile", { points, holes })];
  return doc;
}

const combDocument = profileDocument(comb(2250), [circle(1000, 0.4)]);
const hugeHole = profileDocument(circle(4, 50), [circle(90000, 10)]);
const rows = [
  ["comb outline, 10,000 points", () => normaliseProfile(comb(2500))],
  ["circle outline, 10,000 points", () => normaliseProfile(circle(10000, 50))],
  ["document: comb 9,000 + hole 1,000", () => validate(combDocument)],
  [
    "document: hole of 90,000 points (refused)",
    () => {
      try {
        validate(hugeHole);
      } catch (err) {
        if (err.message !== "Perfil demasiado grande.") throw err;
      }
    },
  ],
];
for (const [name, fn] of rows) console.log(`${name.padEnd(44)} ${median(fn).toFixed(1)} ms`);
