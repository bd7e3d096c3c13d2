// The move tool with the pointer and with typed displacements: a reference point, the selection
// following the pointer without recording, one change "Mover" per move, the refusals of the typed
// field, ortho, Escape, locked objects and undo.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, shot, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

/** The centre of the top of the 3 × 3 × 3 box placed at the origin (it spans 0…3 on each axis). */
const TOP = [1.5, 1.5, 3];
const undoCount = (page) => page.evaluate(() => window.korvadelo.model.undoStack.length);
const boxPos = async (page) => (await objectsOf(page, "box"))[0].pos;

async function placeBox(page) {
  await chooseTool(page, "draw", "box");
  await clickAt(page, [0, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "box"));
}

/** Types into the move field and presses Enter, the way a user does. */
async function typeMove(page, text) {
  await page.click("#move-text");
  await page.fill("#move-text", text);
  await page.press("#move-text", "Enter");
}

test("mover con el puntero: referencia, vista previa sin registrar, destino; Escape devuelve; Deshacer", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await placeBox(page);
  const start = await boxPos(page);
  await page.keyboard.press("Escape"); // nothing selected: the first click picks the box
  await page.keyboard.press("m");
  await page.waitForFunction(() => window.korvadelo.state.tool === "move");

  await clickAt(page, TOP); // the box's top: picks it and takes the reference point
  await page.waitForFunction(() => window.korvadelo.state.selection.length === 1);
  const b = await toScreen(page, [5.5, 4.5, 3]);
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await waitForFrame(page);
  await shot(page, "model3d-move-preview");
  assert.deepEqual(await boxPos(page), start, "mientras se mueve nada se registra");
  const moved = await page.evaluate(() => {
    const { viewport, model } = window.korvadelo;
    return viewport.models.rootOf(model.doc.objects.find((o) => o.type === "box").id).position.toArray();
  });
  assert.ok(Math.hypot(moved[0] - start[0], moved[1] - start[1]) > 1, "la vista previa sigue al puntero");

  // Escape puts the box back and records nothing.
  const before = await undoCount(page);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => window.korvadelo.state.tool === "select");
  const back = await page.evaluate(() => {
    const { viewport, model } = window.korvadelo;
    return viewport.models.rootOf(model.doc.objects.find((o) => o.type === "box").id).position.toArray();
  });
  assert.deepEqual(back, start);
  assert.equal(await undoCount(page), before);

  // Reference on the top, destination 4 m along X and 3 m along Y at the same height, clear of
  // the box's own snap points.
  await page.keyboard.press("m");
  await clickAt(page, TOP);
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.click(b.x, b.y);
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Mover");
  const end = await boxPos(page);
  assertClose(end[0] - start[0], 4, 1e-6, "X con el imán de rejilla");
  assertClose(end[1] - start[1], 3, 1e-6, "Y con el imán de rejilla");
  assertClose(end[2] - start[2], 0, 1e-9, "Z");
  assert.equal(await undoCount(page), before + 1, "un solo paso de deshacer");

  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Mover");
  assert.deepEqual(await boxPos(page), start);
  await page.close();
});

test("mover por texto: X;Y;Z, una distancia por la dirección del cursor y los mensajes de error", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await placeBox(page);
  const start = await boxPos(page);
  await chooseTool(page, "edit", "move");
  const undo0 = await undoCount(page);

  // Without a reference point the field refuses.
  await typeMove(page, "1;0;0");
  await expectToast(page, "Primero toma un punto de referencia sobre la selección.");
  await typeMove(page, "");
  await expectToast(page, "Escribe una distancia o X;Y;Z.");

  // The box is still selected after placing it: a click anywhere takes the reference.
  await clickAt(page, TOP);
  await typeMove(page, "4");
  await expectToast(page, "Mueve el cursor para indicar una dirección antes de escribir la distancia.");
  await typeMove(page, "1;2");
  await expectToast(page, "Usa tres valores: X;Y;Z.");
  assert.equal(await undoCount(page), undo0, "ningún error cambia el documento");
  assert.deepEqual(await boxPos(page), start);

  await typeMove(page, "1;-0,5;50 cm");
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Mover");
  let pos = await boxPos(page);
  [1, -0.5, 0.5].forEach((d, i) => assertClose(pos[i] - start[i], d, 1e-9, "XYZ"[i]));

  // One distance along the direction the pointer shows (+Y here).
  await clickAt(page, [pos[0] + 1.5, pos[1] + 1.5, pos[2] + 3]);
  const ahead = await toScreen(page, [pos[0] + 1.5, pos[1] + 4.5, pos[2] + 3]);
  await page.mouse.move(ahead.x, ahead.y, { steps: 4 });
  await page.keyboard.type("2.5"); // digits typed over the view go into the field
  assert.equal(await page.inputValue("#move-text"), "2.5");
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => window.korvadelo.model.undoStack.length === n, undo0 + 2);
  const after = await boxPos(page);
  const d = after.map((c, i) => c - pos[i]);
  assertClose(Math.hypot(...d), 2.5, 1e-6, "la distancia escrita");
  assert.ok(d[1] > 2, `a lo largo de +Y (${d})`);

  // Ortho accepts one axis only.
  pos = after;
  await page.keyboard.press("F8");
  await clickAt(page, [pos[0] + 1.5, pos[1] + 1.5, pos[2] + 3]);
  await typeMove(page, "1;1;0");
  await expectToast(page, "Orto admite un solo eje. Desactívalo para usar X;Y;Z simultáneamente.");
  await typeMove(page, "0;0;2");
  await page.waitForFunction((n) => window.korvadelo.model.undoStack.length === n, undo0 + 3);
  assertClose((await boxPos(page))[2] - pos[2], 2, 1e-9, "Z con orto");
  assert.equal(await lastLabel(page), "Mover");
  await page.close();
});

test("un objeto en una capa bloqueada no se mueve", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await placeBox(page);
  const start = await boxPos(page);
  await page.click("[data-panel=layers]");
  await page.click("[data-layer-lock=base]");
  await page.waitForFunction(() => window.korvadelo.model.doc.layers[0].locked === true);
  const undo0 = await undoCount(page);
  await page.keyboard.press("Escape");
  await chooseTool(page, "edit", "move");
  await clickAt(page, TOP);
  await expectToast(page, "El objeto o su capa están bloqueados.");
  const b = await toScreen(page, [4.5, 4.5, 3]);
  await page.mouse.move(b.x, b.y, { steps: 3 });
  await page.mouse.click(b.x, b.y);
  await waitForFrame(page);
  assert.deepEqual(await boxPos(page), start);
  assert.equal(await undoCount(page), undo0);
  await page.close();
});
