// Section cuts and sheets on large models: the cut of a 2,000-wall model at window height and
// across it, the cut of the demo house (what a drag recomputes every 65 ms), and a plan sheet and a
// section sheet of the 2,000 walls.
//   node bench/sections/section-cut.mjs [walls=2000] [runs=7]
// Prints figures only; it never fails on time. CPU time is printed beside the wall-clock time
// because the machine may be shared (on a crowded machine the least CPU time is the steadier one).
import { performance } from "node:perf_hooks";
import * as THREE from "three";
import { makeObject, newDocument } from "../../web/src/model/index.js";
import { assemblyPreset, buildObjectMesh } from "../../web/src/geometry/index.js";
import { planeThrough, sectionCut } from "../../web/src/geometry/sections/section-cut.js";
import { planSheet } from "../../web/src/geometry/sections/plan-sheet.js";
import { sectionSheet } from "../../web/src/geometry/sections/section-sheet.js";
import { casaMiravel } from "../../web/src/shell/demo-house.js";

const wallCount = Number(process.argv[2]) || 2000;
const runs = Number(process.argv[3]) || 7;

function wall(i) {
  const openings = [
    { id: `d${i}a`, kind: "door", offset: 0.4, width: 0.9, height: 2.1, sill: 0, angle: 30 },
    { id: `v${i}b`, kind: "window", offset: 1.8, width: 1.2, height: 1.2, sill: 0.9 },
    { id: `v${i}c`, kind: "window", offset: 3.4, width: 1.2, height: 1.2, sill: 0.9 },
    { id: `d${i}d`, kind: "door", offset: 5.2, width: 0.8, height: 2.1, sill: 0 },
  ];
  return makeObject(
    "wall",
    { length: 6.5, thickness: 0.18, h: 2.8, openings, ...(i % 2 === 0 ? { layers: assemblyPreset("wall") } : {}) },
    { pos: [(i % 50) * 7, Math.floor(i / 50) * 3, 0] },
  );
}

function scene(doc) {
  const root = new THREE.Group();
  for (const object of doc.objects) root.add(buildObjectMesh(object, { units: doc.units }));
  root.updateMatrixWorld(true);
  return root;
}

function measure(label, fn) {
  try {
    fn(); // warm up
  } catch (err) {
    const t = performance.now();
    try {
      fn();
    } catch {
      // refused again, as the first time
    }
    console.log(`${label.padEnd(52)} refused after ${(performance.now() - t).toFixed(1)} ms: ${err.message}`);
    return null;
  }
  const wall = [];
  const cpu = [];
  let last;
  for (let i = 0; i < runs; i++) {
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    last = fn();
    wall.push(performance.now() - t0);
    const c = process.cpuUsage(c0);
    cpu.push((c.user + c.system) / 1000);
  }
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  console.log(
    `${label.padEnd(52)} median ${median(wall).toFixed(1)} ms (CPU ${median(cpu).toFixed(1)} ms), best ${Math.min(...wall).toFixed(1)} ms (CPU ${Math.min(...cpu).toFixed(1)} ms)`,
  );
  return last;
}

const big = newDocument();
for (let i = 0; i < wallCount; i++) big.objects.push(wall(i));
const t0 = performance.now();
const bigRoot = scene(big);
console.log(`${wallCount} walls with 4 openings built in ${(performance.now() - t0).toFixed(0)} ms`);

const plan = measure(`sectionCut, ${wallCount} walls, plan at 1.2 m`, () =>
  sectionCut(bigRoot, planeThrough([0, 0, 1], [0, 0, 1.2])),
);
console.log(
  `  ${plan.closedLoops} rings, ${plan.openChains} open chains, ${plan.indices.length / 3} fill triangles, ${plan.scanned} triangles examined, limited: ${plan.limited}`,
);
const viewer = measure(`  the same as the viewer runs it (matrices kept current)`, () =>
  sectionCut(bigRoot, planeThrough([0, 0, 1], [0, 0, 1.2]), undefined, { updateMatrices: false }),
);
console.log(`  ${viewer.closedLoops} rings`);
const across = measure(`sectionCut, ${wallCount} walls, vertical cut x = 101`, () =>
  sectionCut(bigRoot, planeThrough([1, 0, 0], [101, 0, 0])),
);
console.log(`  ${across.closedLoops} rings, ${across.scanned} triangles examined`);

const demo = casaMiravel();
const demoRoot = scene(demo);
const house = measure("sectionCut, demo house, plan at 1.2 m (one drag step)", () =>
  sectionCut(demoRoot, planeThrough([0, 0, 1], [0, 0, 1.2]), undefined, { updateMatrices: false }),
);
console.log(`  ${house.closedLoops} rings, ${house.scanned} triangles examined`);

// The roots the viewer holds for each object (built with outlines, as the viewer builds them).
const shown = new Map(big.objects.map((object, i) => [object.id, bigRoot.children[i]]));
const rootOf = (object) => shown.get(object.id);
for (const count of [wallCount, Math.floor(wallCount / 4)]) {
  const objects = big.objects.slice(0, count);
  const svg = measure(`planSheet, ${count} walls, A3 fit, viewer's meshes`, () => planSheet(big, objects, { rootOf }));
  if (svg) console.log(`  ${(svg.length / 1048576).toFixed(1)} MiB of SVG, ${svg.split("<line ").length - 2} lines`);
  measure(`planSheet, ${count} walls, A3 fit, meshes built for it`, () => planSheet(big, objects));
}
const cut = measure(
  `sectionSheet, ${wallCount} walls, plan cut at 1.2 m`,
  () => sectionSheet(bigRoot, { axis: "z", coordinate: 1.2, dimensions: true }).svg,
);
if (cut) console.log(`  ${(cut.length / 1048576).toFixed(1)} MiB of SVG`);

// A quarter more walls: the plan sheet against its segment limit.
const more = newDocument();
for (let i = 0; i < Math.round(wallCount * 1.25); i++) more.objects.push(wall(i));
const moreRoot = scene(more);
const moreShown = new Map(more.objects.map((object, i) => [object.id, moreRoot.children[i]]));
const moreSvg = measure(`planSheet, ${more.objects.length} walls, A3 fit, viewer's meshes`, () =>
  planSheet(more, more.objects, { rootOf: (object) => moreShown.get(object.id) }),
);
if (moreSvg) console.log(`  ${moreSvg.split("<line ").length - 2} lines`);
