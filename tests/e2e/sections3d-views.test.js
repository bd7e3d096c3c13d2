// Ways of looking at the demo house: walking in first person with the keys, presentation mode,
// display styles and the sun study.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, expectToast, openEditor, waitForFrame } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const eye = (page) => page.evaluate(() => window.korvadelo.viewport.rig.firstPerson);

async function hideRoof(page) {
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=layers]");
  await page.evaluate(() => {
    const roof = window.korvadelo.model.doc.layers.find((l) => l.name === "Cubierta plana");
    document.querySelector(`#layer-list [data-layer-visible="${roof.id}"]`).click();
  });
  await page.click("#panel-close");
}

async function viewMenu(page, label) {
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: new RegExp("^" + label.replace(/[()]/g, "\\$&") + "$") }).click();
}

test("walk through the demo house in first person with the keys", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await hideRoof(page);
  await viewMenu(page, "Vista 3D");
  await page.click("#ribbon-tabs [data-tab=draw]");
  await page.click("#ribbon-tools [data-tool=look]");
  await page.waitForFunction(() => !document.getElementById("look-panel").hidden);

  // Tap the floor of the house where no furniture stands in the way.
  const floor = await page.evaluate(() => {
    const { model, viewport } = window.korvadelo;
    const slab = model.doc.objects.find((o) => o.type === "slab");
    const { min, max } = viewport.models.boxOf(slab.id);
    const rect = viewport.canvas.getBoundingClientRect();
    for (let i = 0; i < 40; i++) {
      const p = [
        min[0] + (max[0] - min[0]) * (0.3 + 0.01 * i),
        min[1] + (max[1] - min[1]) * (0.35 + 0.008 * i),
        max[2],
      ];
      const v = viewport.rig.camera.position
        .clone()
        .set(...p)
        .project(viewport.rig.camera);
      const at = {
        clientX: rect.left + ((v.x + 1) / 2) * rect.width,
        clientY: rect.top + ((1 - v.y) / 2) * rect.height,
      };
      if (viewport.pick(at) === slab.id) return { z: max[2], x: at.clientX, y: at.clientY };
    }
    return null;
  });
  assert.ok(floor, "a free spot of floor in view");
  await page.mouse.click(floor.x, floor.y);
  await page.waitForFunction(() => window.korvadelo.viewport.rig.firstPerson !== null);
  const start = await eye(page);
  assert.ok(Math.abs(start.position[2] - (floor.z + 1.6)) < 0.02, `eye 1.60 m over the floor (${start.position[2]})`);
  assert.equal(start.pitch, 0, "looking horizontally");

  // Hold W: the eye walks forward along its heading, at the same height.
  await page.keyboard.down("w");
  await page.waitForFunction(
    (p) => {
      const e = window.korvadelo.viewport.rig.firstPerson;
      return Math.hypot(e.position[0] - p[0], e.position[1] - p[1]) > 0.6;
    },
    start.position,
    SLOW,
  );
  await page.keyboard.up("w");
  const walked = await eye(page);
  const d = [walked.position[0] - start.position[0], walked.position[1] - start.position[1]];
  const along = (d[0] * Math.cos(start.yaw) + d[1] * Math.sin(start.yaw)) / Math.hypot(...d);
  assert.ok(along > 0.999, "straight ahead");
  assert.ok(Math.abs(walked.position[2] - start.position[2]) < 1e-9, "on level ground");
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "look", "W walks, it does not pick a tool");

  // Hold S: back again; the tool stays (S alone would be the scale tool elsewhere).
  await page.keyboard.down("s");
  await page.waitForFunction(
    (p) => {
      const e = window.korvadelo.viewport.rig.firstPerson;
      return Math.hypot(e.position[0] - p[0], e.position[1] - p[1]) > 0.3;
    },
    walked.position,
    SLOW,
  );
  await page.keyboard.up("s");
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "look");

  // The on-screen arrow steps 0.4 m to the right.
  const before = await eye(page);
  await page.click("#look-arrows [data-action=walk-right]");
  const right = await eye(page);
  const step = [right.position[0] - before.position[0], right.position[1] - before.position[1]];
  assert.ok(Math.abs(Math.hypot(...step) - 0.4) < 1e-9);
  assert.ok(Math.abs(step[0] * Math.sin(before.yaw) - step[1] * Math.cos(before.yaw) - 0.4) < 1e-9, "to the right");

  // Dragging turns the view: 100 px to the right turns 0.4 rad.
  const box = await page.locator("#view3d").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 50, box.y + box.height / 2);
  await page.mouse.move(box.x + box.width / 2 + 100, box.y + box.height / 2);
  await page.mouse.up();
  const turned = await eye(page);
  assert.ok(Math.abs(turned.yaw - (right.yaw - 0.4)) < 1e-9, "turned right");
  assert.deepEqual(turned.position, right.position, "a drag is not a tap that moves the eye");

  // A wrong eye height is refused when the eye is placed again.
  await page.fill("#look-height", "5 m");
  await page.click("#look-panel [data-action=look-place]");
  await page.mouse.click(floor.x, floor.y);
  await expectToast(page, "La altura del ojo debe estar entre 0.30 y 4 m.");

  await page.click("#look-panel [data-action=look-exit]");
  assert.equal(await eye(page), null);
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "orbit");
  await waitForFrame(page);
  await page.close();
});

test("presentation mode, display style and the sun study", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await viewMenu(page, "Foto (presentación)");
  const on = await page.evaluate(() => {
    const { viewport, state } = window.korvadelo;
    return {
      grid: viewport.grid.visible,
      axes: viewport.axes.visible,
      tool: state.tool,
      presentation: state.presentation,
    };
  });
  assert.deepEqual(on, { grid: false, axes: false, tool: "orbit", presentation: true });
  await viewMenu(page, "Foto (presentación)");
  assert.equal(await page.evaluate(() => window.korvadelo.viewport.grid.visible), true, "restored");

  // Style and light.
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=view]");
  await page.selectOption("#visual-style", "blueprint");
  await page.fill("#visual-azimuth", "90");
  await page.click("#side-panel [data-action=view-settings]");
  await expectToast(page, "Estilo y luz actualizados.");
  const styled = await page.evaluate(() => {
    const { viewport, model } = window.korvadelo;
    let copies = 0;
    viewport.batchRoot.traverse((n) => {
      if (n.material?.userData?.styleCopy) copies += 1;
    });
    return {
      background: "#" + viewport.scene.background.getHexString(),
      visual: model.doc.settings.visual09,
      label: model.undoStack.at(-1).label,
      sunX: viewport.sun.position.x - viewport.sun.target.position.x,
      copies,
    };
  });
  assert.equal(styled.background, "#102e50");
  assert.equal(styled.visual.style, "blueprint");
  assert.equal(styled.label, "Estilo y luz");
  assert.ok(styled.sunX > 0, "azimuth 90°: the sun is in the east (+X)");
  assert.ok(styled.copies > 0, "the model is drawn in the style's colours");
  await page.click("#undo-button");
  await page.waitForFunction(() => "#" + window.korvadelo.viewport.scene.background.getHexString() === "#e9eef5");

  // Sun study: a bad time, midnight (sun below the horizon) and noon in Quito.
  await page.click("#panel-tabs [data-panel=view]");
  await page.click("#side-panel [data-action=solar-study50]");
  assert.equal(await page.textContent("#dialog-title"), "Estudio de asoleamiento");
  await page.fill("#solar-timezone", "-5");
  await page.fill("#solar-date", "2025-09-23");
  await page.fill("#solar-time", "25:00");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await page.waitForFunction(() => document.getElementById("dialog-status").textContent === "Elige una hora válida.");
  await page.fill("#solar-time", "00:00");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Sol bajo el horizonte: sombras solares desactivadas.");
  const night = await page.evaluate(() => window.korvadelo.model.doc.settings);
  assert.equal(night.visual09.sun, false);
  assert.equal(night.visual09.shadows, false);
  assert.equal(night.visual09.elevation, 0);
  assert.deepEqual(night.solar50, {
    latitude: -0.1807,
    longitude: -78.4678,
    timezone: -5,
    date: "2025-09-23",
    time: "00:00",
  });
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.at(-1).label), "Estudio solar");

  await page.click("#side-panel [data-action=solar-study50]");
  await page.fill("#solar-time", "09:00");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await page.waitForFunction(() =>
    /^Sol: azimut \d+\.\d° · altura \d+\.\d°$/.test(document.getElementById("toast").textContent),
  );
  const morning = await page.evaluate(() => window.korvadelo.model.doc.settings.visual09);
  assert.equal(morning.sun, true);
  assert.ok(morning.elevation > 30 && morning.azimuth > 45 && morning.azimuth < 135, "morning sun high in the east");
  await page.close();
});
