// BIM envelope generators from the BIM tab: a curtain wall placed by touching the ground, then
// edited (module count) keeping its identity; a refused edit leaves it as it was.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, standardView, startEmpty } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const generators = (page) =>
  page.evaluate(() => window.korvadelo.model.doc.objects.filter((o) => o.params.generator23));
const panes = (group) => group.params.children.filter((c) => c.name === "Paño de vidrio");

test("muro cortina desde la pestaña BIM y edición de sus módulos", async () => {
  const page = await openEditor(app);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await startEmpty(page);
  await standardView(page, "Planta");
  await chooseTool(page, "build", "bim23");
  await page.waitForSelector("#bim23-kind");
  assert.equal(await page.textContent("#dialog-title"), "BIM · Envolventes, accesos y ambientes");
  assert.equal(await page.inputValue("#bim23-kind"), "curtain");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Toca una superficie para ubicar muro cortina. Esc cancela.");
  await clickAt(page, [0.5, 0.5, 0]);
  await expectToast(page, "Objeto colocado en la elevación de trabajo.");
  let [wall] = await generators(page);
  assert.equal(wall.name, "Muro cortina");
  assert.equal(wall.bim.category, "Muro cortina");
  assert.equal(panes(wall).length, 4);
  assertClose(wall.pos[0], 0.5, 0.3, "x");
  assertClose(wall.pos[2], 0, 1e-9, "z");
  const placed = { id: wall.id, pos: wall.pos };

  // Selected, the same button edits it: 64 modules over 6 m are refused in the dialog.
  await page.evaluate((id) => window.korvadelo.setSelection([id]), wall.id);
  await chooseTool(page, "build", "bim23");
  await page.waitForSelector("#bim23-count");
  assert.equal(await page.textContent("#dialog-title"), "Editar generador BIM");
  const before = await page.evaluate(() => JSON.stringify(window.korvadelo.model.doc.objects));
  await page.fill("#bim23-count", "64");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await page.waitForFunction(() => document.getElementById("dialog-status").textContent !== "");
  assert.equal(await page.textContent("#dialog-status"), "Los paños deben superar 15 cm.");
  assert.equal(await page.evaluate(() => JSON.stringify(window.korvadelo.model.doc.objects)), before);

  await page.fill("#bim23-count", "6");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Generador BIM actualizado.");
  assert.equal(await lastLabel(page), "Editar generador BIM");
  [wall] = await generators(page);
  assert.equal(wall.id, placed.id);
  assert.deepEqual(wall.pos, placed.pos);
  assert.equal(panes(wall).length, 6);
  assert.equal(wall.params.children.filter((c) => c.name === "Montante").length, 7);

  // A footing from "BIM · Estructura": the dialog fills the kind's sizes; placed on the ground.
  await page.evaluate(() => window.korvadelo.setSelection([]));
  await chooseTool(page, "build", "structure22");
  await page.waitForSelector("#structure-kind");
  await page.selectOption("#structure-kind", "Zapata");
  assert.equal(await page.inputValue("#structure-w"), "1.2 m");
  await page.selectOption("#structure-material", "steel");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Toca una superficie para ubicar zapata. Esc cancela.");
  await clickAt(page, [-2, -1.5, 0]);
  await expectToast(page, "Objeto colocado en la elevación de trabajo.");
  const footing = await page.evaluate(() => window.korvadelo.model.doc.objects.find((o) => o.name === "Zapata"));
  assert.deepEqual(footing.bim, { category: "Zapata", level: "Planta baja", code: "" });
  assert.equal(footing.material, "steel");
  assert.deepEqual(errors, []);
});
