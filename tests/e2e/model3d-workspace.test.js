// "Espacio BIM": while the page is shown, the wall, column, beam and slab tools place its types
// (beam and slab by two points); a bad field is refused at the click and adds nothing; with the
// page closed the tools place their defaults again.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, standardView, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const count = (page) => page.evaluate(() => window.korvadelo.model.doc.objects.length);

/** Turns the wheel over the view, as a user zooms out, until every point is on the canvas. */
async function showPoints(page, points) {
  for (let turn = 0; turn < 40; turn++) {
    const rect = await page.locator("#view3d").boundingBox();
    const screen = await Promise.all(points.map((p) => toScreen(page, p)));
    const inside = (s) =>
      s.x > rect.x + 20 && s.x < rect.x + rect.width - 20 && s.y > rect.y + 20 && s.y < rect.y + rect.height - 20;
    if (screen.every(inside)) return;
    await page.mouse.move(rect.x + rect.width / 2, rect.y + rect.height / 2);
    await page.mouse.wheel(0, 300);
    await waitForFrame(page);
  }
  throw new Error("La vista no llegó a mostrar los puntos.");
}

async function setField(page, id, text) {
  await page.fill("#" + id, text);
  await page.press("#" + id, "Tab"); // the value is taken when the field is left, as a user does
}

test("Espacio BIM: muro, columna, viga y losa de sus tipos; un campo inválido no añade nada", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await standardView(page, "Planta");
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=bim]");
  await page.waitForSelector("#bim-wall-h");
  await showPoints(page, [
    [-3, -4, 0],
    [8, 9, 0],
  ]);
  assert.equal(await page.inputValue("#bim-wall-h"), "2.8 m");
  assert.equal(await page.inputValue("#bim-wall-thickness"), "0.18 m");

  await setField(page, "bim-wall-h", "3,2");
  await setField(page, "bim-wall-thickness", "25 cm");
  await setField(page, "bim-wall-code", "M-01");
  await chooseTool(page, "build", "wall");
  await clickAt(page, [-2, 0, 0]);
  await clickAt(page, [2, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "wall"));
  const [wall] = await objectsOf(page, "wall");
  assertClose(wall.params.h, 3.2, 1e-9, "altura del tipo");
  assertClose(wall.params.thickness, 0.25, 1e-9, "espesor del tipo");
  assert.equal(wall.params.layers.length, 1);
  assert.equal(wall.params.layers[0].name, "Mampostería");
  assert.equal(wall.bim.code, "M-01");

  // A thickness out of range: the message at the click, nothing added, the click can be redone.
  await setField(page, "bim-wall-thickness", "0");
  const before = await count(page);
  await clickAt(page, [-2, 3, 0]);
  await clickAt(page, [2, 3, 0]);
  await expectToast(page, "El espesor del muro debe estar entre 0.001 y 10 m.");
  assert.equal(await count(page), before);
  assert.equal(await lastLabel(page), "Crear Muro");
  await page.keyboard.press("Escape");

  // The column of the type's size, in one click.
  await setField(page, "bim-column-w", "0.4");
  await setField(page, "bim-column-code", "C-1");
  await chooseTool(page, "build", "column");
  await clickAt(page, [6, -2, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.bim?.code === "C-1"));
  const column = (await objectsOf(page, "box")).find((o) => o.bim?.code === "C-1");
  assert.deepEqual(
    [column.name, column.params.w, column.params.d, column.params.h],
    ["Columna rectangular", 0.4, 0.3, 3],
  );

  // The beam takes two points: its length is their distance, raised by the type's elevation.
  await setField(page, "bim-beam-offset", "3");
  await chooseTool(page, "build", "beam");
  await clickAt(page, [0, -3, 0]);
  await clickAt(page, [3, 1, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Viga BIM"));
  const beam = (await objectsOf(page, "box")).find((o) => o.name === "Viga BIM");
  assertClose(beam.params.w, 5, 1e-6, "largo = distancia entre los puntos");
  assertClose(beam.pos[2], 3, 1e-9, "elevación del tipo");

  // The slab by two corners, as thick as the type.
  await setField(page, "bim-slab-thickness", "0.2");
  await chooseTool(page, "build", "slab");
  await clickAt(page, [4, 4, 0]);
  await clickAt(page, [7, 6, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Losa BIM"));
  const slab = (await objectsOf(page, "slab")).find((o) => o.name === "Losa BIM");
  assertClose(slab.params.w, 3, 1e-6, "ancho entre esquinas");
  assertClose(slab.params.d, 2, 1e-6, "fondo entre esquinas");
  assertClose(slab.params.h, 0.2, 1e-9, "espesor del tipo");

  // With the page closed the wall has its default height again.
  await page.click("#panel-button");
  await page.waitForSelector("#side-panel", { state: "hidden" });
  await chooseTool(page, "build", "wall");
  await clickAt(page, [-2, 8, 0]);
  await clickAt(page, [2, 8, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.filter((o) => o.type === "wall").length === 2);
  const walls = await objectsOf(page, "wall");
  assertClose(walls[1].params.h, 2.8, 1e-9, "muro por defecto");
  await page.close();
});
