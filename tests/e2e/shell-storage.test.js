// Keeping the project safe: the automatic copy and its restore, a full storage, local revisions,
// the previous copy, .kor files and files that fail validation.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import {
  SLOW,
  assertClose,
  expectToast,
  openEditor,
  projectMenu,
  renameProject,
  waitForFrame,
} from "./shell-helpers.js";

let app;
let tmp;
before(async () => {
  app = await startApp();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-shell-"));
});
after(async () => {
  fs.rmSync(tmp, { recursive: true, force: true });
  await app?.close();
});

const snapshot = (page) =>
  page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    return { name: doc.name, objects: doc.objects, layers: doc.layers };
  });

test("a reload restores the session with its objects and camera and without the welcome card", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: "Fachada frontal" }).click();
  const before = await snapshot(page);
  const camera = await page.evaluate(() => window.korvadelo.viewport.rig.getCamera());

  await page.reload({ waitUntil: "load", ...SLOW });
  await expectToast(page, "Sesión recuperada del dispositivo.");
  await waitForFrame(page);
  assert.ok(!(await page.locator("#welcome").isVisible()));
  assert.deepEqual(await snapshot(page), before);
  const restored = await page.evaluate(() => window.korvadelo.viewport.rig.getCamera());
  assert.equal(restored.mode28, "parallel");
  assert.equal(restored.ortho, true);
  for (let i = 0; i < 3; i++) assertClose(restored.position[i], camera.position[i], 1e-6, "camera position");
  assertClose(restored.span, camera.span, 1e-6, "view height");
  await page.close();
});

test("with a full storage a change is kept and the status asks for an export", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.evaluate(() => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "korvadelo-pro-document") throw new DOMException("lleno", "QuotaExceededError");
      return original.call(this, key, value);
    };
  });
  await renameProject(page, "Proyecto grande");
  assert.equal(await page.textContent("#copy-status"), "Sin espacio para copia local · exporta tu proyecto");
  assert.equal(await page.evaluate(() => window.korvadelo.model.doc.name), "Proyecto grande");
  await page.close();
});

test("a sixth local revision removes the oldest; recovering the oldest keeps it while it opens", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  for (let i = 1; i <= 6; i++) {
    await renameProject(page, "Revisión " + i);
    await projectMenu(page, "Crear revisión local");
    await expectToast(page, "Revisión local creada. Conserva también un archivo exportado.");
  }
  await projectMenu(page, "Recuperar revisión local");
  const choices = await page.locator("#dialog-body label.choice").allTextContents();
  assert.equal(choices.length, 5);
  assert.deepEqual(
    choices.map((c) => c.trim().split(" · ")[0]),
    ["Revisión 6", "Revisión 5", "Revisión 4", "Revisión 3", "Revisión 2"],
  );
  // The project is empty, so recovering stores nothing and the oldest is simply opened.
  await page.locator("#dialog-body label.choice", { hasText: "Revisión 2" }).click();
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Revisión local recuperada.");
  assert.equal(await page.textContent("#project-title"), "Revisión 2");

  // With content, the current project is saved first and the entry being opened survives.
  await page.click("#project-button");
  await page.locator("#popup-menu button", { hasText: "Casa Miravel" }).click();
  await projectMenu(page, "Recuperar revisión local");
  await page.locator("#dialog-body label.choice", { hasText: "Revisión 2" }).click();
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Revisión local recuperada.");
  const names = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("korvadelo-pro-checkpoints-v1")).map((e) => e.name),
  );
  assert.deepEqual(names, ["Casa Miravel", "Revisión 6", "Revisión 5", "Revisión 4", "Revisión 2"]);
  await page.close();
});

test("recover with no previous copy says so; after an open it brings the replaced project back", async () => {
  const page = await openEditor(app);
  await projectMenu(page, "Recuperar copia anterior");
  await expectToast(page, "Todavía no hay una copia anterior.");
  await page.click("#welcome [data-action=demo]");
  await renameProject(page, "Mi casa");
  await projectMenu(page, "Nuevo proyecto");
  await page.fill("#new-name", "Oficina");
  await page.keyboard.press("Enter");
  await expectToast(page, "Proyecto nuevo listo.");
  assert.equal(await page.textContent("#project-title"), "Oficina");
  await projectMenu(page, "Recuperar copia anterior");
  await expectToast(page, "Copia anterior recuperada.");
  assert.equal(await page.textContent("#project-title"), "Mi casa");
  await page.close();
});

test("a project named «Planta: 1/2» is saved as «Planta_ 1_2.kor» and that file opens again to the same document", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await renameProject(page, "Planta: 1/2");
  const saved = await snapshot(page);
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    (async () => {
      await page.keyboard.press("Control+s");
      await page.selectOption("#export-format", "kor");
      await page.click("#dialog-buttons [data-action=dialog-submit]");
    })(),
  ]);
  assert.equal(download.suggestedFilename(), "Planta_ 1_2.kor");
  await expectToast(page, "Descarga preparada: Planta_ 1_2.kor");
  const file = path.join(tmp, download.suggestedFilename());
  await download.saveAs(file);

  await renameProject(page, "Otra cosa");
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), projectMenu(page, "Abrir archivo…")]);
  await chooser.setFiles(file);
  await expectToast(page, "Abierto: Planta_ 1_2.kor");
  assert.deepEqual(await snapshot(page), saved);
  await page.close();
});

test("a file that fails validation shows its message and leaves the open project unchanged", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  const before = await snapshot(page);
  const file = path.join(tmp, "malo.kor");
  fs.writeFileSync(file, JSON.stringify({ korvadelo: "2", objects: [], layers: [] }));
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), projectMenu(page, "Abrir archivo…")]);
  await chooser.setFiles(file);
  await expectToast(page, "No es un proyecto KORVADELO compatible.");
  assert.deepEqual(await snapshot(page), before);
  assert.equal(
    await page.evaluate(() => localStorage.getItem("korvadelo-pro-previous")),
    null,
    "a refused file does not touch the previous copy",
  );
  await page.close();
});

test("when the open project cannot be kept as previous copy, opening another asks for a .kor download first", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.evaluate(() => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "korvadelo-pro-previous") throw new DOMException("lleno", "QuotaExceededError");
      return original.call(this, key, value);
    };
  });
  await projectMenu(page, "Nuevo proyecto");
  await page.keyboard.press("Enter");
  assert.equal(await page.textContent("#dialog-title"), "Proteger el proyecto abierto");
  assert.equal(await page.textContent("#project-title"), "Casa Miravel", "nothing replaced yet");
  await page.click("#dialog-buttons [data-action=dialog-close]");
  assert.equal(await page.textContent("#project-title"), "Casa Miravel", "cancel keeps the project");

  await projectMenu(page, "Nuevo proyecto");
  await page.keyboard.press("Enter");
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  assert.equal(download.suggestedFilename(), "Casa Miravel.kor");
  await expectToast(page, "Proyecto nuevo listo.");
  assert.equal(await page.textContent("#project-title"), "Mi proyecto arquitectónico");
  await page.close();
});
