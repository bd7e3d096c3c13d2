// Time to build the scene nodes of many records with the object mesh builder, and what they weigh.
//   node bench/geometry/build-meshes.mjs [walls=2000] [mixed=10000]
// Prints figures only; it never fails on time. CPU time is printed beside the wall-clock time because
// the machine may be shared: CPU time is the steadier figure.
import { performance } from "node:perf_hooks";
import { makeObject } from "../../web/src/model/index.js";
import { buildObjectMesh, assemblyPreset } from "../../web/src/geometry/index.js";

const wallCount = Number(process.argv[2]) || 2000;
const mixedCount = Number(process.argv[3]) || 10000;

function wallWithFourOpenings(i) {
  const openings = [
    { id: `d${i}a`, kind: "door", offset: 0.4, width: 0.9, height: 2.1, sill: 0, angle: 30 },
    { id: `v${i}b`, kind: "window", offset: 1.8, width: 1.2, height: 1.2, sill: 0.9 },
    { id: `v${i}c`, kind: "window", offset: 3.4, width: 1.2, height: 1.2, sill: 0.9 },
    { id: `d${i}d`, kind: "door", offset: 5.2, width: 0.8, height: 2.1, sill: 0 },
  ];
  const layered = i % 2 === 0;
  return makeObject(
    "wall",
    { length: 6.5, thickness: 0.18, h: 2.8, openings, ...(layered ? { layers: assemblyPreset("wall") } : {}) },
    { pos: [(i % 50) * 7, Math.floor(i / 50) * 3, 0] },
  );
}

const MIXED = [
  () => makeObject("box", { w: 2, d: 1, h: 3 }),
  () => makeObject("slab", { w: 6, d: 5, h: 0.27, layers: assemblyPreset("floor") }),
  () =>
    makeObject("profile", {
      points: [
        [0, 0],
        [4, 0],
        [4, 3],
        [2, 4],
        [0, 3],
      ],
      h: 2.5,
    }),
  () => makeObject("cylinder"),
  () => makeObject("roof"),
  () => makeObject("stair"),
  () => makeObject("furniture", { kind: "sofa" }),
  () => makeObject("furniture", { kind: "table" }),
  () => makeObject("furniture", { kind: "chair" }),
  () => makeObject("furniture", { kind: "bed" }),
  () => makeObject("furniture", { kind: "tree" }),
  () =>
    makeObject("line", {
      points: [
        [0, 0, 0],
        [3, 0, 0],
        [3, 2, 0],
      ],
    }),
  () => makeObject("dimension"),
  () => makeObject("mesh", { positions: [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0], indices: [0, 1, 2, 0, 2, 3] }),
  () => makeObject("group", { children: [makeObject("box"), makeObject("cylinder", {}, { pos: [4, 0, 0] })] }),
];

function weigh(nodes) {
  let meshes = 0;
  let triangles = 0;
  let outlineSegments = 0;
  for (const root of nodes) {
    root.traverse((node) => {
      if (node.userData.outline) outlineSegments += node.geometry.attributes.position.count / 2;
      else if (node.isMesh) {
        meshes++;
        const g = node.geometry;
        triangles += (g.index ? g.index.count : g.attributes.position.count) / 3;
      }
    });
  }
  return { meshes, triangles, outlineSegments };
}

function run(label, records, options) {
  const start = performance.now();
  const cpuStart = process.cpuUsage();
  const nodes = records.map((r) => buildObjectMesh(r, options));
  const ms = performance.now() - start;
  const cpu = process.cpuUsage(cpuStart);
  const cpuMs = (cpu.user + cpu.system) / 1000;
  const w = weigh(nodes);
  const heap = process.memoryUsage().heapUsed / 1048576;
  console.log(
    `${label.padEnd(44)} ${ms.toFixed(0).padStart(7)} ms (CPU ${cpuMs.toFixed(0).padStart(6)} ms)  ` +
      `${(cpuMs / records.length).toFixed(3).padStart(7)} ms CPU/obj  ` +
      `${String(w.meshes).padStart(7)} mallas  ${String(w.triangles).padStart(9)} triángulos  ` +
      `${String(w.outlineSegments).padStart(8)} aristas  heap ${heap.toFixed(0)} MiB`,
  );
  return nodes;
}

const walls = Array.from({ length: wallCount }, (_, i) => wallWithFourOpenings(i));
const mixed = Array.from({ length: mixedCount }, (_, i) => MIXED[i % MIXED.length]());

// Warm-up so the first figures do not include module compilation.
walls.slice(0, 20).forEach((w) => buildObjectMesh(w));
mixed.slice(0, 30).forEach((o) => buildObjectMesh(o));

console.log(`node ${process.version}`);
run(`${wallCount} muros × 4 aberturas (con contornos)`, walls);
run(`${wallCount} muros × 4 aberturas (sin contornos)`, walls, { edges: false });
run(`${mixedCount} objetos mixtos (con contornos)`, mixed);
run(`${mixedCount} objetos mixtos (sin contornos)`, mixed, { edges: false });
