// Benchmark of the 3D editor in Chromium: the scene rebuild after one change in a large project
// (walls with openings plus other objects, and the scale figure: 4,001 objects by default), and
// frames per second while orbiting.
// Prints figures; never passes or fails on time.
//
//   KORVADELO_BUILD=build/shell node bench/shell/rebuild.bench.js [walls=2000] [others=2000]
import os from "node:os";
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor } from "../../tests/e2e/shell-helpers.js";
import { largeProject } from "./large-project.js";

const WALLS = Number(process.argv[2] || 2000);
const OTHERS = Number(process.argv[3] || 2000);
const CHANGES = 15;
const ORBIT_SECONDS = 6;

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const app = await startApp();
try {
  const page = await openEditor(app);
  // The page's main-thread busy time (the time its tasks ran): it leaves out idle waits between steps.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const busy = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "TaskDuration").value * 1000;
  };
  const doc = largeProject(WALLS, OTHERS);
  const text = JSON.stringify(doc);
  const busyBeforeOpen = await busy();
  const opened = await page.evaluate(async (json) => {
    const editor = window.korvadelo;
    const t0 = performance.now();
    editor.documents.openDocument(JSON.parse(json));
    const t1 = performance.now();
    editor.viewport.drawNow();
    editor.viewport.renderer.getContext().finish();
    return {
      open: t1 - t0,
      firstDraw: performance.now() - t1,
      copy: document.getElementById("copy-status").textContent,
    };
  }, text);
  const openBusy = (await busy()) - busyBeforeOpen;

  const busyBeforeChanges = await busy();
  const changes = await page.evaluate(async (count) => {
    const editor = window.korvadelo;
    const { model, viewport } = editor;
    const out = [];
    let rebuilt = null;
    const stop = editor.events.on("rebuilt", (stats) => (rebuilt = stats));
    for (let i = 0; i < count; i++) {
      const index = (i * 397) % model.doc.objects.length;
      const t0 = performance.now();
      editor.mutate("Mover", (doc) => {
        doc.objects[index].pos[2] += 0.01;
      });
      const t1 = performance.now();
      viewport.drawNow();
      viewport.renderer.getContext().finish();
      const t2 = performance.now();
      // The copy that idle time would write next (flushed here so that each change pays its own).
      const pending = editor.documents.copyPending;
      editor.documents.flushLocal();
      out.push({
        change: t1 - t0,
        rebuild: rebuilt.ms,
        built: rebuilt.built,
        merged: rebuilt.merged,
        patched: rebuilt.patched,
        draw: t2 - t1,
        copy: performance.now() - t2,
        pending,
      });
      await new Promise((r) => setTimeout(r, 0));
    }
    stop();
    const tFull = performance.now();
    viewport.models.clear();
    editor.scene.rebuild();
    const full = performance.now() - tFull;
    return { out, full, objects: model.doc.objects.length };
  }, CHANGES);
  const changesBusy = (await busy()) - busyBeforeChanges;

  const orbit = await page.evaluate(async (seconds) => {
    const { viewport } = window.korvadelo;
    const rig = viewport.rig;
    // Turn the camera about the target's vertical axis by one degree, as a steady orbit drag does.
    const turn = () => {
      const t = rig.controls.target;
      const p = rig.camera.position;
      const dx = p.x - t.x;
      const dy = p.y - t.y;
      const a = Math.PI / 180;
      p.x = t.x + dx * Math.cos(a) - dy * Math.sin(a);
      p.y = t.y + dx * Math.sin(a) + dy * Math.cos(a);
    };
    // What the editor and WebGL spend per orbit frame (drawn and finished, not shown on screen).
    const steps = 60;
    const t0 = performance.now();
    for (let i = 0; i < steps; i++) {
      turn();
      rig.update(1 / 60);
      viewport.drawNow();
      viewport.renderer.getContext().finish();
    }
    const drawn = steps / ((performance.now() - t0) / 1000);
    // Frames the browser actually presented through the editor's own frame loop.
    const start = viewport.frameCount();
    const stop = viewport.onFrame(() => {
      turn();
      return true;
    });
    const t1 = performance.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    stop();
    const presented = (viewport.frameCount() - start) / ((performance.now() - t1) / 1000);
    const info = viewport.renderer.info.render;
    return { drawn, presented, calls: info.calls, triangles: info.triangles };
  }, ORBIT_SECONDS);

  const pick = (key) => changes.out.map((c) => c[key]);
  console.log(
    `carga media de la máquina (1, 5, 15 min): ${os
      .loadavg()
      .map((v) => v.toFixed(2))
      .join(", ")}`,
  );
  console.log(
    `proyecto: ${WALLS} muros con 2 aberturas + ${OTHERS} objetos + figura de escala = ${changes.objects} objetos (${(text.length / 1048576).toFixed(1)} MiB de JSON)`,
  );
  console.log(
    `abrir (validar, cargar, construir todo, copia local): ${opened.open.toFixed(0)} ms; primer dibujo ${opened.firstDraw.toFixed(0)} ms; ${opened.copy}`,
  );
  console.log(
    `  objetivo ≤ 1500 ms; tiempo ocupado del hilo principal (tareas, no procesador) al abrir y dibujar: ${openBusy.toFixed(0)} ms`,
  );
  console.log(`reconstrucción completa de la escena: ${changes.full.toFixed(0)} ms`);
  console.log(
    `un cambio (mutate → reconstrucción → copia local programada), mediana de ${CHANGES}: ${median(pick("change")).toFixed(1)} ms (mín. ${Math.min(...pick("change")).toFixed(1)})`,
  );
  console.log(
    `  objetivo ≤ 10 ms; tiempo ocupado del hilo principal (tareas, no procesador) en los ${CHANGES} cambios con su dibujo, copia y reconstrucción completa: ${changesBusy.toFixed(0)} ms`,
  );
  console.log(
    `  copia local escrita después, en tiempo libre (fuera del cambio): ${median(pick("copy")).toFixed(1)} ms de mediana; pendiente tras el cambio en ${pick("pending").filter(Boolean).length} de ${CHANGES}`,
  );
  console.log(
    `  de ello, reconstrucción de la escena: ${median(pick("rebuild")).toFixed(1)} ms (${median(pick("built"))} raíz construida, ${median(pick("merged"))} trozo fusionado, ${median(pick("patched"))} objeto reescrito en su trozo)`,
  );
  console.log(`  dibujo del cuadro siguiente: ${median(pick("draw")).toFixed(1)} ms`);
  console.log(
    `órbita: ${orbit.drawn.toFixed(1)} cuadros/s dibujados (${orbit.calls} llamadas de dibujo, ${orbit.triangles} triángulos por cuadro)`,
  );
  console.log(
    `  cuadros presentados por el navegador en ${ORBIT_SECONDS} s: ${orbit.presented.toFixed(1)} por segundo`,
  );
  await page.close();
} finally {
  await app.close();
}
