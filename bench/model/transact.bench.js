// Cost of one small change on a large project: transaction (with the change log), validation,
// undo and redo, and the memory that 50 undo steps hold.
// Run: node --expose-gc bench/model/transact.bench.js [objects=20000] [runs=15]

import { makeObject, ProjectModel, validate } from "../../web/src/model/index.js";

const OBJECTS = Number(process.argv[2] ?? 20000);
const RUNS = Number(process.argv[3] ?? 15);
const MESHES = 5;
const MESH_VERTICES = 60000;

function bigMesh(i) {
  const positions = new Array(MESH_VERTICES * 3);
  for (let v = 0; v < MESH_VERTICES; v++) {
    positions[v * 3] = (v % 300) * 0.1 + i * 40;
    positions[v * 3 + 1] = Math.floor(v / 300) * 0.1;
    positions[v * 3 + 2] = Math.sin(v) * 0.5;
  }
  const indices = [];
  for (let row = 0; row < MESH_VERTICES / 300 - 1; row++) {
    for (let col = 0; col < 299; col++) {
      const a = row * 300 + col;
      indices.push(a, a + 1, a + 300, a + 1, a + 301, a + 300);
    }
  }
  return makeObject("mesh", { positions, indices }, { id: "mesh" + i, name: "Terreno " + i });
}

function buildDocument() {
  const objects = [];
  for (let i = 0; i < MESHES; i++) objects.push(bigMesh(i));
  const walls = Math.floor((OBJECTS - MESHES) * 0.4);
  for (let i = 0; i < walls; i++) {
    const openings = [
      { id: `w${i}v`, kind: "window", offset: 0.5, width: 1.2, height: 1.2, sill: 0.9 },
      { id: `w${i}p`, kind: "door", offset: 2.2, width: 0.9, height: 2.1, sill: 0 },
    ];
    objects.push(
      makeObject(
        "wall",
        { length: 4, openings },
        {
          id: "w" + i,
          pos: [(i % 100) * 5, Math.floor(i / 100) * 5, 0],
          bim: { category: "Muro", level: "Planta baja" },
        },
      ),
    );
  }
  while (objects.length < OBJECTS) {
    const i = objects.length;
    objects.push(makeObject("box", { w: 1, d: 1, h: 1 }, { id: "b" + i, pos: [i % 200, -Math.floor(i / 200), 0] }));
  }
  return {
    korvadelo: 2,
    version: "3.9.0",
    name: "Banco",
    units: "m",
    objects,
    layers: [{ id: "base", name: "General" }],
  };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Wall-clock and CPU milliseconds of one call (the CPU figure is steadier on a busy machine). */
function time(fn) {
  const cpu = process.cpuUsage();
  const start = performance.now();
  fn();
  const wall = performance.now() - start;
  const used = process.cpuUsage(cpu);
  return { wall, cpu: (used.user + used.system) / 1000 };
}

function report(name, samples) {
  const wall = median(samples.map((s) => s.wall));
  const cpu = median(samples.map((s) => s.cpu));
  console.log(`${name.padEnd(24)} median ${wall.toFixed(1)} ms (CPU ${cpu.toFixed(1)} ms) over ${samples.length} runs`);
}

const gc = globalThis.gc ?? (() => {});
const heap = () => {
  for (let i = 0; i < 4; i++) gc();
  return process.memoryUsage().heapUsed;
};

const source = buildDocument();
const mib = (bytes) => (bytes / 1048576).toFixed(1) + " MiB";
{
  // Memory: the model holds its document and a shadow of it; undo steps share the unchanged pieces.
  const empty = heap();
  const fresh = new ProjectModel(source);
  const withModel = heap();
  for (let i = 0; i < 50; i++) fresh.transact("Paso " + i, (doc) => (doc.objects.at(-1).pos = [i, 0, 1]));
  const after = heap();
  console.log(`model with its document: ${mib(withModel - empty)}; 50 undo steps add ${mib(after - withModel)}`);
  if (!globalThis.gc) console.log("run with --expose-gc for steady heap figures");
}
let model;
const loadTime = time(() => (model = new ProjectModel(validate(source))));
const textLength = JSON.stringify(model.doc).length;
console.log(`objects ${model.doc.objects.length}, document ${mib(textLength)} of JSON`);
console.log(`(as whole-document JSON texts, 50 undo steps would hold ${mib(textLength * 50)} of characters)`);
report("validate + new model", [loadTime]);

const transact = [];
for (let run = 0; run < RUNS; run++) {
  transact.push(time(() => model.transact("Mover caja", (doc) => (doc.objects.at(-1).pos = [run, run, 0]))));
}
const wallEdit = [];
for (let run = 0; run < RUNS; run++) {
  wallEdit.push(
    time(() =>
      model.transact("Abrir ventana", (doc) => (doc.objects[MESHES + run].params.openings[0].width = 1 + run / 100)),
    ),
  );
}
const validateTimes = [];
for (let run = 0; run < Math.min(RUNS, 5); run++) validateTimes.push(time(() => validate(model.doc)));
const undo = [];
const redo = [];
for (let run = 0; run < RUNS; run++) {
  undo.push(time(() => model.undo()));
  redo.push(time(() => model.redo()));
}
report("transact (move a box)", transact);
report("transact (edit opening)", wallEdit);
report("validate", validateTimes);
report("undo", undo);
report("redo", redo);
console.log(`change log: ${model.doc.collaboration70.events.length} events, revision ${model.revision}`);
