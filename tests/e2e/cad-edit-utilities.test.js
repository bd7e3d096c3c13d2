import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { objects, openCad, screenOf, showEntities, statusText, typeOnCanvas, clickAt } from "./cad-tools-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });

test("doble clic sobre un texto abre el editor; Aplicar cambia altura y contenido en un paso", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "text", a: P(0, 0), text: "PLANTA", textHeightWorld: 1 }], { zoom: 40 });
  await typeOnCanvas(page, "V");
  const s = await screenOf(page, P(1, 0.4));
  await page.mouse.dblclick(s.x, s.y);
  const dialog = page.locator("#cad-text-dialog");
  await dialog.waitFor({ state: "visible" });
  assert.equal(await page.inputValue("#cad-text-content"), "PLANTA");
  await page.fill("#cad-text-content", "PLANTA BAJA");
  await page.fill("#cad-text-height", "0");
  await page.click("#cad-text-apply");
  assert.equal(
    await page.locator("#cad-text-error").textContent(),
    "Revisa altura, ancho, rotación, inclinación e interlineado.",
  );
  await page.fill("#cad-text-height", "0.5");
  await page.click("#cad-text-apply");
  await dialog.waitFor({ state: "detached" });
  assert.match(await statusText(page), /^Texto actualizado · .* · altura 0.5 m$/);
  const [t] = await objects(page);
  assert.equal(t.text, "PLANTA BAJA");
  assert.equal(t.textHeightWorld, 0.5);
  await page.keyboard.press("Control+z");
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects()[0].text === "PLANTA");
  await page.close();
});

test("matriz rectangular desde el diálogo: 2 × 3 de una línea; deshacer", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "line", a: P(0, 0), b: P(1, 0) }], { zoom: 40 });
  await typeOnCanvas(page, "V");
  await clickAt(page, P(0.5, 0));
  await typeOnCanvas(page, "ARRAY");
  await page.locator("#cad-array-dialog").waitFor({ state: "visible" });
  await page.fill("#cad-array-cols", "3");
  await page.fill("#cad-array-dx", "0");
  await page.click("#cad-array-ok");
  assert.equal(
    await page.locator("#cad-array-error").textContent(),
    "Indica separaciones válidas distintas de cero para las filas o columnas repetidas.",
  );
  await page.fill("#cad-array-dx", "2");
  await page.click("#cad-array-ok");
  assert.equal(await statusText(page), "Matriz creada · 5 objeto(s) nuevos");
  assert.equal((await objects(page)).length, 6);
  await page.locator("#cad-overlay").focus();
  await page.keyboard.press("Control+z");
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 1);
  await page.close();
});
