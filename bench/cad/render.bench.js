// 2D editor rendering in Chromium: median frame time of a full redraw and of a pan step (a
// middle-button drag on the canvas) for mixed drawings, with the whole drawing in view and
// zoomed in, and the time to save the drawing (local save and recovery point) and to restore it
// (reload of the page; restore of the recovery point). Prints figures only.
// Run (after building with KORVADELO_BUILD set): node bench/cad/render.bench.js [sizes...]
import { startApp } from "../../tests/e2e/harness.js";
import { openCad } from "../../tests/e2e/cad-page.js";
import { makeMixedDrawing } from "./drawing.js";

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
const SIZES = sizes.length ? sizes : [10000, 100000];

const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const fmt = (ms) => `${ms.toFixed(1)} ms`;

/** In the page: full redraws forced one after another; returns the paint times. */
function fullFrames(count) {
  const times = [];
  for (let i = 0; i < count; i++) {
    window.UlmaCadDiagnostics.flush();
    times.push(window.UlmaCadDiagnostics.stats.lastFullMs);
  }
  return times;
}

/** In the page: a middle-button drag of `steps` moves; per step the handler plus its frame. */
async function panSteps(steps) {
  const target = document.getElementById("cad-overlay");
  const r = target.getBoundingClientRect();
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const ev = (type, x, y) =>
    new PointerEvent(type, { pointerId: 7, button: 1, buttons: 4, clientX: x, clientY: y, bubbles: true });
  let x = r.left + r.width / 2;
  const y = r.top + r.height / 2;
  target.dispatchEvent(ev("pointerdown", x, y));
  await frame();
  const stats = window.UlmaCadDiagnostics.stats;
  const times = [];
  for (let i = 0; i < steps; i++) {
    x += 6;
    const t0 = performance.now();
    target.dispatchEvent(ev("pointermove", x, y));
    const handler = performance.now() - t0;
    const before = stats.frames;
    stats.lastFrameMs = 0;
    await frame();
    times.push({ step: handler + stats.lastFrameMs, full: stats.frames > before });
  }
  target.dispatchEvent(ev("pointerup", x, y));
  await new Promise((resolve) => setTimeout(resolve, 300)); // the settling repaint
  return { times, settle: stats.lastFullMs };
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

  await page.evaluate(() => window.UlmaCadCivilAPI.fit());
  out.extentsFull = median(await page.evaluate(fullFrames, 9));
  out.extentsPainted = await page.evaluate(() => window.UlmaCadDiagnostics.stats.painted);
  const panExtents = await page.evaluate(panSteps, 30);
  out.extentsPan = median(panExtents.times.map((t) => t.step));
  out.extentsPanFull = panExtents.times.filter((t) => t.full).length;
  out.extentsSettle = panExtents.settle;

  await page.evaluate(() => {
    const v = window.UlmaCadCivilAPI.getView();
    window.UlmaCadCivilAPI.setView(v.center, v.pixelsPerUnit * 8);
  });
  out.zoomFull = median(await page.evaluate(fullFrames, 9));
  out.zoomPainted = await page.evaluate(() => window.UlmaCadDiagnostics.stats.painted);
  const panZoom = await page.evaluate(panSteps, 30);
  out.zoomPan = median(panZoom.times.map((t) => t.step));
  out.zoomPanFull = panZoom.times.filter((t) => t.full).length;

  const save = await page.evaluate(async () => {
    const t0 = performance.now();
    const local = await window.UlmaCadFileCore.saveLocal();
    return { ms: performance.now() - t0, local };
  });
  out.save = save;
  const restorePoint = await page.evaluate(async () => {
    const t0 = performance.now();
    const result = await window.UlmaCadFileCore.restoreProgress("autosave-latest");
    return { ms: performance.now() - t0, count: result.count };
  });
  out.restorePoint = restorePoint;
  const t0 = Date.now();
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  out.reload = { ms: Date.now() - t0, count: await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length) };
  await page.close();
  return out;
}

const app = await startApp();
try {
  console.log("Editor 2D · dibujo mixto (líneas, polilíneas, arcos, textos, sombreados)");
  for (const n of SIZES) {
    const r = await run(app, n);
    console.log(`\n${n.toLocaleString("es")} entidades`);
    console.log(`  añadir (un paso de deshacer + guardado)   ${fmt(r.add)}`);
    console.log(
      `  todo a la vista: redibujado completo       ${fmt(r.extentsFull)} (mediana, ${r.extentsPainted} pintadas)`,
    );
    console.log(
      `  todo a la vista: paso de encuadre          ${fmt(r.extentsPan)} (mediana; ${r.extentsPanFull}/30 pasos repintaron todo; repintado al soltar ${fmt(r.extentsSettle)})`,
    );
    console.log(`  zoom ×8: redibujado completo               ${fmt(r.zoomFull)} (mediana, ${r.zoomPainted} pintadas)`);
    console.log(
      `  zoom ×8: paso de encuadre                  ${fmt(r.zoomPan)} (mediana; ${r.zoomPanFull}/30 pasos repintaron todo)`,
    );
    console.log(
      `  guardar (local + punto de recuperación)    ${fmt(r.save.ms)} · almacenamiento local ${r.save.local ? "escrito" : "lleno: solo IndexedDB"}`,
    );
    console.log(
      `  restaurar punto de recuperación            ${fmt(r.restorePoint.ms)} (${r.restorePoint.count} entidades)`,
    );
    console.log(
      `  recargar la página hasta el primer cuadro  ${fmt(r.reload.ms)} (${r.reload.count} entidades restauradas)`,
    );
  }
} finally {
  await app.close().catch((err) => console.error(err.message));
}
