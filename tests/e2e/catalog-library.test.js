// The library page of the side panel: a pine and a person figure placed by touching the ground,
// the figure turning to the camera when the view changes, and a family saved and placed twice.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, standardView, startEmpty } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const pieces = (page, asset) =>
  page.evaluate((a) => window.korvadelo.model.doc.objects.filter((o) => o.libraryAsset?.id === a), asset);

async function placeFromLibrary(page, query, tileId, label, point) {
  await page.fill("#library-search", query);
  await page.click(`#library-grid [data-library-id="${tileId}"]`);
  await expectToast(page, `Toca una superficie para ubicar ${label}. Esc cancela.`);
  await clickAt(page, point);
  await expectToast(page, "Objeto colocado en la elevación de trabajo.");
}

/** How far the figure's front (−Y of its quad) is from pointing at the camera in plan. */
function facingError(page, id) {
  return page.evaluate((objectId) => {
    const { viewport } = window.korvadelo;
    const root = viewport.models.rootOf(objectId);
    root.updateMatrixWorld(true);
    const e = root.matrixWorld.elements;
    const front = [-e[4], -e[5]];
    const cam = viewport.rig.camera.position;
    const d = [cam.x - e[12], cam.y - e[13]];
    const n = Math.hypot(d[0], d[1]);
    const f = Math.hypot(front[0], front[1]);
    return Math.hypot(front[0] / f - d[0] / n, front[1] / f - d[1] / n);
  }, id);
}

test("árbol y persona de la biblioteca; la figura mira a la cámara; una familia colocada dos veces", async () => {
  const page = await openEditor(app);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await startEmpty(page);
  await standardView(page, "Planta");
  await chooseTool(page, "edit", "library05");
  await page.waitForSelector("#library-grid .library-tile");
  assert.equal(await page.locator("#library-grid .library-tile").count(), 75);
  await page.selectOption("#library-category", "Vegetación");
  assert.equal(await page.locator("#library-grid .library-tile").count(), 5);
  await page.selectOption("#library-category", "");
  // Thumbnails are drawn after the page shows, for the tiles in view: the tiles of one category
  // fit in view and all get their pictures.
  await page.selectOption("#library-category", "Iluminación");
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll("#library-grid img.library-thumb")].every((img) =>
        img.src.startsWith("data:image/png"),
      ),
    null,
    { timeout: 180000 },
  );
  await page.selectOption("#library-category", "");

  await placeFromLibrary(page, "pino", "pine", "pino", [0.5, 0.5, 0]);
  const [pine] = await pieces(page, "pine");
  assert.equal(pine.name, "Pino");
  assert.equal(pine.pos[2], 0);

  await placeFromLibrary(page, "vestido", "person", "vestido · ilustración 2d", [2, 0.5, 0]);
  const [person] = await pieces(page, "person");
  assert.equal(person.billboard14, true);

  await standardView(page, "Vista 3D");
  await waitForFrame(page);
  assert.ok((await facingError(page, person.id)) < 1e-6, "mira a la cámara");
  await page.evaluate(() => {
    const { rig } = window.korvadelo.viewport;
    rig.camera.position.set(-12, 9, 6);
    rig.camera.lookAt(0, 0, 0);
    window.korvadelo.viewport.requestRender();
  });
  await waitForFrame(page);
  assert.ok((await facingError(page, person.id)) < 1e-6, "sigue a la cámara");

  // The pine saved as a family, then placed twice.
  await page.evaluate((id) => window.korvadelo.setSelection([id]), pine.id);
  await page.fill("#library-search", "");
  await page.click("#family-save");
  await page.waitForSelector("#family-name");
  await page.fill("#family-name", "Pino del patio");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Familia guardada en este dispositivo.");
  await page.waitForSelector("#library-families [data-family-id]");
  await standardView(page, "Planta");
  for (const point of [
    [-2, 0.5, 0],
    [-2, -1.5, 0],
  ]) {
    await page.click("#library-families [data-family-id]");
    await expectToast(page, "Toca una superficie para ubicar pino. Esc cancela.");
    await clickAt(page, point);
    await expectToast(page, "Objeto colocado en la elevación de trabajo.");
  }
  const pines = await pieces(page, "pine");
  assert.equal(pines.length, 3);
  const allIds = pines.flatMap((p) => [p.id, ...p.params.children.map((c) => c.id)]);
  assert.equal(new Set(allIds).size, allIds.length, "ids distintos");
  await page.click("#library-families [data-family-remove]");
  await expectToast(page, "Familia retirada de la biblioteca local.");
  assert.equal(await page.locator("#library-families [data-family-id]").count(), 0);
  assert.deepEqual(errors, []);
});
