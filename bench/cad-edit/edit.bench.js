// Editing tools on large drawings: window and crossing selection over 100,000 entities, a quick
// trim in a drawing of 10,000 lines (the editor's own tool, through the transaction), and hatch
// region detection with 5,000 segments near the point. Prints the median and the slowest of
// several runs in milliseconds, of wall time and of this process's processor time (on a machine
// busy with other work the second is the one to compare); the goal for each is under 50 ms, so
// the tools feel instant.
// Run: node bench/cad-edit/edit.bench.js
import { performance } from "node:perf_hooks";
import { selectByWindow } from "../../web/ulmacad/editor/src/select/pick.js";
import { detectHatchRegion } from "../../web/ulmacad/editor/src/hatch/regions.js";
import { createDriver } from "../../tests/unit/cad-tools/driver.js";
import { seededRandom as rng } from "../../tests/seeded-random.js";

function stats(times) {
  const summary = (values) => {
    const s = [...values].sort((a, b) => a - b);
    return `mediana ${s[Math.floor(s.length / 2)].toFixed(2)} ms · peor ${s[s.length - 1].toFixed(2)} ms`;
  };
  return `reloj ${summary(times.map((t) => t.wall))} | CPU ${summary(times.map((t) => t.cpu))}`;
}

/** Wall and processor time of fn in milliseconds. */
function timed(fn) {
  const c = process.cpuUsage();
  const t = performance.now();
  fn();
  const wall = performance.now() - t;
  const used = process.cpuUsage(c);
  return { wall, cpu: (used.user + used.system) / 1000 };
}

// ---- window selection ------------------------------------------------------------------------
{
  const rnd = rng(1);
  const side = 1000;
  const objects = [];
  for (let i = 0; i < 100000; i++) {
    const x = rnd() * side;
    const y = rnd() * side;
    const k = i % 10;
    if (k < 6) objects.push({ type: "line", a: { x, y }, b: { x: x + rnd() * 4 - 2, y: y + rnd() * 4 - 2 } });
    else if (k < 8) objects.push({ type: "rect", a: { x, y }, b: { x: x + rnd() * 3, y: y + rnd() * 3 } });
    else if (k < 9) objects.push({ type: "circle", a: { x, y }, b: { x: x + 0.2 + rnd(), y } });
    else
      objects.push({
        type: "poly",
        pts: [
          { x, y },
          { x: x + 1, y },
          { x: x + 1, y: y + 1 },
          { x: x + 2, y: y + 1 },
        ],
      });
  }
  const ctx = { zoom: 35, usable: () => true, revision: 1 };
  for (const mode of ["window", "crossing"]) {
    const times = [];
    let found = 0;
    for (let r = 0; r < 15; r++) {
      const x0 = rnd() * 800;
      const y0 = rnd() * 800;
      times.push(
        timed(() => (found += selectByWindow(objects, { x0, y0, x1: x0 + 150, y1: y0 + 100 }, mode, ctx).length)),
      );
    }
    console.log(
      `Selección ${mode === "window" ? "VENTANA" : "CRUCE"} en 100000 entidades: ${stats(times)} · ${Math.round(found / 15)} halladas por consulta`,
    );
  }
}

// ---- quick trim --------------------------------------------------------------------------------
{
  const rnd = rng(2);
  const objects = [];
  for (let i = 0; i < 5000; i++) {
    const y = rnd() * 2000;
    objects.push({ type: "line", a: { x: 0, y }, b: { x: 2000, y: y + rnd() * 10 } });
    const x = rnd() * 2000;
    objects.push({ type: "line", a: { x, y: 0 }, b: { x: x + rnd() * 10, y: 2000 } });
  }
  const d = createDriver({ objects, pixelsPerUnit: 35 });
  d.session.setTool("trim");
  const times = [];
  for (let r = 0; r < 15; r++) {
    // a click on the middle of a horizontal line, between two of its cuts
    const e = d.objects[2 * Math.floor(rnd() * 2000)];
    const t0 = 0.3 + rnd() * 0.4;
    const p = { x: e.a.x + (e.b.x - e.a.x) * t0, y: e.a.y + (e.b.y - e.a.y) * t0, button: 0 };
    times.push(timed(() => d.session.pointerDown(p)));
  }
  console.log(`Recorte rápido en un dibujo de 10000 líneas: ${stats(times)} · ${d.status}`);
}

// ---- hatch region detection --------------------------------------------------------------------
{
  const rnd = rng(3);
  // a grid of rooms: walls every 4 units, drawn as lines that cross at the corners, and short
  // strokes of furniture inside; about 5,000 segments within reach of the point
  const entities = [];
  for (let k = 0; k <= 40; k++) {
    entities.push({ type: "line", a: { x: -1, y: k * 4 }, b: { x: 161, y: k * 4 } });
    entities.push({ type: "line", a: { x: k * 4, y: -1 }, b: { x: k * 4, y: 161 } });
  }
  while (entities.length < 5000) {
    const x = rnd() * 160;
    const y = rnd() * 160;
    entities.push({ type: "line", a: { x, y }, b: { x: x + rnd() * 0.5, y: y + rnd() * 0.5 } });
  }
  const times = [];
  for (let r = 0; r < 15; r++) {
    const p = { x: 4 * Math.floor(rnd() * 40) + 2, y: 4 * Math.floor(rnd() * 40) + 2 };
    times.push(timed(() => detectHatchRegion(entities, p, { pixelsPerUnit: 0.5, diagonalPx: 1500 })));
  }
  console.log(`Región de hatch con ${entities.length} segmentos cerca del punto: ${stats(times)}`);
}
