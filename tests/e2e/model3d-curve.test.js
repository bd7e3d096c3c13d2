// Editing a smooth curve's control points from the properties panel: dragging a handle, typing the
// coordinates of the chosen point, adding and removing points within 3–64; each edit one change
// "Editar curva" that the document's curve check accepts.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, objectsOf, shot, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const undoCount = (page) => page.evaluate(() => window.korvadelo.model.undoStack.length);
const controlsOf = async (page) => (await objectsOf(page, "line"))[0].params.curve16.controls;

test("editar una curva: arrastrar un punto, escribir X;Y;Z, añadir y quitar puntos; Deshacer", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "curve16");
  for (const p of [
    [0, 0, 0],
    [2, 2, 0],
    [4, 0, 0],
  ]) {
    await clickAt(page, p);
  }
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.params.curve16));
  await page.waitForFunction(() => window.korvadelo.state.selection.length === 1);

  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=properties]");
  await page.click("#side-panel [data-action=edit-curve16]");
  await page.waitForFunction(() => window.korvadelo.state.tool === "curve-edit");
  await waitForFrame(page);
  const undo0 = await undoCount(page);

  // Drag the middle control from (2, 2) to about (2, 4).
  const from = await toScreen(page, [2, 2, 0]);
  const to = await toScreen(page, [2, 4, 0]);
  await page.mouse.move(from.x, from.y, { steps: 2 });
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await waitForFrame(page);
  await shot(page, "model3d-curve-drag");
  assert.deepEqual((await controlsOf(page))[1], [2, 2, 0], "mientras se arrastra nada se registra");
  await page.mouse.up();
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Editar curva");
  const dragged = (await controlsOf(page))[1];
  assertClose(dragged[0], 2, 0.05, "X del punto arrastrado");
  assertClose(dragged[1], 4, 0.05, "Y del punto arrastrado");
  assert.match(await page.textContent("#curve-which"), /Punto 2 de 3/);

  // The chosen point takes typed coordinates.
  await page.fill("#curve-point", "2;3;1");
  await page.press("#curve-point", "Enter");
  await page.waitForFunction((n) => window.korvadelo.model.undoStack.length === n, undo0 + 2);
  assert.deepEqual((await controlsOf(page))[1], [2, 3, 1]);
  const line = (await objectsOf(page, "line"))[0];
  assert.equal(line.params.points.length, 49, "la curva se vuelve a muestrear");
  assert.deepEqual(line.params.points[24], [2, 3, 1], "y pasa por el punto escrito");

  // Adding after the chosen point, then removing two: the third removal is refused.
  await page.click("#curve-add");
  await page.waitForFunction((n) => window.korvadelo.model.undoStack.length === n, undo0 + 3);
  assert.equal((await controlsOf(page)).length, 4);
  await page.click("#curve-remove");
  await page.waitForFunction((n) => window.korvadelo.model.undoStack.length === n, undo0 + 4);
  assert.equal((await controlsOf(page)).length, 3);
  const end = await toScreen(page, [4, 0, 0]);
  await page.mouse.click(end.x, end.y); // chooses the last control
  await page.waitForFunction(() => /Punto 3 de 3/.test(document.getElementById("curve-which").textContent));
  await page.click("#curve-remove");
  await expectToast(page, "Una curva necesita entre 3 y 64 puntos válidos.");
  assert.equal(await undoCount(page), undo0 + 4, "la curva rechazada no cambia");

  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Editar curva");
  assert.equal((await controlsOf(page)).length, 4);
  await page.close();
});

test("Editar puntos de control pide una curva suave seleccionada", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "line");
  await clickAt(page, [0, 0, 0]);
  await clickAt(page, [3, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "line"));
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=properties]");
  await page.waitForSelector("#side-panel [data-action=apply-properties]");
  assert.equal(await page.locator("[data-action=edit-curve16]").count(), 0, "una línea recta no ofrece el botón");
  // The command itself, as the host or a keyboard route would run it, refuses with its message.
  await assert.rejects(
    page.evaluate(() => window.korvadelo.commands.run("edit-curve16")),
    /Selecciona una sola curva suave para editar sus puntos de control\./,
  );
  assert.notEqual(await page.evaluate(() => window.korvadelo.state.tool), "curve-edit");
  await page.close();
});

test("editar un arco desde Propiedades: radio y ángulo nuevos en un cambio; un ángulo fuera de límites no cambia nada", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "arc16");
  await clickAt(page, [0, 0, 0]);
  await page.waitForSelector("#exact-radius");
  await page.click("[data-action=dialog-submit]");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.params.curve16?.kind === "arc"));
  await page.waitForFunction(() => window.korvadelo.state.selection.length === 1);
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=properties]");
  const undo0 = await undoCount(page);

  await page.click("#side-panel [data-action=edit-curve16]");
  await page.fill("#exact-radius", "2");
  await page.fill("#exact-angle", "180");
  await page.click("[data-action=dialog-submit]");
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Editar curva");
  const [arc] = await objectsOf(page, "line");
  assert.equal(arc.params.curve16.radius, 2);
  assert.equal(arc.params.curve16.angle, 180);
  assert.deepEqual(
    arc.params.points.at(-1).map((v) => Math.round(v * 1e9) / 1e9),
    [-2, 0, 0],
  );

  // An angle beyond 360° is refused in the dialog and changes nothing.
  await page.click("#side-panel [data-action=edit-curve16]");
  await page.fill("#exact-angle", "400");
  await page.click("[data-action=dialog-submit]");
  await page.waitForFunction(
    () =>
      document.getElementById("dialog-status").textContent === "Revisa radio, ángulo (hasta 360°) y segmentos (8–256).",
  );
  assert.equal(await undoCount(page), undo0 + 1, "el arco rechazado no cambia");

  // The same dialog, still open with the typed values, takes a valid edit after the refusal: the
  // angle corrected by the keyboard (Enter in the field), the other fields as they were.
  assert.equal(await page.inputValue("#exact-radius"), "2 m");
  await page.fill("#exact-angle", "90");
  await page.press("#exact-angle", "Enter");
  await page.waitForFunction((n) => window.korvadelo.model.undoStack.length === n, undo0 + 2);
  await page.waitForFunction(() => document.getElementById("dialog-backdrop").hidden);
  const [retried] = await objectsOf(page, "line");
  assert.equal(retried.params.curve16.radius, 2);
  assert.equal(retried.params.curve16.angle, 90);
  assert.deepEqual(
    retried.params.points.at(-1).map((v) => Math.round(v * 1e9) / 1e9),
    [0, 2, 0],
  );

  // Again from the panel: refused, then a valid edit by the button, each read from the fields as
  // they are at that moment.
  await page.click("#side-panel [data-action=edit-curve16]");
  await page.fill("#exact-segments", "4");
  await page.click("[data-action=dialog-submit]");
  await page.waitForFunction(() => /Revisa radio/.test(document.getElementById("dialog-status").textContent));
  await page.fill("#exact-segments", "16");
  await page.fill("#exact-start", "90");
  await page.click("[data-action=dialog-submit]");
  await page.waitForFunction((n) => window.korvadelo.model.undoStack.length === n, undo0 + 3);
  const [again] = await objectsOf(page, "line");
  assert.equal(again.params.curve16.segments, 16);
  assert.equal(again.params.curve16.start, 90);
  assert.equal(again.params.curve16.angle, 90);
  await page.close();
});
