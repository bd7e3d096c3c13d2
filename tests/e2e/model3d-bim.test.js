// The user side of walls and levels: an opening by touching a wall (with live validation), the
// openings and layers in the properties panel, "Capas y espesores", levels and the wall link, the
// door and window schedule with its CSV.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, standardView, startEmpty } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("abertura tocando un muro, panel de propiedades, capas, niveles, vínculo y cuadro de aberturas", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await standardView(page, "Planta");
  await chooseTool(page, "build", "wall");
  await clickAt(page, [-2, 0, 0]);
  await clickAt(page, [2, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "wall"));

  // The opening tool: anything but a wall is refused; on the wall the dialog opens there.
  await chooseTool(page, "build", "opening");
  await clickAt(page, [0, 1.5, 0]);
  await expectToast(page, "Toca un muro creado con la herramienta Muro.");
  await clickAt(page, [1, 0, 0]);
  await page.waitForSelector("#opening-width");
  assert.equal(await page.textContent("#dialog-title"), "Añadir abertura");
  assert.equal(await page.inputValue("#opening-offset"), "2.55 m", "centrada en el punto tocado");
  await page.fill("#opening-width", "5");
  assert.equal(await page.textContent("#dialog-status"), "La abertura debe caber dentro del muro.");
  await page.fill("#opening-width", "1");
  assert.equal(await page.textContent("#dialog-status"), "");
  await page.selectOption("#opening-kind", "window");
  assert.equal(await page.inputValue("#opening-sill"), "0.9 m");
  await page.keyboard.press("Enter");
  await expectToast(page, "Abertura creada en el muro.");
  assert.equal(await lastLabel(page), "Crear abertura");
  let [wall] = await objectsOf(page, "wall");
  assert.equal(wall.params.openings.length, 1);
  assert.equal(wall.params.openings[0].kind, "window");

  // Properties: the opening's fields, the layered thickness read only with its layers listed.
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=properties]");
  const id = wall.params.openings[0].id;
  assert.equal(await page.getAttribute("#prop-thickness", "readonly"), "");
  assert.equal(await page.locator(".layer-quantities li").count(), 3);
  await page.fill(`[id="prop-o:${id}:width"]`, "1.2");
  await page.click("#side-panel [data-action=apply-properties]");
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Editar propiedades");
  [wall] = await objectsOf(page, "wall");
  assert.equal(wall.params.openings[0].width, 1.2);

  // "Capas y espesores": the core becomes 20 cm; the wall's thickness follows.
  await page.click("#side-panel [data-action=assembly]");
  await page.waitForSelector("#layer-thickness-1");
  await page.fill("#layer-thickness-1", "20 cm");
  await page.dispatchEvent("#layer-thickness-1", "input");
  assert.match(await page.textContent("#assembly-total"), /^Espesor total: 0.23 m$/);
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Capas y espesores aplicados. El corte muestra cada material.");
  [wall] = await objectsOf(page, "wall");
  assertClose(wall.params.thickness, 0.23, 1e-9, "espesor");

  // Levels, then the wall linked from "Planta baja" to "Planta alta": raising the upper level raises its top.
  await chooseTool(page, "build", "levels23");
  await page.waitForSelector("#levels-text");
  await page.fill("#levels-text", "Planta baja;0\nPlanta alta;3");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "0 muros vinculados actualizados; 0 piezas desplazadas.");
  await page.click("#side-panel [data-action=wall-link31]");
  await page.waitForSelector("#link-top");
  await page.selectOption("#link-top", "Planta alta");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Muro vinculado a los niveles.");
  await chooseTool(page, "build", "levels23");
  await page.waitForSelector("#levels-text");
  await page.fill("#levels-text", "Planta baja;0\nPlanta alta;3,5");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "1 muros vinculados actualizados; 0 piezas desplazadas.");
  [wall] = await objectsOf(page, "wall");
  assertClose(wall.params.h, 2.8 + 0.5, 1e-9, "la coronación sube 0.5 m");

  // The schedule and its CSV.
  await chooseTool(page, "build", "schedule31");
  await page.waitForSelector(".schedule-table");
  assert.equal(await page.locator(".schedule-table tr").count(), 2);
  const download = page.waitForEvent("download");
  await page.click("#dialog-buttons [data-action=schedule-csv31]");
  const file = await download;
  assert.equal(file.suggestedFilename(), "Proyecto sin título.aberturas.csv");
  await page.keyboard.press("Escape");

  // Undo back to the bare wall.
  for (const label of [
    "Definir niveles",
    "Vincular muro a niveles",
    "Definir niveles",
    "Editar composición",
    "Editar propiedades",
    "Crear abertura",
  ]) {
    await page.keyboard.press("Control+z");
    await expectToast(page, "Deshacer: " + label);
  }
  [wall] = await objectsOf(page, "wall");
  assert.equal(wall.params.openings.length, 0);
  await page.close();
});
