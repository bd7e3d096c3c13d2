// Saving a large project as IFC in the page, as a user does it ("Guardar como", IFC4): the time
// from the click to the finished download, the processor time of the page's renderer over the
// same span, and how the page kept painting its progress meanwhile. Needs scripts/build.sh first.
//   node bench/interchange/ifc-export-page.bench.js [objects=20000]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor, projectMenu, SLOW } from "../../tests/e2e/shell-helpers.js";
import { makeProject } from "./project.js";

const count = Number(process.argv[2] || 20000);
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-ifc-export-bench-"));
const app = await startApp();
try {
  const kor = path.join(tmp, "Banco de pruebas.kor");
  fs.writeFileSync(kor, JSON.stringify(makeProject(count)));
  const page = await openEditor(app);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), projectMenu(page, "Abrir archivo…")]);
  await chooser.setFiles(kor);
  await page.waitForFunction(
    (n) =>
      window.korvadelo.model.doc.objects.filter((o) => !o.creator09).length === n &&
      window.korvadelo.viewport.frameCount() > 0,
    count,
    SLOW,
  );
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const taskSeconds = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  // Painted frames and their toast texts, from here on.
  await page.evaluate(() => {
    window.__frames = [];
    const toast = document.getElementById("toast");
    const watch = (time) => {
      window.__frames.push([time, toast.hidden ? "" : toast.textContent]);
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  await projectMenu(page, "Guardar como…");
  await page.selectOption("#export-format", "ifc");
  const load = os.loadavg();
  const busyBefore = await taskSeconds();
  const start = performance.now();
  const [download] = await Promise.all([
    page.waitForEvent("download", SLOW),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  const elapsed = (performance.now() - start) / 1000;
  const busy = (await taskSeconds()) - busyBefore;
  const file = path.join(tmp, "salida.ifc");
  await download.saveAs(file);
  const frames = await page.evaluate(() => window.__frames);
  const progress = frames.filter(([, text]) => text.startsWith("Preparando exportación… ") && /\d+ %$/.test(text));
  let gap = 0;
  for (let i = 1; i < frames.length; i++) gap = Math.max(gap, frames[i][0] - frames[i - 1][0]);
  console.log(
    `exportación IFC en la página: ${count} objetos, ${(fs.statSync(file).size / 1048576).toFixed(1)} MiB, ` +
      `${elapsed.toFixed(2)} s del clic a la descarga, CPU del renderizador ${busy.toFixed(2)} s; ` +
      `carga (1, 5, 15 min) ${load.map((l) => l.toFixed(2)).join(", ")}`,
  );
  console.log(
    `progreso pintado en ${progress.length} fotogramas (${progress[0]?.[1] ?? "-"} … ${progress.at(-1)?.[1] ?? "-"}); ` +
      `mayor pausa entre fotogramas ${(gap / 1000).toFixed(2)} s`,
  );
  await page.close();
} finally {
  await app.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}
