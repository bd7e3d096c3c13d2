// Cost of one live coordination cycle as both endpoints run it, channel aside: the 2D snapshot
// handler (its edits, baseline and drawing signature), the 3D host taking the 2D edits in through
// a real ProjectModel transaction, the 3D packet prepared against the 2D baseline, and the 2D apply
// handler (signature check, preview, linked entities replaced through the real drawing core's
// transaction, baseline store written). Between cycles the 2D core's pending save is let run, as
// the page does in the pause between two cycles.
// Run: node bench/coordination/live-cycle.bench.js [walls=2000] [runs=10]
import { LiveChannel71, LiveCoordinator71 } from "../../web/common/coordination/index.js";
import { SAVE_MAX_WAIT_MS } from "../../web/ulmacad/editor/src/core/drawing-saver.js";
import { PROJECT, demoHouse, wallGrid } from "./linked-project.js";
import { linkedEditors } from "../../tests/unit/coordination/linked-editors.js";

const WALLS = Number(process.argv[2] ?? 2000);
const RUNS = Number(process.argv[3] ?? 10);

const time = async (fn) => {
  const start = process.hrtime.bigint();
  const value = await fn();
  return [value, Number(process.hrtime.bigint() - start) / 1e6];
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const TOKEN = "b".repeat(48);
const ORIGIN = "http://127.0.0.1:43171";

/** A window of the linked pair: a posted message reaches it as a copy, as a browser makes one. */
function benchWindow(origin) {
  const listeners = new Set();
  const win = {
    origin,
    peer: null,
    addEventListener: (type, fn) => type === "message" && listeners.add(fn),
    removeEventListener: (type, fn) => listeners.delete(fn),
    postMessage(data, targetOrigin) {
      if (targetOrigin !== origin) return;
      const event = { data: structuredClone(data), source: win.peer, origin: win.peer.origin };
      queueMicrotask(() => {
        for (const fn of [...listeners]) fn(event);
      });
    },
  };
  return win;
}

// requests never expire here: a slow cycle is a figure, not a failure
const NO_TIMEOUT = { setTimeout: () => 0, clearTimeout: () => {}, setInterval: () => 0, clearInterval: () => {} };

/** The coordinator over two channels between the page and its frame, each message copied once. */
function overChannel(pair) {
  const parent = benchWindow(ORIGIN);
  const frame = benchWindow(ORIGIN);
  parent.peer = frame;
  frame.peer = parent;
  const timers = NO_TIMEOUT;
  const handlers = { snapshot: pair.snapshot, apply: pair.apply };
  new LiveChannel71({ self: frame, peer: parent, origin: ORIGIN, token: TOKEN, handlers, timers });
  const channel = new LiveChannel71({ self: parent, peer: frame, origin: ORIGIN, token: TOKEN, timers });
  const statuses = [];
  const coordinator = new LiveCoordinator71({ channel, host: pair.host, onStatus: (s) => statuses.push(s), timers });
  return async () => {
    const done = await coordinator.tick();
    if (!done) throw new Error(statuses.at(-1)?.message ?? "Ciclo no completado");
    pair.cad.timers.advance(SAVE_MAX_WAIT_MS);
  };
}

/** Processor time of the whole process (all its threads) in ms. */
const cpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

async function cycle(pair, phases) {
  const { host, snapshot, apply } = pair;
  const cpu = cpuMs();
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
    phases.cpu.push(cpuMs() - cpu);
  }
  // the page's pause between cycles: the drawing's pending save runs
  pair.cad.timers.advance(SAVE_MAX_WAIT_MS);
  return packet.changes.length;
}

/** A wall axis moved in 2D (through the drawing's transaction) and another element changed in 3D. */
function editBothSides(pair, run) {
  const { cad, model } = pair;
  const axes = cad.api
    .getObjects()
    .map((e, i) => [e, i])
    .filter(([e]) => e.link70?.role === "wall");
  const [axis, k] = axes[run % axes.length];
  cad.core.transaction("Muro desplazado", (list) => {
    list[k] = { ...axis, a: { x: axis.a.x, y: axis.a.y + 0.1 }, b: { x: axis.b.x, y: axis.b.y + 0.1 } };
  });
  cad.timers.advance(SAVE_MAX_WAIT_MS);
  // never the wall just moved in 2D: that would be a conflict, which pauses the link
  const walls = model.doc.objects.filter((o) => o.type === "wall" && o.id !== axis.link70.elementId);
  const other = walls[walls.length - 1 - (run % walls.length)];
  model.mutate("Alto", (doc) => {
    const o = doc.objects.find((x) => x.id === other.id);
    o.params = { ...o.params, h: 2.5 + run * 0.01 };
  });
}

async function bench(label, doc) {
  const pair = linkedEditors(doc);
  const [first, tFirst] = await time(() => cycle(pair, null));
  console.log(
    `${label}: primer ciclo, ${first} elementos dibujados en 2D en ${tFirst.toFixed(0)} ms ` +
      `(${pair.cad.api.getObjects().length} entidades)`,
  );
  const phases = { snapshot2D: [], receive3D: [], prepare3D: [], apply2D: [], total: [], cpu: [] };
  const idle = { total: [], cpu: [] };
  for (let run = 0; run < RUNS; run++) {
    editBothSides(pair, run);
    await cycle(pair, phases);
    // the next cycle confirms nothing new: both sides agree
    const idlePhases = { snapshot2D: [], receive3D: [], prepare3D: [], apply2D: [], total: idle.total, cpu: idle.cpu };
    await cycle(pair, idlePhases);
  }
  console.log(`  ciclo con una edición por lado, mediana de ${RUNS}:`);
  for (const [name, values] of Object.entries(phases)) {
    const label = name === "cpu" ? "procesador" : name;
    console.log(`    ${label.padEnd(11)} ${median(values).toFixed(1)} ms`);
  }
  console.log(
    `  ciclo sin cambios: ${median(idle.total).toFixed(1)} ms (procesador ${median(idle.cpu).toFixed(1)} ms)`,
  );
  // the same cycles whole, through the channel: each message copied and checked on both ends
  const tick = overChannel(pair);
  const edited = { total: [], cpu: [] };
  const still = { total: [], cpu: [] };
  for (let run = 0; run < RUNS; run++) {
    editBothSides(pair, RUNS + run);
    for (const figures of [edited, still]) {
      const cpu = cpuMs();
      const [, t] = await time(tick);
      figures.total.push(t);
      figures.cpu.push(cpuMs() - cpu);
    }
  }
  const both = (f) => `${median(f.total).toFixed(1)} ms (procesador ${median(f.cpu).toFixed(1)} ms)`;
  console.log(`  con el canal: ciclo con una edición por lado ${both(edited)}, sin cambios ${both(still)}`);
}

await bench("Casa de ejemplo", demoHouse());
await bench(`${WALLS} muros vinculados`, wallGrid(WALLS));
