// The two pictures of "Guardar como": the demo house as a clean photograph and in the viewer's
// display style, read back as PNG files pixel by pixel.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, expectToast, openEditor, projectMenu, waitForFrame } from "./shell-helpers.js";
import { readPng } from "../unit/interchange/png-read.js";

let app;
let tmp;
let saved = 0;
before(async () => {
  app = await startApp();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-pictures-"));
});
after(async () => {
  fs.rmSync(tmp, { recursive: true, force: true });
  await app?.close();
});

async function saveAs(page, format, { onlySelected = false } = {}) {
  await projectMenu(page, "Guardar como…");
  await page.selectOption("#export-format", format);
  if (onlySelected) await page.check("#export-selected");
  const [download] = await Promise.all([
    page.waitForEvent("download", SLOW),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  const file = path.join(tmp, ++saved + "-" + format + ".png");
  await download.saveAs(file);
  await expectToast(page, "Descarga preparada: " + download.suggestedFilename());
  return { name: download.suggestedFilename(), ...readPng(fs.readFileSync(file)) };
}

/** The share of pixels that differ clearly between two pictures of the same size. */
function difference(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let differ = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    const d =
      Math.abs(a.rgba[i] - b.rgba[i]) +
      Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) +
      Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
    if (d > 24) differ += 1;
  }
  return differ / (a.rgba.length / 4);
}

function distinctColours(picture) {
  const set = new Set();
  const { rgba } = picture;
  for (let i = 0; i < rgba.length; i += 4) set.add((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
  return set.size;
}

/** What the borrowed scene must look like again once a picture is taken. */
const viewState = (page) =>
  page.evaluate(() => {
    const { viewport } = window.korvadelo;
    let styled = 0;
    viewport.batchRoot.traverse((n) => {
      if (n.material?.userData?.styleCopy) styled += 1;
    });
    return {
      background: "#" + viewport.scene.background.getHexString(),
      grid: viewport.grid.visible,
      axes: viewport.axes.visible,
      batches: viewport.batchRoot.visible,
      mask: viewport.rig.camera.layers.mask,
      hiddenRoots: viewport.modelRoot.children.filter((r) => !r.visible).length,
      styled,
      size: [viewport.canvas.width, viewport.canvas.height],
    };
  });

async function chooseStyle(page, style) {
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=view]");
  await page.selectOption("#visual-style", style);
  await page.click("#side-panel [data-action=view-settings]");
  await expectToast(page, "Estilo y luz actualizados.");
  await page.click("#panel-close");
  await waitForFrame(page);
}

/** Screen point of a world point. */
function screenOf(page, point) {
  return page.evaluate((p) => {
    const { viewport } = window.korvadelo;
    const v = viewport.rig.camera.position.clone().set(p[0], p[1], p[2]).project(viewport.rig.camera);
    const rect = viewport.canvas.getBoundingClientRect();
    return { x: rect.left + ((v.x + 1) / 2) * rect.width, y: rect.top + ((1 - v.y) / 2) * rect.height };
  }, point);
}

test("the clean photograph keeps the materials; the styled picture is what the viewer shows", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await waitForFrame(page);
  const materials = await saveAs(page, "png");
  assert.equal(materials.name, "Casa Miravel.png");

  await chooseStyle(page, "blueprint");
  const before = await viewState(page);
  assert.equal(before.background, "#102e50");
  assert.ok(before.styled > 0);
  const clean = await saveAs(page, "png");
  const styled = await saveAs(page, "png-style");
  for (const picture of [materials, clean, styled]) {
    assert.deepEqual([picture.width, picture.height], before.size, "the size of the 3D view");
    assert.ok(distinctColours(picture) > 200, "a drawn picture, not a filled rectangle");
  }
  // The photograph ignores the viewer's style; the styled picture paints the model in it.
  assert.ok(difference(materials, clean) < 0.001, "clean in any style: " + difference(materials, clean));
  assert.ok(difference(clean, styled) > 0.01, "the style shows: " + difference(clean, styled));
  // The view is exactly as it was: style, helpers, batches, camera layers, visible objects.
  assert.deepEqual(await viewState(page), before);
  assert.equal(await page.evaluate(() => window.korvadelo.exports.status()), "Exportación preparada: Casa Miravel.png");

  // In plain materials and presentation mode (no outlines, no dimensions) the viewer's picture
  // is the photograph.
  await chooseStyle(page, "material");
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=view]");
  await page.click("#presentation-toggle");
  await expectToast(page, "Modo foto: guías, aristas y cotas ocultas.");
  await page.click("#panel-close");
  await waitForFrame(page);
  const plainView = await saveAs(page, "png-style");
  assert.ok(difference(materials, plainView) < 0.001, "same picture: " + difference(materials, plainView));
  await page.close();
});

test("a picture of the selection leaves the rest out; the cut plane is in the picture", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: /^Vista 3D$/ }).click();
  await waitForFrame(page);
  const whole = await saveAs(page, "png");

  // Only the roof: the walls, slabs and furniture under it are missing from the picture.
  await page.evaluate(() => {
    const roof = window.korvadelo.model.doc.objects.find((o) => o.layer === "cubierta");
    window.korvadelo.setSelection([roof.id]);
  });
  const roofOnly = await saveAs(page, "png", { onlySelected: true });
  assert.ok(difference(whole, roofOnly) > 0.01, "selection differs: " + difference(whole, roofOnly));
  await page.evaluate(() => window.korvadelo.setSelection([]));

  // A cut placed on the top of the roof and moved down into the rooms opens the house.
  await page.click("#ribbon-tabs [data-tab=build]");
  await page.click("#ribbon-tools [data-tool=section05]");
  await page.waitForFunction(
    () => document.getElementById("section05-title")?.textContent === "Sección · 1. Toca una cara",
  );
  const top = await page.evaluate(() => {
    const { model, viewport } = window.korvadelo;
    const roof = model.doc.objects.find((o) => o.layer === "cubierta");
    const { min, max } = viewport.models.boxOf(roof.id);
    return [(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, max[2]];
  });
  await waitForFrame(page);
  const tap = await screenOf(page, top);
  await page.mouse.move(tap.x, tap.y);
  await page.mouse.click(tap.x, tap.y);
  await page.waitForFunction(() => document.getElementById("section05-title")?.textContent.startsWith("Sección · 2."));
  await page.fill("#section05-offset", "-1.8");
  await page.click("#section05-panel >> text=Mover exacto");
  await page.waitForFunction((z) => window.korvadelo.model.doc.settings.section06?.origin[2] < z - 1.7, top[2]);
  const placed = await page.evaluate(() => window.korvadelo.model.doc.settings.section06);
  await waitForFrame(page);
  const cut = await saveAs(page, "png");
  assert.ok(difference(whole, cut) > 0.01, "the cut differs: " + difference(whole, cut));
  assert.deepEqual(await page.evaluate(() => window.korvadelo.model.doc.settings.section06), placed, "the cut stays");
  await page.close();
});
