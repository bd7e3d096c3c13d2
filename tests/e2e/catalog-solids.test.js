// Solid operations from the ribbon: a column subtracted from a box leaves a hole that a ray
// from above passes through; a second click on "Sólidos" with one object is refused.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, standardView, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

/** Ids of the model objects a ray through the screen point of `world` meets. */
async function idsUnder(page, world) {
  const s = await toScreen(page, world);
  return page.evaluate(({ x, y }) => {
    const hits = window.korvadelo.viewport.hitsAt({ clientX: x, clientY: y });
    const ids = new Set();
    for (const hit of hits) {
      if (hit.object.userData.outline) continue;
      for (let n = hit.object; n; n = n.parent) {
        if (n.userData?.objectId) {
          ids.add(n.userData.objectId);
          break;
        }
      }
    }
    return [...ids];
  }, s);
}

test("restar una columna de un volumen desde la cinta deja un agujero pasante", async () => {
  const page = await openEditor(app);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await startEmpty(page);
  await standardView(page, "Planta");
  await chooseTool(page, "build", "cylinder");
  await clickAt(page, [1.5, 1.5, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "cylinder"));
  await chooseTool(page, "draw", "box");
  await clickAt(page, [0, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "box"));
  const [box] = await objectsOf(page, "box");
  const [column] = await objectsOf(page, "cylinder");
  assert.deepEqual(box.pos, [0, 0, 0]);

  // One object selected: refused, nothing changes.
  await page.evaluate((id) => window.korvadelo.setSelection([id]), box.id);
  const before = await page.evaluate(() => JSON.stringify(window.korvadelo.model.doc.objects));
  await chooseTool(page, "edit", "solids");
  await expectToast(page, "Selecciona exactamente dos volúmenes.");
  assert.equal(await page.evaluate(() => JSON.stringify(window.korvadelo.model.doc.objects)), before);

  await page.evaluate((ids) => window.korvadelo.setSelection(ids), [box.id, column.id]);
  await chooseTool(page, "edit", "solids");
  await page.waitForSelector("#solids-kind");
  assert.equal(await page.textContent("#dialog-title"), "Operaciones sólidas");
  await page.selectOption("#solids-kind", "subtract");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Operación completada.");
  assert.equal(await lastLabel(page), "Operación sólida");
  const objects = await page.evaluate(() => window.korvadelo.model.doc.objects.filter((o) => !o.creator09));
  assert.deepEqual(
    objects.map((o) => [o.type, o.name]),
    [["mesh", "Sustracción"]],
  );
  await waitForFrame(page);
  const result = objects[0].id;
  assert.deepEqual(await idsUnder(page, [1.5, 1.5, 3]), [], "el rayo pasa por el agujero");
  assert.deepEqual(await idsUnder(page, [0.6, 0.6, 3]), [result], "fuera del agujero se ve la pieza");

  // Undo gives both operands back.
  await page.keyboard.press("Control+z");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "box"));
  assert.equal((await objectsOf(page, "cylinder")).length, 1);
  assert.deepEqual(errors, []);
});
