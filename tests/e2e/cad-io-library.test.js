// The furniture library and the demonstration drawing as a user reaches them: "Vivienda demo"
// in ARCHIVO, and a sofa placed from BLOQUES › MOBILIARIO with a click on the canvas.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { inkAt, waitForPaintedFrame } from "./cad-page.js";
import { clickAt, openCad } from "./cad-tools-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("Vivienda demo replaces the drawing with the house, one Undo brings the former entities back", async () => {
  const page = await openCad(app);
  page.on("dialog", (d) => d.accept());
  await page.evaluate(() =>
    window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 1 } }], "prueba"),
  );
  await page.click('[data-tab="archivo"]');
  await page.click("#cad-demo");
  await page.waitForFunction(
    () => document.getElementById("cad-status").textContent === "Vivienda de demostración · 251 entidades editables",
  );
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length), 251);
  await waitForPaintedFrame(page);
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  // a wall of the south front, painted after the zoom to extents
  const [wall] = await inkAt(page, [{ x: 0.8, y: 0.1 }]);
  assert.equal(wall, true);
  await page.click("#cad-undo");
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 1);
  await page.close();
});

test("a sofa placed from MOBILIARIO is one group of six entities; the tool stays for the next one", async () => {
  const page = await openCad(app);
  await page.click('[data-tab="bloques"]');
  await page.selectOption("#cad-furniture-symbol", "sofa");
  await page.selectOption("#cad-furniture-angle", "90");
  await page.click("#cad-furniture-place");
  await clickAt(page, { x: 1, y: 1 });
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 6);
  const objects = await page.evaluate(() => window.UlmaCadCivilAPI.getObjects());
  assert.equal(new Set(objects.map((e) => e.groupId)).size, 1);
  // the status says so once the local save is confirmed
  await page.waitForFunction(
    () => document.getElementById("cad-status").textContent === "Sofá colocado · 6 elementos agrupados",
  );
  await page.fill("#cad-furniture-scale", "0.05");
  await page.dispatchEvent("#cad-furniture-scale", "change");
  await clickAt(page, { x: 6, y: 1 });
  await page.waitForFunction(() =>
    /La escala debe estar entre 0\.1 y 10/.test(document.getElementById("cad-status").textContent),
  );
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length), 6);
  await page.close();
});
