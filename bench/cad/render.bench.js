// 2D editor in headless Chromium through the launcher, on the mixed drawing (lines, polylines,
// arcs, texts, hatched and solid polygons), with the reference measured in the same page:
//  - full redraw with the whole drawing in view and zoomed ×8, beside the canvas floor: the same
//    outlines stroked in one colour with no state changes, as one path and in paths of the best
//    size found, plus the fills and texts painted plainly;
//  - a change until the screen shows it: a line drawn with the line tool (two clicks), the
//    selected entity's colour changed, deleted with the Delete key, brought back with Ctrl+Z; from
//    the input event reaching the page to the end of the frame that paints it;
//  - saving: the write that follows a one-entity change, beside serialising the whole drawing (what
//    every change cost before), and a reload until the drawing is back.
// Prints figures only. Run after building: node bench/cad/render.bench.js [sizes...] (default 100000)
import os from "node:os";
import { startApp } from "../../tests/e2e/harness.js";
import { openCad } from "../../tests/e2e/cad-page.js";
import { makeMixedDrawing } from "./drawing.js";

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
const SIZES = sizes.length ? sizes : [100000];
const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const fmt = (ms) => `${ms.toFixed(1)} ms`;

/** In the page: full redraws of the editor, then the floor on the same canvas, alternated. */
async function redrawAgainstFloor(rounds) {
  const api = window.UlmaCadCivilAPI;
  const diag = window.UlmaCadDiagnostics;
  const canvas = document.getElementById("cad-canvas");
  const ctx = canvas.getContext("2d");
  const dpr = canvas.width / canvas.getBoundingClientRect().width;
  const { center, pixelsPerUnit: z } = api.getView();
  const w = canvas.width / dpr;
  const h = canvas.height / dpr;
  const X = (p) => w / 2 + (p.x - center.x) * z;
  const Y = (p) => h / 2 - (p.y - center.y) * z;
  const list = api.getObjects();
  const outline = (e) => {
    if (e.type === "line") {
      ctx.moveTo(X(e.a), Y(e.a));
      ctx.lineTo(X(e.b), Y(e.b));
      return true;
    }
    if (!Array.isArray(e.pts)) return false;
    ctx.moveTo(X(e.pts[0]), Y(e.pts[0]));
    for (let k = 1; k < e.pts.length; k++) ctx.lineTo(X(e.pts[k]), Y(e.pts[k]));
    if (e.type === "polygon") ctx.closePath();
    return true;
  };
  const floor = (batch) => {
    const t0 = performance.now();
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#000000";
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = "#56b7e8";
    for (const e of list) {
      if (!e.solidFill) continue;
      ctx.beginPath();
      outline(e);
      ctx.fill();
    }
    ctx.fillStyle = "#ffffff";
    ctx.font = `${Math.max(0.5, 0.3 * z)}px Arial`;
    for (const e of list) if (e.type === "text") ctx.fillText(e.text, X(e.a), Y(e.a));
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 0.8;
    ctx.beginPath();
    let n = 0;
    for (const e of list) {
      if (outline(e) && ++n % batch === 0) {
        ctx.stroke();
        ctx.beginPath();
      }
    }
    ctx.stroke();
    ctx.getImageData(0, 0, 1, 1); // the software canvas paints before this returns
    return performance.now() - t0;
  };
  const ours = [];
  const onePath = [];
  const batched = {};
  const batches = [16, 64, 256];
  for (let r = 0; r < rounds; r++) {
    diag.flush();
    ctx.getImageData(0, 0, 1, 1);
    ours.push(diag.stats.lastFullMs);
    if (r < 2) onePath.push(floor(Infinity));
    for (const b of batches) (batched[b] = batched[b] || []).push(floor(b));
  }
  diag.flush();
  // the machine is shared: the fastest of the rounds is the figure least disturbed by others
  const best = Math.min(...batches.map((b) => Math.min(...batched[b])));
  const bestSize = batches.find((b) => Math.min(...batched[b]) === best);
  const med = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
  return {
    ours: Math.min(...ours),
    oursMedian: med(ours),
    onePath: Math.min(...onePath),
    batched: best,
    batchedMedian: med(batched[bestSize]),
    batchSize: bestSize,
    painted: diag.stats.painted,
  };
}

/**
 * Each change, made with the real mouse and keyboard: from the input event reaching the page to
 * the end of the frame that paints the change.
 */
async function changesUntilShown(page, repeats) {
  await page.evaluate(() => {
    const mark = () => (window.__inputAt = performance.now());
    window.addEventListener("pointerdown", mark, true);
    window.addEventListener("keydown", mark, true);
  });
  const box = await page.locator("#cad-overlay").boundingBox();
  const count = await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length);
  const at = (dx, dy) => ({ x: box.x + box.width / 2 + dx, y: box.y + box.height / 2 + dy });
  const out = { draw: [], colour: [], erase: [], undo: [], paint: {}, partial: 0, full: 0, compare: [] };
  // a pause, and no frame under way (a tool switch may have asked for one)
  const settle = () =>
    page.evaluate(async () => {
      await new Promise((resolve) => setTimeout(resolve, 400));
      while (window.UlmaCadDiagnostics.stats.painting) await new Promise((resolve) => setTimeout(resolve, 50));
    });
  async function measure(name, act) {
    await settle();
    const before = await page.evaluate(() => ({ ...window.UlmaCadDiagnostics.stats, at: performance.now() }));
    await act();
    const r = await page.evaluate(async (before) => {
      const stats = window.UlmaCadDiagnostics.stats;
      // the change is on screen once a partial repaint, or a whole frame, has been painted since
      const painted = () => stats.dirtyFrames > before.dirtyFrames || stats.frames > before.frames;
      for (let f = 0; f < 600 && !painted(); f++) await new Promise((resolve) => requestAnimationFrame(resolve));
      const shown = stats.lastFrameEnd - window.__inputAt;
      const c0 = performance.now();
      await new Promise((resolve) => setTimeout(resolve, 0)); // the comparison of copies runs here
      return {
        shown,
        paint: stats.dirtyFrames > before.dirtyFrames ? stats.lastDirtyMs : stats.lastFullMs,
        compare: performance.now() - c0,
        partial: stats.dirtyFrames > before.dirtyFrames,
        full: stats.frames > before.frames,
      };
    }, before);
    out[name].push(r.shown);
    (out.paint[name] = out.paint[name] || []).push(r.paint);
    out.compare.push(r.compare);
    if (r.partial) out.partial++;
    if (r.full) out.full++;
  }
  await page.locator("#cad-overlay").focus();
  for (let k = 0; k < repeats; k++) {
    await page.keyboard.type("L");
    await page.keyboard.press("Enter");
    const a = at(-60 + k * 9, -30);
    const b = at(70 + k * 9, 25);
    await page.mouse.move(a.x, a.y);
    await page.mouse.click(a.x, a.y);
    await page.mouse.move(b.x, b.y);
    await measure("draw", () => page.mouse.click(b.x, b.y));
    await page.keyboard.press("Escape");
    if ((await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length)) !== count + k + 1) {
      throw new Error("la línea no se dibujó");
    }
    await page.evaluate(() => window.UlmaCadDiagnostics.select([window.UlmaCadCivilAPI.getObjects().length - 1]));
    await measure("colour", async () => {
      await page.evaluate(() => {
        window.__inputAt = performance.now();
        window.UlmaCadCivilAPI.updateSelected({ color: "#ff5050" });
      });
    });
    await measure("erase", () => page.keyboard.press("Delete"));
    await measure("undo", () => page.keyboard.press("Control+z"));
    await page.evaluate(() => window.UlmaCadDiagnostics.select([]));
  }
  return out;
}

async function run(app, n) {
  const page = await openCad(app);
  page.on("dialog", (d) => d.dismiss()); // a full local storage alerts once
  const entities = await page.evaluate(`(${makeMixedDrawing.toString()})(${n})`);
  const add = await page.evaluate((list) => {
    const t0 = performance.now();
    window.UlmaCadCivilAPI.addObjects(list, "bench");
    return performance.now() - t0;
  }, entities);
  const out = { n, add };
  await page.waitForFunction(() => !window.UlmaCadDiagnostics.savePending(), null, { timeout: 600_000 });

  await page.evaluate(() => window.UlmaCadCivilAPI.fit());
  out.extents = await page.evaluate(redrawAgainstFloor, 7);
  await page.evaluate(() => {
    const v = window.UlmaCadCivilAPI.getView();
    window.UlmaCadCivilAPI.setView(v.center, v.pixelsPerUnit * 8);
  });
  out.zoom = await page.evaluate(redrawAgainstFloor, 7);
  await page.evaluate(() => window.UlmaCadCivilAPI.fit());
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  out.changes = await changesUntilShown(page, 7);

  // saving: one more entity, written in the drawing store; beside it, the whole text once
  out.save = await page.evaluate(async () => {
    const api = window.UlmaCadCivilAPI;
    await new Promise((resolve) => setTimeout(resolve, 3000));
    api.addObjects([{ type: "line", a: { x: 1, y: 1 }, b: { x: 2, y: 3 } }], "una más");
    const t0 = performance.now();
    const ok = await window.UlmaCadDiagnostics.saveDrawing();
    const one = performance.now() - t0;
    const t1 = performance.now();
    const text = JSON.stringify(api.getObjects());
    const whole = performance.now() - t1;
    return { one, ok, whole, mb: text.length / 1e6, where: localStorage.getItem("ulmacad-drawing-seq") };
  });
  const t0 = Date.now();
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI && !window.UlmaCadDiagnostics.loading());
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  out.reload = { ms: Date.now() - t0, count: await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length) };
  await page.close();
  return out;
}

const app = await startApp();
try {
  const load = os.loadavg().map((v) => v.toFixed(1));
  console.log(
    `Editor 2D · dibujo mixto · Chromium sin ventana · carga de la máquina ${load.join(" / ")} (${os.cpus().length} núcleos)`,
  );
  for (const n of SIZES) {
    const r = await run(app, n);
    const ratio = (v, floor) => `${(v / floor).toFixed(2)}×`;
    console.log(`\n${n.toLocaleString("es")} entidades · añadirlas en un cambio ${fmt(r.add)}`);
    for (const [name, f] of [
      ["todo a la vista", r.extents],
      ["zoom ×8", r.zoom],
    ]) {
      console.log(
        `  redibujado completo, ${name} (mínimo de las rondas; mediana): nuestro ${fmt(f.ours)}; ${fmt(f.oursMedian)} (${f.painted} pintadas) · suelo en trazos de ${f.batchSize} ${fmt(f.batched)}; ${fmt(f.batchedMedian)} → ${ratio(f.ours, f.batched)} (objetivo ≤ 1.5×) · suelo en un solo trazo ${fmt(f.onePath)} → ${ratio(f.ours, f.onePath)}`,
      );
    }
    const c = r.changes;
    const m = (v) => `${fmt(median(v))} (máx ${fmt(Math.max(...v))})`;
    console.log(`  cambio hasta verlo en pantalla (mediana de ${c.draw.length}; objetivo ≤ 30 ms):`);
    const p = (k) => `pintar ${fmt(median(c.paint[k]))}`;
    console.log(`    línea dibujada con dos clics   ${m(c.draw)} · ${p("draw")}`);
    console.log(`    color de la selección          ${m(c.colour)} · ${p("colour")}`);
    console.log(`    borrar con Supr                ${m(c.erase)} · ${p("erase")}`);
    console.log(`    deshacer con Ctrl+Z            ${m(c.undo)} · ${p("undo")}`);
    console.log(
      `    repintados parciales ${c.partial}, completos ${c.full}; comparación de copias tras el cuadro ${m(c.compare)}`,
    );
    console.log(
      `  guardar tras un cambio de una entidad: ${fmt(r.save.one)} (${r.save.ok ? "confirmado" : "NO confirmado"}, ${r.save.where}) · serializar todo el dibujo ${fmt(r.save.whole)} (${r.save.mb.toFixed(1)} MB)`,
    );
    console.log(`  recargar hasta tener el dibujo: ${fmt(r.reload.ms)} (${r.reload.count} entidades)`);
  }
} finally {
  await app.close().catch((err) => console.error(err.message));
}
