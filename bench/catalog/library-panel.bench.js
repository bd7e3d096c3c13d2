// The library page of the side panel in the real editor (Chromium, software WebGL): time until
// the page shows its tiles (usable), until the tiles of one category have their thumbnails, and
// until every piece's preview is built and drawn (goal: within 1 s). Prints figures; never passes
// or fails on time.
//
// With all categories the three people come first and fill the visible part of the panel with
// their picture crops, so no rendered thumbnail is in view until the page is scrolled or a
// category is picked: the figures below pick "Iluminación" first (its tiles all fit in view), as a
// user looking for a piece does.
//
//   KORVADELO_BUILD=build node bench/catalog/library-panel.bench.js
import os from "node:os";
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor } from "../../tests/e2e/shell-helpers.js";

const LONG = { timeout: 300000 };
const now = (page) => page.evaluate(() => performance.now());
const allDrawn = () => document.querySelectorAll("#library-grid img[data-pending]").length === 0;

const app = await startApp();
try {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.click("#ribbon-tabs [data-tab=edit]");
  const cpu0 = process.cpuUsage();
  const started = await now(page);
  await page.click('#ribbon-tools [data-tool="library05"]');
  await page.waitForSelector("#library-grid .library-tile");
  const shown = await now(page);

  await page.selectOption("#library-category", "Iluminación");
  const picked = await now(page);
  await page.waitForFunction(
    () => [...document.querySelectorAll("#library-grid img.library-thumb")].every((img) => img.src.startsWith("data:")),
    null,
    LONG,
  );
  const category = await now(page);

  // Back to every category; each tile scrolled into view in turn, so every preview is drawn.
  await page.selectOption("#library-category", "");
  const everyStarted = await now(page);
  for (const t of await page.locator("#library-grid .library-tile").all()) await t.scrollIntoViewIfNeeded();
  await page.waitForFunction(allDrawn, null, LONG);
  const drawn = await now(page);
  const tiles = await page.locator("#library-grid .library-tile").count();
  const thumbs = await page.locator("#library-grid img.library-thumb").count();
  const browserCpu = process.cpuUsage(cpu0);

  console.log(
    `carga: ${os
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")} (${os.cpus().length} procesadores)`,
  );
  console.log(
    `página de la biblioteca usable: ${tiles} fichas en ${(shown - started).toFixed(0)} ms (objetivo: usable en 1 s)`,
  );
  console.log(`categoría «Iluminación»: sus miniaturas dibujadas en ${(category - picked).toFixed(0)} ms`);
  console.log(
    `todas las categorías: ${thumbs} miniaturas construidas y dibujadas en ${(drawn - everyStarted).toFixed(0)} ms; ` +
      `desde abrir la página ${(drawn - started).toFixed(0)} ms`,
  );
  console.log(
    `tiempo de procesador de este proceso (sin el navegador): ${((browserCpu.user + browserCpu.system) / 1000).toFixed(0)} ms`,
  );
} finally {
  await app.close();
}
