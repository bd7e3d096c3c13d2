// The library page of the side panel in the real editor (Chromium, software WebGL): time until
// the page shows its tiles (usable), until the tiles in view have their thumbnails, and until all
// 75 pieces' previews are built and drawn (goal: within 1 s). Prints figures; never passes or
// fails on time.
//
//   KORVADELO_BUILD=build node bench/catalog/library-panel.bench.js
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor } from "../../tests/e2e/shell-helpers.js";

const app = await startApp();
try {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.click("#ribbon-tabs [data-tab=edit]");
  const started = await page.evaluate(() => performance.now());
  await page.click('#ribbon-tools [data-tool="library05"]');
  await page.waitForSelector("#library-grid .library-tile");
  const shown = await page.evaluate(() => performance.now());
  await page.waitForFunction(
    () => document.querySelector("#library-grid img.library-thumb")?.src.startsWith("data:"),
    null,
    {
      timeout: 600000,
    },
  );
  const inView = await page.evaluate(() => performance.now());
  // Every tile scrolled into view in turn, so every preview is drawn.
  const tilesList = await page.locator("#library-grid .library-tile").all();
  for (const t of tilesList) await t.scrollIntoViewIfNeeded();
  await page.waitForFunction(() => document.querySelectorAll("#library-grid img[data-pending]").length === 0, null, {
    timeout: 600000,
  });
  const drawn = await page.evaluate(() => performance.now());
  const tiles = await page.locator("#library-grid .library-tile").count();
  console.log(`página de la biblioteca: ${tiles} fichas visibles en ${(shown - started).toFixed(0)} ms`);
  console.log(`miniaturas a la vista en ${(inView - started).toFixed(0)} ms`);
  console.log(`todas las miniaturas dibujadas en ${(drawn - started).toFixed(0)} ms (objetivo: 1 s)`);
} finally {
  await app.close();
}
