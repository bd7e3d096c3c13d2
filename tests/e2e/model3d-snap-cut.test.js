// Snap points on the side the active cut plane hides are not offered: the top corner of a box is a
// "Punto final" for the move tool until a cut below the top hides it.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

/** The snap label shown with the pointer over a world point while a move runs. */
async function labelOver(page, point) {
  const s = await toScreen(page, point);
  await page.mouse.move(s.x + 3, s.y + 3, { steps: 3 });
  await page.mouse.move(s.x + 1, s.y + 1, { steps: 2 });
  await waitForFrame(page);
  return page.evaluate(() => {
    const label = document.querySelector(".draw-label");
    return label.hidden ? "" : label.textContent;
  });
}

test("un corte activo oculta las referencias del lado recortado", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "box");
  await clickAt(page, [0, 0, 0]); // a 3 × 3 × 3 box from the origin
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "box"));
  const corner = [3, 0, 3];

  await chooseTool(page, "edit", "move");
  await clickAt(page, [1.5, 1.5, 3]);
  assert.equal(await labelOver(page, corner), "Punto final", "sin corte la esquina es una referencia");
  await page.keyboard.press("Escape");

  // A cut on the top face, moved 1 m into the box: everything above z 2 is cut away.
  await chooseTool(page, "build", "section05");
  await clickAt(page, [1.5, 1.5, 3]);
  await page.waitForFunction(() => document.getElementById("section05-title")?.textContent.startsWith("Sección · 2."));
  await page.fill("#section05-offset", "-1");
  await page.click("#section05-panel [data-action=section05-offset]");
  await page.waitForFunction(() => Math.abs(window.korvadelo.model.doc.settings.section06?.origin?.[2] - 2) < 1e-9);

  await chooseTool(page, "edit", "move");
  await clickAt(page, [1.5, 0, 1]);
  await page.waitForFunction(() => window.korvadelo.state.selection.length === 1);
  assert.notEqual(await labelOver(page, corner), "Punto final", "la esquina recortada no se ofrece");
  assert.equal(await labelOver(page, [3, 0, 0]), "Punto final", "la esquina de abajo sí");
  await page.keyboard.press("Escape");
  await page.close();
});
