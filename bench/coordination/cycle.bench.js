// Cost of the coordination functions in one cycle with many linked walls, each worked out from
// scratch (no cache of the live endpoints): the 2D edits as a packet, the drawing signature, the 2D
// edits applied in 3D (with the document check), the 3D packet against the 2D baseline, and its
// preview and application in 2D. live-cycle.bench.js measures the cycle as the endpoints run it.
// Run: node bench/coordination/cycle.bench.js [walls=2000] [runs=15]
// The first figures are for the example house, the others for a grid of walls with one window each.

import { validate } from "../../web/src/model/index.js";
import {
  applyDelta70,
  cadChanges70,
  createDelta70,
  linkedSelectionIds,
  previewCadDelta70,
  updateBaselineStore70,
} from "../../web/common/coordination/index.js";
import { PROJECT, demoHouse, wallGrid } from "./linked-project.js";

const WALLS = Number(process.argv[2] ?? 2000);
const RUNS = Number(process.argv[3] ?? 15);

const time = (fn) => {
  const start = process.hrtime.bigint();
  const value = fn();
  return [value, Number(process.hrtime.bigint() - start) / 1e6];
};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function bench(label, initial) {
  let doc = initial;
  let revision = 1;
  // first link: the whole project drawn in 2D
  const { packet } = createDelta70(doc, revision, {});
  let drawing = previewCadDelta70([], packet).shapes;
  let store = updateBaselineStore70({}, packet, drawing);

  const phases = { edits2D: [], signature: [], apply3D: [], prepare3D: [], apply2D: [], total: [] };
  for (let run = 0; run < RUNS; run++) {
    // one wall moved in 2D and another lengthened in 3D between cycles, as a user would
    const axes = drawing.filter((e) => e.link70.role === "wall");
    const k = drawing.indexOf(axes[run % axes.length]);
    drawing[k] = { ...drawing[k], a: { x: drawing[k].a.x, y: drawing[k].a.y + 0.1 }, b: { ...drawing[k].b } };
    const walls = doc.objects.map((o, i) => [o, i]).filter(([o]) => o.type === "wall");
    const j = walls[walls.length - 1 - (run % walls.length)][1];
    doc.objects = [...doc.objects];
    doc.objects[j] = { ...doc.objects[j], params: { ...doc.objects[j].params, h: 2.5 + (run % 5) * 0.1 } };
    revision++;

    const [snap, tSnap] = time(() => ({
      packet: cadChanges70(drawing, PROJECT, store[PROJECT]),
      baseline: store[PROJECT],
      selectedIds: linkedSelectionIds([], PROJECT),
    }));
    const [, tSig] = time(() =>
      JSON.stringify({ objects: drawing, state: { layout: "Model", units: "m", busy: false } }),
    );
    const [, t3] = time(() => {
      const { objects } = applyDelta70(doc, snap.packet, validate);
      doc = { ...doc, objects };
      revision++;
    });
    const [out, tPrep] = time(() => createDelta70(doc, revision, snap.baseline).packet);
    const [, t2] = time(() => {
      const preview = previewCadDelta70(drawing, out);
      drawing = preview.shapes;
      store = updateBaselineStore70(store, out, drawing);
    });
    phases.edits2D.push(tSnap);
    phases.signature.push(tSig);
    phases.apply3D.push(t3);
    phases.prepare3D.push(tPrep);
    phases.apply2D.push(t2);
    phases.total.push(tSnap + tSig + t3 + tPrep + t2);
  }

  console.log(`Ciclo de coordinación, ${label} (${drawing.length} entidades 2D), mediana de ${RUNS}:`);
  for (const [name, values] of Object.entries(phases))
    console.log(`  ${name.padEnd(10)} ${median(values).toFixed(1)} ms`);
}

bench("casa de ejemplo", demoHouse());
bench(`${WALLS} muros vinculados`, wallGrid(WALLS));
