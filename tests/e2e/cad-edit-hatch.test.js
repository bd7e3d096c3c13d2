import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { inkAt } from "./cad-page.js";
import { clickAt, moveTo, objects, openCad, showEntities, statusText, typeOnCanvas } from "./cad-tools-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });
const line = (x1, y1, x2, y2) => ({ type: "line", a: P(x1, y1), b: P(x2, y2) });

async function shot(page, name) {
  if (process.env.KORVADELO_SCREENSHOTS)
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, name) });
}

test("hatch sólido dentro de una habitación con el puntero; se ve el relleno; deshacer lo quita", async () => {
  const page = await openCad(app);
  const room = [line(-5, -3, 5, -3), line(5, -3, 5, 3), line(5, 3, -5, 3), line(-5, 3, -5, -3)];
  await showEntities(page, room, { zoom: 40 });
  const inside = [P(-3, 1.5), P(2, -1), P(3.5, 2)];
  assert.deepEqual(await inkAt(page, inside), [false, false, false]);

  await page.click("#cad-ribbon [data-tab='anotar']");
  await page.selectOption("#cad-hatch-pattern", "SOLID");
  await page.click("#cad-tool-hatch");
  await page.locator("#cad-hatch-editor").waitFor({ state: "visible" });
  // resting the pointer in the room previews the fill over the drawing (off the cursor's cross)
  await moveTo(page, P(0, 0));
  await page.waitForFunction(
    (p) => {
      const overlay = document.getElementById("cad-overlay");
      const { center, pixelsPerUnit: z } = window.UlmaCadCivilAPI.getView();
      const dpr = overlay.width / overlay.getBoundingClientRect().width;
      const x = Math.round((overlay.width / dpr / 2 + (p.x - center.x) * z) * dpr);
      const y = Math.round((overlay.height / dpr / 2 - (p.y - center.y) * z) * dpr);
      return overlay.getContext("2d").getImageData(x, y, 1, 1).data[3] > 0;
    },
    P(-3, 1.5),
  );
  await clickAt(page, P(0, 0));
  assert.equal(await statusText(page), "HATCH creado y seleccionado · Supr para eliminar · Ctrl+Z para deshacer");
  const list = await objects(page);
  assert.equal(list.length, 5);
  assert.equal(list[4].hatchPattern, "SOLID");
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  assert.deepEqual(await inkAt(page, inside), [true, true, true]);
  await shot(page, "cad-edit-hatch.png");

  await typeOnCanvas(page, "U");
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 4);
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  assert.deepEqual(await inkAt(page, inside), [false, false, false]);
  await page.close();
});

test("hatch en un recinto abierto: el mensaje del hueco y nada cambia", async () => {
  const page = await openCad(app);
  await showEntities(page, [line(-5, -3, 5, -3), line(5, -3, 5, 3), line(5, 3, -5, 3)], { zoom: 40 });
  await typeOnCanvas(page, "H");
  await clickAt(page, P(0, 0));
  const message = "HATCH · No se encontró un contorno cerrado. Revisa uniones, huecos y capas visibles.";
  assert.equal(await page.locator("#cad-status").textContent(), message);
  assert.equal(await page.locator("#cad-hatch-notice").textContent(), message);
  assert.equal((await objects(page)).length, 3);
  await page.close();
});
