// Processor time, outside the browser, of the two model-and-scene paths of the 3D editor on the
// project of rebuild.bench.js (4,000 objects, without the scale figure): opening (validate, model,
// build every root, merge the chunks) and one one-object change (transaction, rebuild of its root,
// write into its chunk). No WebGL: the figures leave out drawing but are steady on a shared
// machine, where wall-clock time is not.
// Prints figures; never passes or fails on time.
//
//   node bench/shell/open-scene.bench.js [rounds=5]
import os from "node:os";
import * as THREE from "three";
import { ProjectModel, validate } from "../../web/src/model/index.js";
import { createModelScene } from "../../web/src/shell/model-scene.js";
import { largeProject } from "./large-project.js";

const ROUNDS = Number(process.argv[2] || 5);
const CHANGES = 30;

/** Processor and wall-clock milliseconds of `fn`. */
function measure(fn) {
  const cpu = process.cpuUsage();
  const start = performance.now();
  const value = fn();
  const used = process.cpuUsage(cpu);
  return { value, cpu: (used.user + used.system) / 1000, wall: performance.now() - start };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const text = JSON.stringify(largeProject());
const view = { isVisible: (object) => object.visible !== false };
const open = [];
const change = [];
for (let round = 0; round < ROUNDS; round++) {
  const opened = measure(() => {
    const model = new ProjectModel(validate(JSON.parse(text)));
    const models = createModelScene(new THREE.Group(), new THREE.Group());
    models.sync(model.doc, model.lastChange, view);
    return { model, models };
  });
  open.push(opened);
  const { model, models } = opened.value;
  for (let i = 0; i < CHANGES; i++) {
    const index = (i * 397 + round) % model.doc.objects.length;
    change.push(
      measure(() =>
        model.mutate(
          "Mover",
          (doc) => {
            doc.objects[index].pos[2] += 0.01;
          },
          { check: (doc, report) => models.sync(doc, report, view) },
        ),
      ),
    );
  }
}
const line = (name, samples, target) =>
  console.log(
    `${name}: procesador ${median(samples.map((s) => s.cpu)).toFixed(1)} ms, reloj ${median(samples.map((s) => s.wall)).toFixed(1)} ms (mediana de ${samples.length}; objetivo en Chromium ${target})`,
  );
console.log(
  `carga media de la máquina (1, 5, 15 min): ${os
    .loadavg()
    .map((v) => v.toFixed(2))
    .join(", ")}`,
);
line("abrir 4.000 objetos (validar, modelo, construir, fusionar)", open, "≤ 1500 ms con el dibujo");
line("un cambio de un objeto (transacción y escena)", change, "≤ 10 ms");
