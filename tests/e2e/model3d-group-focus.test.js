// Editing a group dims what lies outside it: entering the group with a double click lightens an
// object outside it much more than a piece of the group; leaving with Escape takes the veil away.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, shot, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

/** The colour drawn where a world point appears, after a fresh frame. */
async function colourAt(page, point) {
  await waitForFrame(page);
  const s = await toScreen(page, point);
  return page.evaluate((s) => {
    const c = window.korvadelo.viewport.canvas;
    const r = c.getBoundingClientRect();
    const k = c.width / r.width;
    const tmp = document.createElement("canvas");
    tmp.width = c.width;
    tmp.height = c.height;
    const g = tmp.getContext("2d");
    g.drawImage(c, 0, 0);
    const d = g.getImageData(Math.round((s.x - r.left) * k), Math.round((s.y - r.top) * k), 1, 1).data;
    return d[0] + d[1] + d[2];
  }, s);
}

test("al editar un grupo lo de fuera se atenúa; Escape lo devuelve", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "box");
  // Boxes span 3 m from where they are placed: two white ones for the group, then a dark one
  // outside it (new objects take the paint material), where a veil shows clearly.
  await clickAt(page, [0, 0, 0]);
  await clickAt(page, [4, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.filter((o) => o.type === "box").length === 2);
  await page.click("#panel-tabs [data-panel=materials]");
  await page.click("#side-panel [data-material=dark]");
  await chooseTool(page, "draw", "box");
  await clickAt(page, [0, 5, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.filter((o) => o.type === "box").length === 3);
  await chooseTool(page, "draw", "select");
  await page.keyboard.press("Escape");
  const inGroup = [1.5, 1.5, 3];
  const outside = [1.5, 6.5, 3];
  const before = { group: await colourAt(page, inGroup), outside: await colourAt(page, outside) };

  await chooseTool(page, "draw", "select");
  await clickAt(page, inGroup);
  await page.keyboard.down("Shift");
  await clickAt(page, [5.5, 1.5, 3]);
  await page.keyboard.up("Shift");
  await page.waitForFunction(() => window.korvadelo.state.selection.length === 2);
  await chooseTool(page, "edit", "group37");
  await expectToast(page, "Grupo creado. Doble clic para editar sus piezas.");
  const inside = await toScreen(page, inGroup);
  await page.mouse.dblclick(inside.x, inside.y);
  await expectToast(page, "Editando grupo «Grupo». Esc para salir.");
  await page.mouse.move(10, 10); // the pointer off the model
  const editing = { group: await colourAt(page, inGroup), outside: await colourAt(page, outside) };
  await shot(page, "model3d-group-focus");
  const lighter = editing.outside - before.outside;
  assert.ok(lighter > 60, `lo de fuera se aclara (${before.outside} → ${editing.outside})`);
  assert.ok(
    Math.abs(editing.group - before.group) < lighter / 2,
    `el grupo se ve casi igual (${before.group} → ${editing.group})`,
  );

  await page.keyboard.press("Escape");
  await page.waitForFunction(() => window.korvadelo.state.groupStack.length === 0);
  const left = await colourAt(page, outside);
  assert.ok(Math.abs(left - before.outside) < lighter / 3, `sin velo al salir (${before.outside} → ${left})`);
  await page.close();
});
