// Looking at and editing the model: standard views, framing, projections, saved scenes, picking in
// the view, the properties and layers panels.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor, waitForFrame } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const camera = (page) => page.evaluate(() => window.korvadelo.viewport.rig.getCamera());

async function viewMenu(page, label) {
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: new RegExp("^" + label + "$") }).click();
}

/** Clicks the view where the centre of an object's bounding box appears. */
async function clickObject(page, name) {
  const point = await page.evaluate((objectName) => {
    const { model, viewport } = window.korvadelo;
    const object = model.doc.objects.find((o) => o.name === objectName);
    const { min, max } = viewport.models.boxOf(object.id);
    const root = viewport.models.rootOf(object.id);
    const centre = root.position.clone().set((min[0] + max[0]) / 2, (min[1] + max[1]) / 2, max[2]);
    const ndc = centre.project(viewport.rig.camera);
    const rect = viewport.canvas.getBoundingClientRect();
    return { x: rect.left + ((ndc.x + 1) / 2) * rect.width, y: rect.top + ((1 - ndc.y) / 2) * rect.height };
  }, name);
  await page.mouse.click(point.x, point.y);
}

test("standard views, framing and projections", async () => {
  const page = await openEditor(app);
  // Only the scale figure is there: with its layer hidden nothing is visible.
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=layers]");
  await page.locator("#layer-list [data-layer-visible]").first().click();
  await viewMenu(page, "Encuadrar modelo");
  const empty = await camera(page);
  assert.deepEqual(empty.target, [0, 0, 0], "an empty view frames the origin");
  [9, -12, 10].forEach((v, i) => assertClose(empty.position[i], v, 1e-9, "camera at (9, −12, 10)"));

  await page.click("#welcome [data-action=demo]");
  await viewMenu(page, "Planta");
  const top = await camera(page);
  assert.equal(top.mode28, "parallel");
  assert.equal(top.ortho, true);
  const d = top.position.map((v, i) => v - top.target[i]);
  assert.ok(d[2] > 0 && Math.abs(d[0]) < 1e-6 && Math.abs(d[1]) < 1e-3 * d[2], "looking straight down");

  await viewMenu(page, "Vista 3D");
  const iso = await camera(page);
  assert.equal(iso.mode28, "perspective");
  const v = iso.position.map((x, i) => x - iso.target[i]);
  assertClose(v[0], -v[1], 1e-6, "along (1, −1, 1)");
  assertClose(v[0], v[2], 1e-6, "along (1, −1, 1)");

  await viewMenu(page, "Perspectiva a dos puntos");
  assert.equal((await camera(page)).mode28, "two");
  await waitForFrame(page);
  const upright = await page.evaluate(() => {
    const cam = window.korvadelo.viewport.rig.camera;
    const forward = cam.getWorldDirection(cam.position.clone());
    return forward.z;
  });
  assertClose(upright, 0, 1e-9, "two-point perspective looks horizontally");

  await page.click("#panel-tabs [data-panel=view]");
  await page.click("#side-panel [data-action=projection]");
  assert.equal((await camera(page)).ortho, true, "projection switches to parallel");
  await page.click("#side-panel [data-action=projection]");
  assert.equal((await camera(page)).ortho, false);
  await page.close();
});

test("a saved scene brings back its camera and its layers' visibility", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await viewMenu(page, "Fachada frontal");
  const saved = await camera(page);
  await viewMenu(page, "Guardar escena…");
  assert.equal(await page.inputValue("#view-name"), "Vista 1");
  await page.keyboard.press("Enter");
  await expectToast(page, "Escena guardada: Vista 1");

  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=layers]");
  await page.locator("#layer-list li", { hasText: "Cubierta plana" }).locator("[data-layer-visible]").click();
  const roofShown = () =>
    page.evaluate(() => {
      const { model, viewport } = window.korvadelo;
      const roof = model.doc.objects.find((o) => o.type === "roof");
      return viewport.models.rootOf(roof.id).visible;
    });
  assert.equal(await roofShown(), false);
  await viewMenu(page, "Vista 3D");

  await page.click("#panel-tabs [data-panel=view]");
  await page.locator("#view-list li", { hasText: "Vista 1" }).locator("[data-restore-view]").click();
  assert.equal(await roofShown(), true);
  const back = await camera(page);
  assert.equal(back.mode28, saved.mode28);
  for (let i = 0; i < 3; i++) assertClose(back.position[i], saved.position[i], 1e-6, "position");
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Restaurar escena");

  await page.locator("#view-list li", { hasText: "Vista 1" }).locator("[data-delete-view]").click();
  assert.equal(await page.evaluate(() => window.korvadelo.model.doc.views.length), 0);
  await page.close();
});

test("picking a wall in the view, editing its properties, deleting and undoing", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=layers]");
  await page.locator("#layer-list li", { hasText: "Cubierta plana" }).locator("[data-layer-visible]").click();
  await viewMenu(page, "Planta");
  await waitForFrame(page);
  await clickObject(page, "Terraza");
  const selectedName = () =>
    page.evaluate(() => window.korvadelo.state.selection.map((id) => window.korvadelo.model.get(id).name));
  assert.deepEqual(await selectedName(), ["Terraza"]);

  await page.click("#panel-tabs [data-panel=properties]");
  assert.equal(await page.inputValue("#prop-name"), "Terraza");
  await page.fill("#prop-w", "5,5");
  await page.fill("#prop-name", "Terraza ampliada");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.get(window.korvadelo.state.selection[0]).params.w === 5.5);
  assert.equal(await page.inputValue("#prop-name"), "Terraza ampliada");
  assert.equal(await page.inputValue("#prop-w"), "5.5 m");

  const before = await page.evaluate(() => JSON.stringify(window.korvadelo.model.doc));
  await page.fill("#prop-d", "cinco");
  await page.click("#side-panel [data-action=apply-properties]");
  await expectToast(page, "Medida inválida. Ejemplos: 2.5 m, 25 cm, 8 ft.");
  assert.equal(await page.evaluate(() => JSON.stringify(window.korvadelo.model.doc)), before, "nothing changed");

  await page.click("#side-panel [data-action=duplicate]");
  assert.deepEqual(await selectedName(), ["Terraza ampliada · copia"]);
  await page.keyboard.press("Delete");
  assert.equal(
    await page.evaluate(() => window.korvadelo.model.doc.objects.some((o) => o.name.endsWith("copia"))),
    false,
  );
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Borrar");
  assert.equal(
    await page.evaluate(() => window.korvadelo.model.doc.objects.some((o) => o.name.endsWith("copia"))),
    true,
  );
  await page.close();
});

test("dragging the gizmo moves the piece as one change «Transformar»", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await viewMenu(page, "Planta");
  await waitForFrame(page);
  await clickObject(page, "Terraza");
  await waitForFrame(page);
  const start = await page.evaluate(() => {
    const { model, viewport, state } = window.korvadelo;
    const root = viewport.models.rootOf(state.selection[0]);
    const ndc = root.position.clone().project(viewport.rig.camera);
    const rect = viewport.canvas.getBoundingClientRect();
    return {
      x: rect.left + ((ndc.x + 1) / 2) * rect.width,
      y: rect.top + ((1 - ndc.y) / 2) * rect.height,
      pos: model.get(state.selection[0]).pos,
    };
  });
  // The gizmo's centre handle moves the piece in the plane of the view.
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 40, start.y, { steps: 5 });
  await page.mouse.move(start.x + 80, start.y, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Transformar", null, {
    timeout: 60000,
  });
  const moved = await page.evaluate(() => window.korvadelo.model.get(window.korvadelo.state.selection[0]).pos);
  assert.ok(moved[0] > start.pos[0] + 0.5, `moved along X: ${start.pos} → ${moved}`);
  assertClose(moved[2], start.pos[2], 1e-6, "the top view moves in plan only");
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.length), 1, "one change");
  await page.close();
});

test("working plane, paint and scale figure settings from the panels", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=view]");
  await page.selectOption("#work-units", "cm");
  await page.fill("#work-elevation", "50");
  await page.fill("#work-grid", "5");
  await page.press("#work-grid", "Enter");
  await expectToast(page, "Plano de trabajo actualizado.");
  const settings = await page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    return { units: doc.units, elevation: doc.settings.elevation, grid: doc.settings.grid };
  });
  assert.deepEqual(settings, { units: "cm", elevation: 0.5, grid: 0.05 });
  assert.equal(await page.inputValue("#work-elevation"), "50 cm");
  await page.fill("#work-grid", "0");
  await page.click("#side-panel [data-action=work-settings]");
  await expectToast(page, "Paso de imán: usa un valor entre 0 y 100 000 m.");

  await page.uncheck("#view-creator-figure");
  const figureShown = () =>
    page.evaluate(() => {
      const { model, viewport } = window.korvadelo;
      return viewport.models.rootOf(model.doc.objects.find((o) => o.creator09).id).visible;
    });
  assert.equal(await figureShown(), false);
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.at(-1).label), "Plano de trabajo");

  await page.click("#panel-tabs [data-panel=layers]");
  await page.locator("#object-list [data-object-select]", { hasText: /^Terraza$/ }).click();
  await page.click("#panel-tabs [data-panel=materials]");
  await page.click("#side-panel [data-material=brick]");
  await page.click("#side-panel [data-action=paint-selection]");
  const terrace = () => page.evaluate(() => window.korvadelo.model.doc.objects.find((o) => o.name === "Terraza"));
  assert.equal((await terrace()).material, "brick");
  await page.fill("#custom-colour", "#336699");
  await page.click("#side-panel [data-action=custom-color]");
  assert.deepEqual([(await terrace()).material, (await terrace()).color], ["white", "#336699"]);
  await page.close();
});
