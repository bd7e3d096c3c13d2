// The 3D editor as a user meets it: start-up, welcome card, the example house, keys and menus.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, startApp, startLauncher } from "./harness.js";
import {
  canvasCoverage,
  expectToast,
  openEditor,
  projectMenu,
  renameProject,
  toastText,
  waitForFrame,
} from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("the editor starts with the welcome card, and the example house opens and is drawn", async () => {
  const page = await openEditor(app);
  assert.ok(await page.locator("#welcome").isVisible());
  assert.equal(await page.title(), "Proyecto sin título · KORVADELO");
  const empty = await canvasCoverage(page);

  await page.click("#welcome [data-action=demo]");
  await expectToast(page, "Casa Miravel: interpretación editable. Oculta Cubierta plana para explorar el interior.");
  await waitForFrame(page);
  assert.ok(!(await page.locator("#welcome").isVisible()));
  assert.equal(await page.textContent("#project-title"), "Casa Miravel");
  const drawn = await canvasCoverage(page);
  assert.ok(
    drawn.far > 0.05 && drawn.far > empty.far * 2,
    `the house covers the view: ${JSON.stringify({ empty, drawn })}`,
  );
  assert.ok(drawn.colours > 40, `the house is shaded: ${drawn.colours} colours`);
  assert.match(await page.textContent("#object-count"), /^\d+ objetos$/);
  assert.equal(await page.textContent("#copy-status"), "Copia local confirmada");
  await page.close();
});

test("the editor is put together once: its context is closed, its style sheet applies, its scale figure is logged", async () => {
  const page = await openEditor(app);
  const seen = await page.evaluate(() => {
    "use strict";
    const editor = window.korvadelo;
    let attached = null;
    try {
      editor.lateMember = () => {};
    } catch (err) {
      attached = err.constructor.name;
    }
    const { doc } = editor.model;
    const figure = doc.objects.find((o) => o.creator09);
    const event = doc.collaboration70.events.find((e) => e.changes.some((c) => c.id === figure?.id));
    return {
      frozen: Object.isFrozen(editor),
      attached,
      figureLogged: event ? { label: event.label, kind: event.changes[0].kind } : null,
      undo: editor.model.undoStack.length,
      topbar: getComputedStyle(document.getElementById("topbar")).display,
    };
  });
  assert.deepEqual(seen, {
    frozen: true,
    attached: "TypeError",
    figureLogged: { label: "Figura de escala", kind: "added" },
    undo: 0,
    topbar: "flex",
  });
  await page.close();
});

test("Ctrl+Z with nothing to undo does nothing; after a change it undoes with its label and Ctrl+Y redoes", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.evaluate(() => window.korvadelo.toast.hide());
  await page.keyboard.press("Control+z");
  // The key is handled in the page's keydown listener; once the next frame is painted, any toast
  // it asked for would be showing.
  await waitForFrame(page);
  assert.equal(await toastText(page), null);
  assert.equal(await page.textContent("#project-title"), "Proyecto sin título");

  await renameProject(page, "Casa de campo");
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Renombrar");
  assert.equal(await page.textContent("#project-title"), "Proyecto sin título");
  await page.keyboard.press("Control+y");
  await expectToast(page, "Rehacer: Renombrar");
  assert.equal(await page.textContent("#project-title"), "Casa de campo");
  assert.equal(await page.title(), "Casa de campo · KORVADELO");
  await page.close();
});

test("Escape closes an open dialog and clears the selection", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=layers]");
  await page.locator("#object-list [data-object-select]", { hasText: /^Fachada sur$/ }).click();
  assert.equal(await page.evaluate(() => window.korvadelo.state.selection.length), 1);
  await projectMenu(page, "Renombrar proyecto");
  assert.ok(await page.locator("#dialog").isVisible());
  await page.keyboard.press("Escape");
  assert.ok(!(await page.locator("#dialog").isVisible()));
  assert.deepEqual(await page.evaluate(() => window.korvadelo.state.selection), []);
  assert.equal(await page.textContent("#status-text"), "Acción cancelada · selección liberada");
  await page.close();
});

test("letters typed into a field stay text and do not pick tools", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.keyboard.press("o");
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "orbit", "outside a field O picks Orbitar");
  await projectMenu(page, "Renombrar proyecto");
  await page.fill("#rename-name", "");
  await page.keyboard.type("Rvo h");
  assert.equal(await page.inputValue("#rename-name"), "Rvo h");
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "orbit");
  await page.keyboard.press("Escape");
  await page.close();
});

test("F8 toggles ortho and W walks the camera in the orbit tool", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.keyboard.press("F8");
  await expectToast(page, "Orto activado · un eje a la vez");
  assert.equal(await page.evaluate(() => localStorage.getItem("korvadelo-ortho40")), '{"enabled":true,"axis":"auto"}');
  await page.keyboard.press("F8");
  await expectToast(page, "Orto desactivado");

  await page.keyboard.press("o");
  const before = await page.evaluate(() => window.korvadelo.viewport.rig.getCamera());
  await page.keyboard.down("w");
  await page.waitForFunction(
    (z) => {
      const cam = window.korvadelo.viewport.rig.getCamera();
      return cam.target[1] > z + 0.05;
    },
    before.target[1],
    { timeout: 60000 },
  );
  await page.keyboard.up("w");
  const after = await page.evaluate(() => window.korvadelo.viewport.rig.getCamera());
  assert.ok(Math.abs(after.target[2] - before.target[2]) < 1e-9, "walking stays horizontal");
  assert.ok(after.position[1] > before.position[1], "the camera moves with its target");
  await page.close();
});

test("the project command keeps its menu open; other commands and clicks elsewhere close it", async () => {
  const page = await openEditor(app);
  const menu = page.locator("#popup-menu");
  await page.click("#project-button");
  assert.ok(await menu.isVisible());
  const labels = await page.locator("#popup-menu button .menu-label").allTextContents();
  assert.deepEqual(labels.slice(0, 4), [
    "Nuevo proyecto",
    "Crear revisión local",
    "Recuperar revisión local",
    "Abrir archivo…",
  ]);
  await page.click("#project-button");
  assert.ok(await menu.isVisible(), "project keeps the menu open");
  await page.click("#view-menu-button");
  assert.ok(await menu.isVisible(), "the views menu replaces it");
  await page.locator("#popup-menu button", { hasText: "Encuadrar modelo" }).click();
  assert.ok(!(await menu.isVisible()), "another command closes it");
  await page.click("#project-button");
  await page.click("#statusbar");
  assert.ok(!(await menu.isVisible()), "a click elsewhere closes it");
  await page.click("#project-button");
  await page.locator("#popup-menu button", { hasText: "Casa Miravel" }).click();
  assert.ok(!(await menu.isVisible()));
  await page.close();
});

test("without WebGL 2 the page says what is needed instead of the 3D view", async () => {
  const server = await startLauncher();
  const browser = await launchBrowser(["--disable-webgl", "--disable-3d-apis"]);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (err) => errors.push(err.message));
    await page.goto(server.origin + "/", { waitUntil: "load" });
    await page.waitForSelector(".start-failure h2");
    assert.equal(await page.textContent(".start-failure h2"), "El visor 3D no pudo iniciar");
    assert.match(await page.textContent(".start-failure p"), /^Necesitas WebGL 2\. /);
    assert.equal(await page.locator("#view3d").count(), 0);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.stop();
  }
});

test("the ribbon collapses and expands, and the Planos tab shows the plan from above", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.click("#ribbon-toggle");
  assert.equal(await page.textContent("#ribbon-toggle"), "Mostrar herramientas ▾");
  assert.ok(!(await page.locator("#ribbon-tools").isVisible()));
  await page.click("#ribbon-tabs [data-tab=cad]");
  assert.ok(await page.locator("#ribbon-tools").isVisible(), "choosing a tab expands the ribbon");
  assert.equal(await page.textContent("#ribbon-toggle"), "Recoger herramientas ▴");
  const cam = await page.evaluate(() => window.korvadelo.viewport.rig.getCamera());
  assert.equal(cam.mode28, "parallel");
  assert.ok(cam.position[2] - cam.target[2] > 0 && Math.abs(cam.position[0] - cam.target[0]) < 1e-6);
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "select");
  await page.close();
});
