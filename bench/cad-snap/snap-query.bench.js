// Object-snap query at the pointer on large drawings: median and 95th-percentile microseconds per
// `snapCandidate` call (the index build is timed once apart). Drawings are a deterministic mix of
// lines, polylines, rectangles, circles, arcs and texts scattered over a site; cursors are random
// points, half of them on entities. Run: node bench/cad-snap/snap-query.bench.js [sizes...]
import { performance } from "node:perf_hooks";
import { snapCandidate } from "../../web/ulmacad/editor/src/snap/candidates.js";
import { SnapIndex } from "../../web/ulmacad/editor/src/snap/spatial-index.js";
import { defaultDrafting } from "../../web/ulmacad/editor/src/snap/drafting-preferences.js";
import { makeDrawing, rng } from "./drawing.js";

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[s.length >> 1];
}

function percentile(values, q) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * q))];
}

function bench(n, queries = 2000) {
  const { objects, side } = makeDrawing(n);
  const index = new SnapIndex();
  const t0 = performance.now();
  index.sync(objects, 1);
  const coldMs = performance.now() - t0;
  const t1 = performance.now();
  index.sync(objects, 2);
  const buildMs = performance.now() - t1;
  const r = rng(99);
  const results = {};
  const configs = {
    "referencias por defecto": defaultDrafting(),
    "las trece activas": Object.fromEntries(
      Object.entries(defaultDrafting()).map(([k, v]) => [k, k.startsWith("os") ? true : v]),
    ),
  };
  for (const [name, prefs] of Object.entries(configs)) {
    const ctx = {
      objects,
      index,
      prefs,
      pixelsPerUnit: 35,
      isVisible: () => true,
      excluded: null,
      start: { x: side / 2, y: side / 2 },
    };
    const times = [];
    let found = 0;
    for (let q = 0; q < queries; q++) {
      const e = objects[Math.floor(r() * n)];
      const p =
        q % 2 ? { x: r() * side, y: r() * side } : { x: (e.a || e.pts[0]).x + 0.1, y: (e.a || e.pts[0]).y + 0.1 };
      const t = performance.now();
      if (snapCandidate(p, ctx)) found++;
      times.push((performance.now() - t) * 1000);
    }
    results[name] = { median: median(times), p95: percentile(times, 0.95), found };
  }
  return { n, coldMs, buildMs, results };
}

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((v) => v > 0);
for (const n of sizes.length ? sizes : [10000, 100000]) {
  const { coldMs, buildMs, results } = bench(n);
  console.log(
    `${n} entidades · índice: ${coldMs.toFixed(1)} ms la primera vez, ${buildMs.toFixed(1)} ms al reconstruir`,
  );
  for (const [name, { median: m, p95, found }] of Object.entries(results)) {
    console.log(
      `  ${name}: mediana ${m.toFixed(1)} µs · p95 ${p95.toFixed(1)} µs por consulta (${found} con candidata)`,
    );
  }
}
