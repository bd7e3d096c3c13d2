// Cost of one live coordination cycle as both endpoints run it, channel aside: the 2D snapshot
// handler (its edits, baseline and drawing signature), the 3D host taking the 2D edits in through
// a real ProjectModel transaction, the 3D packet prepared against the 2D baseline, and the 2D apply
// handler (signature check, preview, drawing replaced, baseline store written).
// Run: node bench/coordination/live-cycle.bench.js [walls=2000] [runs=10]
import { ProjectModel, makeObject, newDocument } from "../../web/src/model/index.js";
import { createCadEndpoint71 } from "../../web/common/coordination/index.js";
import { createCoordinationHost } from "../../web/src/remote/coordination70/host.js";

const WALLS = Number(process.argv[2] ?? 2000);
const RUNS = Number(process.argv[3] ?? 10);
const PROJECT = "bench";

function project() {
  const objects = [];
  for (let i = 0; i < WALLS; i++) {
    const openings = [{ id: `w${i}v`, kind: "window", offset: 0.5, width: 1.2, height: 1.2, sill: 0.9 }];
    const pos = [(i % 50) * 5, Math.floor(i / 50) * 5, 0];
    objects.push(
      makeObject("wall", { length: 4, h: 2.8, openings }, { id: `w${i}`, pos, bim: { level: "Planta baja" } }),
    );
  }
  return { ...newDocument(), objects, collaboration70: { projectId: PROJECT, revision: 0 } };
}

/** The 2D extension interface over a plain list, with what the drawing's storage would do: a JSON trip. */
function cadApi() {
  const api = {
    objects: [],
    getObjects: () => api.objects,
    getSelectedObjects: () => [],
    getUnits: () => "m",
    coordinationState71: () => ({ layout: "Model", units: "m", busy: false }),
    ensureLayer: () => {},
    replaceLinked70: (entities) => {
      api.objects = JSON.parse(JSON.stringify(entities));
      return { saved: true };
    },
    selectLinked70: () => {},
  };
  return api;
}

const time = async (fn) => {
  const start = process.hrtime.bigint();
  const value = await fn();
  return [value, Number(process.hrtime.bigint() - start) / 1e6];
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const model = new ProjectModel(project());
const state = { selection: [], pendingPoints: [], groupStack: [], presentation: false };
const host = createCoordinationHost({
  model,
  mutate: (label, change, options) => model.mutate(label, change, options),
  state,
  setSelection: (ids) => (state.selection = ids),
  busy: () => false,
  checkpoint: () => {},
});
const api = cadApi();
let stored = {};
const endpoint = createCadEndpoint71({ api, store: { load: () => stored, save: (s) => ((stored = s), true) } });
const { snapshot, apply } = endpoint.handlers;

async function cycle(phases) {
  const [snap, tSnap] = await time(() => snapshot({ projectId: PROJECT }));
  const [, tReceive] = await time(() => (snap.packet.changes.length ? host.receive(snap.packet) : null));
  const [packet, tPrepare] = await time(() => host.prepare(snap.baseline));
  const [, tApply] = await time(() => apply({ packet, signature: snap.signature, selection: null }));
  if (phases) {
    phases.snapshot2D.push(tSnap);
    phases.receive3D.push(tReceive);
    phases.prepare3D.push(tPrepare);
    phases.apply2D.push(tApply);
    phases.total.push(tSnap + tReceive + tPrepare + tApply);
  }
  return packet.changes.length;
}

const [first, tFirst] = await time(() => cycle(null));
console.log(
  `Primer ciclo: ${first} elementos dibujados en 2D en ${tFirst.toFixed(0)} ms (${api.objects.length} entidades)`,
);

const phases = { snapshot2D: [], receive3D: [], prepare3D: [], apply2D: [], total: [] };
const idle = [];
for (let run = 0; run < RUNS; run++) {
  // a wall axis moved in 2D and another wall made taller in 3D between two cycles
  const axes = api.objects.map((e, i) => [e, i]).filter(([e]) => e.link70?.role === "wall");
  const [axis, k] = axes[run % axes.length];
  api.objects = [...api.objects];
  api.objects[k] = { ...axis, a: { x: axis.a.x, y: axis.a.y + 0.1 }, b: { x: axis.b.x, y: axis.b.y + 0.1 } };
  const other = model.doc.objects[model.doc.objects.length - 1 - run];
  model.mutate("Alto", (doc) => {
    const o = doc.objects.find((x) => x.id === other.id);
    o.params = { ...o.params, h: 2.5 + run * 0.01 };
  });
  await cycle(phases);
  const [, tIdle] = await time(() => cycle(null));
  idle.push(tIdle);
}
console.log(`Ciclo con una edición por lado, ${WALLS} muros vinculados, mediana de ${RUNS}:`);
for (const [name, values] of Object.entries(phases))
  console.log(`  ${name.padEnd(11)} ${median(values).toFixed(1)} ms`);
console.log(`Ciclo sin cambios: ${median(idle).toFixed(1)} ms`);
