// Drawing with the pointer in the 3D editor: a wall by two clicks in the top view, a rectangle on
// the ground, undo of each step.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, shot, standardView, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("un muro con dos clics en la vista en planta, y Deshacer", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await standardView(page, "Planta");
  await chooseTool(page, "build", "wall");
  await clickAt(page, [-1, 0, 0]);
  const end = await toScreen(page, [2.02, 0.13, 0]);
  await page.mouse.move(end.x, end.y, { steps: 4 });
  await shot(page, "model3d-wall-preview");
  await page.mouse.click(end.x, end.y);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "wall"));
  const [wall] = await objectsOf(page, "wall");
  // Grid snap 0.1: the end point is (2, 0.1).
  assert.deepEqual(wall.pos, [-1, 0, 0]);
  assertClose(wall.params.length, Math.hypot(3, 0.1), 1e-9, "largo");
  assertClose(wall.rot[2], Math.atan2(0.1, 3), 1e-9, "giro");
  assert.equal(wall.params.thickness, 0.18);
  assert.equal(wall.bim.category, "Muro");
  assert.equal(await lastLabel(page), "Crear Muro");
  assert.deepEqual(
    await page.evaluate(() => window.korvadelo.state.selection),
    [wall.id],
    "el muro queda seleccionado",
  );
  await waitForFrame(page);
  await shot(page, "model3d-wall");

  // With ortho on (F8) the next wall runs along one axis.
  await page.keyboard.press("F8");
  await expectToast(page, "Orto activado · un eje a la vez");
  await clickAt(page, [-1, 1.2, 0]);
  await clickAt(page, [2, 1.6, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.filter((o) => o.type === "wall").length === 2);
  const walls = await objectsOf(page, "wall");
  assertClose(walls[1].params.length, 3, 1e-9, "largo en orto");
  assertClose(walls[1].rot[2], 0, 1e-12, "según X");
  await page.keyboard.press("F8");

  await page.click("#undo-button");
  await page.click("#undo-button");
  await expectToast(page, "Deshacer: Crear Muro");
  assert.equal((await objectsOf(page, "wall")).length, 0, "Deshacer quita los muros");
  await page.close();
});

test("un rectángulo sobre el suelo en la vista 3D, Escape y Deshacer", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "rect");
  assert.equal(await page.isVisible("#draw-bar"), true, "la barra de dibujo aparece");
  await clickAt(page, [0, 0, 0]);
  const corner = await toScreen(page, [2.04, 1.46, 0]);
  await page.mouse.move(corner.x, corner.y, { steps: 4 });
  await page.mouse.click(corner.x, corner.y);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "profile"));
  const [rect] = await objectsOf(page, "profile");
  assert.equal(rect.params.h, 0);
  assert.deepEqual(rect.pos, [0, 0, 0]);
  const xs = rect.params.points.map((p) => p[0]);
  const ys = rect.params.points.map((p) => p[1]);
  assertClose(Math.max(...xs) - Math.min(...xs), 2, 1e-9, "ancho");
  assertClose(Math.max(...ys) - Math.min(...ys), 1.5, 1e-9, "fondo");
  assert.equal(await lastLabel(page), "Crear Rectángulo");

  // Escape after one corner leaves nothing pending and returns to selection.
  await clickAt(page, [4, 4, 0]);
  assert.equal(await page.evaluate(() => window.korvadelo.state.pendingPoints.length), 1);
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => window.korvadelo.state.pendingPoints.length), 0);
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "select");
  await waitForFrame(page);
  await shot(page, "model3d-rect");

  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Crear Rectángulo");
  assert.equal((await objectsOf(page, "profile")).length, 0);
  await page.close();
});

test("Medidas exactas del rectángulo: ancho y fondo escritos", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "rect");
  await page.click("#draw-exact");
  await expectToast(page, "Toca primero el punto de inicio.");
  await clickAt(page, [1, 1, 0]);
  await page.click("#draw-exact");
  await page.fill("#exact-w", "2.5");
  await page.fill("#exact-d", "120 cm");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "profile"));
  const [rect] = await objectsOf(page, "profile");
  const xs = rect.params.points.map((p) => p[0]);
  const ys = rect.params.points.map((p) => p[1]);
  assertClose(Math.max(...xs), 2.5, 1e-9, "ancho");
  assertClose(Math.max(...ys), 1.2, 1e-9, "fondo");
  await page.close();
});
