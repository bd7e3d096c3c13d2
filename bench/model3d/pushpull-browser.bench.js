// Push-pull drag in the real editor (Chromium, software WebGL): a closed free mesh of about 20,000
// triangles, its top face pressed and dragged; for every pointer move the time of the tool's move
// handler (distance, record, preview node) and of drawing the frame. Prints figures; never passes
// or fails on time.
//
//   KORVADELO_BUILD=build node bench/model3d/pushpull-browser.bench.js [cells=41] [moves=40]
import { makeObject, newDocument } from "../../web/src/model/index.js";
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor, waitForFrame } from "../../tests/e2e/shell-helpers.js";
import { gridBox } from "../../tests/grid-box.js";

const CELLS = Number(process.argv[2] || 41);
const MOVES = Number(process.argv[3] || 40);

const stats = (list) => {
  const sorted = list.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `mediana ${at(0.5).toFixed(1)} ms · p95 ${at(0.95).toFixed(1)} ms`;
};

const doc = newDocument();
doc.objects.push(makeObject("mesh", gridBox(CELLS), { name: "Malla de prueba" }));
const app = await startApp();
try {
  const page = await openEditor(app);
  await page.evaluate((d) => window.korvadelo.documents.openDocument(d), doc);
  await page.evaluate(() => window.korvadelo.viewport.fit());
  await waitForFrame(page);
  await page.click("#ribbon-tabs [data-tab=edit]");
  await page.click('#ribbon-tools [data-tool="extrude"]');
  await page.evaluate(() => {
    const tool = window.korvadelo.toolbox.get("extrude");
    const move = tool.onPointerMove;
    const down = tool.onPointerDown;
    window.benchTimes = { move: [], draw: [], press: 0 };
    tool.onPointerMove = (event) => {
      const t0 = performance.now();
      move(event);
      const t1 = performance.now();
      window.korvadelo.viewport.drawNow();
      window.benchTimes.move.push(t1 - t0);
      window.benchTimes.draw.push(performance.now() - t1);
    };
    tool.onPointerDown = (info) => {
      const t0 = performance.now();
      down(info);
      window.benchTimes.press = performance.now() - t0;
    };
  });
  const centre = await page.evaluate(() => {
    const { viewport } = window.korvadelo;
    const v = viewport.rig.camera.position.clone().set(5.3, 4.7, 2).project(viewport.rig.camera);
    const r = viewport.canvas.getBoundingClientRect();
    return { x: r.left + ((v.x + 1) / 2) * r.width, y: r.top + ((1 - v.y) / 2) * r.height };
  });
  await page.mouse.move(centre.x, centre.y);
  await page.evaluate(() => {
    window.benchTimes.move = [];
    window.benchTimes.draw = [];
  });
  await page.mouse.down();
  for (let i = 1; i <= MOVES; i++) await page.mouse.move(centre.x, centre.y - i * 3);
  await page.mouse.up();
  const times = await page.evaluate(() => window.benchTimes);
  const triangles = doc.objects[0].params.indices.length / 3;
  console.log(`malla de ${triangles} triángulos en el editor (Chromium, WebGL por software)`);
  console.log(`pulsar la cara (objetivo, copia, vista previa): ${times.press.toFixed(1)} ms`);
  console.log(`movimiento del puntero: manejador ${stats(times.move)}; dibujo del cuadro ${stats(times.draw)}`);
  const slowest = times.move
    .map((t, i) => [t, i + 1])
    .sort((a, b) => b[0] - a[0])
    .slice(0, 3);
  console.log(
    `movimientos más lentos del manejador: ${slowest.map(([t, i]) => `n.º ${i} ${t.toFixed(1)} ms`).join(", ")}`,
  );
  await page.close();
} finally {
  await app.close();
}
