// Quantity takeoff of a large project: 20,000 top-level objects of every measured kind (walls with
// openings and layers, slabs, boxes, cylinders, roofs, profiles, classified groups, closed meshes).
//   node bench/materials/takeoff.mjs [objects=20000] [runs=5]
// Prints figures only; it never fails on time.
import { performance } from "node:perf_hooks";
import { makeObject, newDocument } from "../../web/src/model/index.js";
import { assemblyPreset } from "../../web/src/geometry/index.js";
import { takeoff, takeoffCsv, bimReview } from "../../web/src/geometry/quantities/index.js";

const count = Number(process.argv[2]) || 20000;
const runs = Number(process.argv[3]) || 5;
const levels = ["Planta baja", "Planta alta", "Cubierta"];

function cubeMesh(s) {
  const positions = [0, 0, 0, s, 0, 0, s, s, 0, 0, s, 0, 0, 0, s, s, 0, s, s, s, s, 0, s, s];
  const indices = [
    0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7,
  ];
  return { positions, indices, colors: [] };
}

const MAKERS = [
  (i) =>
    makeObject(
      "wall",
      {
        length: 6,
        h: 2.8,
        thickness: 0.18,
        layers: i % 2 ? assemblyPreset("wall") : undefined,
        openings: [
          { id: `d${i}`, kind: "door", offset: 0.5, width: 0.9, height: 2.1, sill: 0, angle: 0 },
          { id: `w${i}`, kind: "window", offset: 3, width: 1.2, height: 1.2, sill: 0.9 },
        ],
      },
      { rot: [0, 0, i * 0.1] },
    ),
  () => makeObject("slab", { w: 6, d: 5, h: 0.27, layers: assemblyPreset("floor") }),
  () => makeObject("box", { w: 0.3, d: 0.3, h: 3 }, { bim: { category: "Columna" } }),
  () => makeObject("cylinder", { r: 0.2, h: 3 }),
  () => makeObject("roof", { w: 8, d: 6, h: 1, thickness: 0.2 }),
  () =>
    makeObject(
      "profile",
      {
        points: [
          [0, 0],
          [4, 0],
          [4, 3],
          [0, 3],
        ],
        h: 0.1,
      },
      { bim: { category: "Piso" } },
    ),
  () =>
    makeObject(
      "group",
      { children: [makeObject("box", { w: 1, d: 1, h: 1 }), makeObject("box", { w: 2, d: 1, h: 1 })] },
      { bim: { category: "Zapata" } },
    ),
  () => makeObject("mesh", cubeMesh(2), { bim: { category: "Columna" } }),
];

const doc = newDocument();
for (let i = 0; i < count; i++) {
  const object = MAKERS[i % MAKERS.length](i);
  object.pos = [(i % 100) * 10, Math.floor(i / 100) * 10, 0];
  object.bim = { ...(object.bim || {}), level: levels[i % 3], code: `E-${i % 500}` };
  doc.objects.push(object);
}

// CPU time beside wall-clock time: on a shared machine CPU time is the steadier figure.
const times = [];
const cpus = [];
let result;
for (let r = 0; r < runs; r++) {
  const cpu = process.cpuUsage();
  const t = performance.now();
  result = takeoff(doc, { waste: 5 });
  times.push(performance.now() - t);
  const used = process.cpuUsage(cpu);
  cpus.push((used.user + used.system) / 1000);
}
times.sort((a, b) => a - b);
cpus.sort((a, b) => a - b);
console.log(
  `takeoff de ${count} objetos: mediana ${times[times.length >> 1].toFixed(0)} ms, mejor ${times[0].toFixed(0)} ms, ` +
    `CPU mediana ${cpus[cpus.length >> 1].toFixed(0)} ms ` +
    `(${result.elements.length} elementos, ${result.materials.length} filas de material, ${result.skipped.length} omitidos)`,
);
let t = performance.now();
const csv = takeoffCsv(result);
console.log(`CSV: ${(performance.now() - t).toFixed(0)} ms, ${(csv.length / 1048576).toFixed(1)} MiB`);
t = performance.now();
const review = bimReview(doc);
console.log(`revisión BIM: ${(performance.now() - t).toFixed(0)} ms, ${review.total_incidencias} incidencias`);
