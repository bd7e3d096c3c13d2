// Pictures of the example house in its finishes, for looking at (not a test):
//   node bench/materials/demo-pictures.mjs OUTDIR
// Opens the house in the real editor, waits until the texture pictures have arrived and saves
// a view from the south-east and one closer to the entrance.
import path from "node:path";
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor, waitForFrame } from "../../tests/e2e/shell-helpers.js";

const out = process.argv[2] || ".";
const app = await startApp();
try {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Casa Miravel");
  await page.waitForLoadState("networkidle"); // the texture pictures have arrived
  const views = [
    ["casa-sureste.png", { position: [19, -15, 9], target: [5, 4, 1] }],
    ["casa-entrada.png", { position: [8.5, -7.5, 1.8], target: [4.5, 0, 1.4] }],
  ];
  for (const [name, camera] of views) {
    await page.evaluate((c) => {
      const { viewport } = window.korvadelo;
      viewport.rig.setCamera({ ...c, projection: "perspective" });
      viewport.requestRender();
    }, camera);
    await waitForFrame(page);
    await waitForFrame(page);
    await page.screenshot({ path: path.join(out, name) });
    console.log(path.join(out, name));
  }
  await page.close();
} finally {
  await app.close();
}
