import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { clickAt, objects, openCad, showEntities, statusText, typeOnCanvas } from "./cad-tools-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });

test("panel de propiedades: cambiar color y capa de una línea, deshacer", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "line", a: P(-3, 0), b: P(3, 0), color: "#dce8f5", layer: "General" }], {
    zoom: 40,
  });
  await typeOnCanvas(page, "PR");
  await page.locator("#cad-properties").waitFor({ state: "visible" });
  assert.match(
    await page.locator("#cad-properties").textContent(),
    /Selecciona una entidad para editar sus propiedades\./,
  );
  await typeOnCanvas(page, "V");
  await clickAt(page, P(1, 0));
  await page.locator("#cad-prop-color").waitFor();
  assert.equal(await page.inputValue("#cad-prop-x2"), "3.000");
  await page.locator("#cad-prop-color").evaluate((input) => {
    input.value = "#ff3300";
    input.dispatchEvent(new Event("input", { bubbles: true }));
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await page.selectOption("#cad-prop-layer", "Muros");
  await page.click("#cad-prop-apply");
  assert.equal(await statusText(page), "Propiedades actualizadas");
  let [e] = await objects(page);
  assert.equal(e.color, "#ff3300");
  assert.equal(e.layer, "Muros");
  if (process.env.KORVADELO_SCREENSHOTS)
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "cad-edit-properties.png") });

  // a bad coordinate is refused inside the panel and changes nothing
  await page.fill("#cad-prop-x1", "abc");
  await page.click("#cad-prop-apply");
  assert.equal(
    await page.locator("#cad-prop-message").textContent(),
    "Revisa los valores: coordenadas y altura deben ser números válidos",
  );
  [e] = await objects(page);
  assert.equal(e.a.x, -3);

  await page.locator("#cad-overlay").focus();
  await page.keyboard.press("Control+z");
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects()[0].layer === "General");
  [e] = await objects(page);
  assert.equal(e.color, "#dce8f5");
  await page.close();
});
