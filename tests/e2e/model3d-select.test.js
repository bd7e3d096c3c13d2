// Window and crossing selection with the pointer, grouping the selection, entering a group with a
// double click, and undo.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, shot, standardView, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const selection = (page) => page.evaluate(() => window.korvadelo.state.selection.slice());

async function drag(page, a, b) {
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
}

test("ventana a la derecha toma lo que queda dentro; a la izquierda lo que toca; agrupar y Deshacer", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await standardView(page, "Planta");
  await chooseTool(page, "build", "wall");
  await clickAt(page, [-2, -1, 0]);
  await clickAt(page, [1, -1, 0]);
  await chooseTool(page, "draw", "box");
  await clickAt(page, [2, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "box"));
  const [wall] = await objectsOf(page, "wall");
  const [box] = await objectsOf(page, "box");
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: /^Encuadrar modelo$/ }).click();
  await waitForFrame(page);
  await chooseTool(page, "draw", "select");

  // Left to right over half of the wall: nothing lies wholly inside.
  await drag(page, await toScreen(page, [-2.5, -0.5, 0]), await toScreen(page, [-0.5, -1.5, 0]));
  assert.equal(
    await page.evaluate(() => document.getElementById("status-text").textContent),
    "Ventana azul: selecciona lo que queda dentro",
  );
  assert.equal(await page.evaluate(() => document.querySelector(".select-window").className), "select-window");
  await shot(page, "model3d-window");
  await page.mouse.up();
  assert.deepEqual(await selection(page), []);

  // Right to left over the same half: the wall is touched.
  await drag(page, await toScreen(page, [-0.5, -0.5, 0]), await toScreen(page, [-2.5, -1.5, 0]));
  assert.equal(await page.evaluate(() => document.querySelector(".select-window").className), "select-window crossing");
  await shot(page, "model3d-crossing");
  await page.mouse.up();
  assert.deepEqual(await selection(page), [wall.id]);

  // A window around the whole wall takes it and not the box; with Shift a crossing adds the box.
  await drag(page, await toScreen(page, [-2.5, -0.5, 0]), await toScreen(page, [1.5, -1.5, 0]));
  await page.mouse.up();
  assert.deepEqual(await selection(page), [wall.id]);
  await page.keyboard.down("Shift");
  await drag(page, await toScreen(page, [3, 1, 0]), await toScreen(page, [2.5, 0.5, 0]));
  await page.mouse.up();
  await page.keyboard.up("Shift");
  assert.deepEqual((await selection(page)).sort(), [wall.id, box.id].sort());

  // Group the two, enter the group with a double click, leave it with Escape; undo the group.
  await chooseTool(page, "edit", "group37");
  await expectToast(page, "Grupo creado. Doble clic para editar sus piezas.");
  assert.equal(await lastLabel(page), "Agrupar");
  const [group] = await objectsOf(page, "group").then((l) => l.filter((g) => !g.creator09));
  assert.equal(group.params.children.length, 2);
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "select");
  const inside = await toScreen(page, [3.5, 1.5, 3]);
  await page.mouse.dblclick(inside.x, inside.y);
  await expectToast(page, "Editando grupo «Grupo». Esc para salir.");
  await page.mouse.click(inside.x, inside.y);
  assert.deepEqual(await selection(page), [box.id], "dentro del grupo se elige la pieza");
  await page.keyboard.press("Escape");
  assert.deepEqual(await page.evaluate(() => window.korvadelo.state.groupStack), []);
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Agrupar");
  assert.equal((await objectsOf(page, "wall")).length, 1);
  assert.equal((await objectsOf(page, "group")).filter((g) => !g.creator09).length, 0);
  await page.close();
});
