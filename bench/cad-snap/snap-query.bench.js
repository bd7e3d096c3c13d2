// Object-snap query at the pointer on large drawings: median and 95th-percentile microseconds per
// `snapCandidate` call, the editor's search beside the reference (the search as it stood before
// the index sized by entity density, bench/cad-snap/previous/) on the same queries in the same run.
// Drawings are a deterministic mix of lines, polylines, rectangles, circles, arcs and texts at the
// density of a plan, plus a dozen stray huge arcs far outside it; cursors are random points, half
// of them on entities; the view is 35 pixels per unit. Index builds are timed apart.
// Run: node bench/cad-snap/snap-query.bench.js [sizes...]   (default 100000 300000)
import { performance } from "node:perf_hooks";
import { snapCandidate } from "../../web/ulmacad/editor/src/snap/candidates.js";
import { SnapIndex } from "../../web/ulmacad/editor/src/snap/spatial-index.js";
import { defaultDrafting } from "../../web/ulmacad/editor/src/snap/drafting-preferences.js";
import { snapCandidate as previousCandidate } from "./previous/candidates.js";
import { SnapIndex as PreviousIndex } from "./previous/spatial-index.js";
import { makeDrawing, rng } from "./drawing.js";

const QUERIES = 2000;
const percentile = (values, q) => {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * q))];
};

function timeBuild(Index, objects) {
  const index = new Index();
  const t0 = performance.now();
  index.sync(objects, 1);
  const cold = performance.now() - t0;
  const t1 = performance.now();
  index.build(objects);
  return { index, cold, again: performance.now() - t1 };
}

function timeQueries(search, index, objects, prefs, cursors, start) {
  const ctx = { objects, index, prefs, pixelsPerUnit: 35, isVisible: () => true, excluded: null, start };
  const times = [];
  let found = 0;
  for (const p of cursors) {
    const t = performance.now();
    if (search(p, ctx)) found++;
    times.push((performance.now() - t) * 1000);
  }
  return { median: percentile(times, 0.5), p95: percentile(times, 0.95), found };
}

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((v) => v > 0);
console.log("Referencias a objetos · µs por consulta (mediana / p95) · objetivo p95 ≤ 500 µs");
for (const n of sizes.length ? sizes : [100000, 300000]) {
  const { objects, side } = makeDrawing(n, 7, { strays: 12 });
  const ours = timeBuild(SnapIndex, objects);
  const previous = timeBuild(PreviousIndex, objects);
  const r = rng(99);
  const cursors = [];
  for (let q = 0; q < QUERIES; q++) {
    const e = objects[Math.floor(r() * n)];
    const on = e.a || e.pts[0];
    cursors.push(q % 2 ? { x: r() * side, y: r() * side } : { x: on.x + 0.1, y: on.y + 0.1 });
  }
  const start = { x: side / 2, y: side / 2 };
  console.log(`\n${n.toLocaleString("es")} entidades (+12 arcos enormes dispersos)`);
  console.log(
    `  índice: nuestro ${ours.cold.toFixed(0)} ms (reconstruir ${ours.again.toFixed(0)} ms) · referencia ${previous.cold.toFixed(0)} ms (reconstruir ${previous.again.toFixed(0)} ms)`,
  );
  console.log(
    `  rejilla: nuestra celda ${ours.index.cell.toFixed(2)} u · referencia ${previous.index.cell.toFixed(2)} u`,
  );
  for (const [name, prefs] of [
    ["referencias por defecto", defaultDrafting()],
    [
      "las trece activas",
      Object.fromEntries(Object.entries(defaultDrafting()).map(([k, v]) => [k, k.startsWith("os") ? true : v])),
    ],
  ]) {
    const a = timeQueries(snapCandidate, ours.index, objects, prefs, cursors, start);
    const b = timeQueries(previousCandidate, previous.index, objects, prefs, cursors, start);
    console.log(
      `  ${name}: nuestro ${a.median.toFixed(1)} / ${a.p95.toFixed(1)} µs (${a.found} con candidata) · referencia ${b.median.toFixed(1)} / ${b.p95.toFixed(1)} µs (${b.found}) · p95 ${(a.p95 / b.p95).toFixed(2)}×`,
    );
  }
}
