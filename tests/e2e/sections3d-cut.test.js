// The interactive cut plane on the demo house: placed with the pointer on a face, dragged down
// into the house, hatched caps on screen, then inverted, hidden, shown and removed; a broken stored
// cut opens as no cut.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, openEditor, waitForFrame } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const cutOf = (page) => page.evaluate(() => window.korvadelo.model.doc.settings.section06 ?? null);

/** Screen point of a world point. */
function screenOf(page, point) {
  return page.evaluate((p) => {
    const { viewport } = window.korvadelo;
    const v = viewport.rig.camera.position.clone().set(p[0], p[1], p[2]).project(viewport.rig.camera);
    const rect = viewport.canvas.getBoundingClientRect();
    return { x: rect.left + ((v.x + 1) / 2) * rect.width, y: rect.top + ((1 - v.y) / 2) * rect.height };
  }, point);
}

/** Luminance spread and the share of ink pixels in a square of the canvas around a screen point. */
function patchContrast(page, centre, half = 10) {
  return page.evaluate(
    ({ c, half }) => {
      const source = window.korvadelo.viewport.canvas;
      const rect = source.getBoundingClientRect();
      const sx = source.width / rect.width;
      const copy = document.createElement("canvas");
      copy.width = source.width;
      copy.height = source.height;
      const ctx = copy.getContext("2d");
      ctx.drawImage(source, 0, 0);
      const x = Math.round((c.x - rect.left) * sx) - half;
      const y = Math.round((c.y - rect.top) * sx) - half;
      const data = ctx.getImageData(x, y, 2 * half + 1, 2 * half + 1).data;
      const lums = [];
      for (let i = 0; i < data.length; i += 4)
        lums.push(0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2]);
      lums.sort((a, b) => a - b);
      const lo = lums[Math.floor(lums.length * 0.03)];
      const hi = lums[Math.floor(lums.length * 0.97)];
      return { spread: hi - lo, mean: lums.reduce((a, b) => a + b, 0) / lums.length };
    },
    { c: centre, half },
  );
}

async function drawn(page) {
  await page.evaluate(() => window.korvadelo.viewport.requestRender());
  await waitForFrame(page);
}

test("place, drag, see hatched caps, invert, hide and remove a cut on the demo house", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: /^Vista 3D$/ }).click();
  await page.click("#ribbon-tabs [data-tab=build]");
  await page.click("#ribbon-tools [data-tool=section05]");
  await page.waitForFunction(
    () => document.getElementById("section05-title")?.textContent === "Sección · 1. Toca una cara",
  );

  // The top of the flat roof: a face whose outward normal points up.
  const top = await page.evaluate(() => {
    const { model, viewport } = window.korvadelo;
    const roof = model.doc.objects.find((o) => o.layer === "cubierta");
    const { min, max } = viewport.models.boxOf(roof.id);
    return { point: [(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, max[2]] };
  });
  await drawn(page);
  const tap = await screenOf(page, top.point);
  await page.mouse.move(tap.x, tap.y);
  await page.mouse.click(tap.x, tap.y);
  await page.waitForFunction(
    () =>
      document.getElementById("section05-title")?.textContent ===
      "Sección · 2. Arrastra el plano o el tirador amarillo",
  );
  const placed = await cutOf(page);
  assert.ok(placed, "the cut is written to the document");
  assert.ok(placed.normal[2] > 0.99, "oriented by the roof's top face (a gentle drainage slope)");
  const revision = await page.evaluate(() => window.korvadelo.model.doc.collaboration70?.revision ?? null);
  const undoDepth = await page.evaluate(() => window.korvadelo.model.undoStack.length);

  // Drag the yellow handle down to 1.2 m: the plan cut at window height.
  const handle = await screenOf(page, placed.origin);
  const along = (1.2 - placed.origin[2]) / placed.normal[2];
  const below = await screenOf(
    page,
    placed.origin.map((c, i) => c + placed.normal[i] * along),
  );
  await page.mouse.move(handle.x, handle.y);
  await page.mouse.down();
  for (let i = 1; i <= 6; i++) {
    await page.mouse.move(handle.x + ((below.x - handle.x) * i) / 6, handle.y + ((below.y - handle.y) * i) / 6);
  }
  // Escape before letting go puts the cut back where the drag started.
  await page.keyboard.press("Escape");
  await page.mouse.up();
  assert.deepEqual((await cutOf(page)).origin, placed.origin, "Escape restores the cut from before the drag");

  await page.click("#ribbon-tools [data-tool=section05]");
  await page.waitForFunction(() => document.getElementById("section05-title")?.textContent.startsWith("Sección · 2."));
  await page.mouse.move(handle.x, handle.y);
  await page.mouse.down();
  for (let i = 1; i <= 6; i++) {
    await page.mouse.move(handle.x + ((below.x - handle.x) * i) / 6, handle.y + ((below.y - handle.y) * i) / 6);
  }
  await page.mouse.up();
  const dragged = await cutOf(page);
  assert.ok(
    Math.abs(dragged.origin[2] - 1.2) < 0.08,
    `the cut follows the pointer down to 1.2 m (${dragged.origin[2]})`,
  );
  assert.equal(
    await page.evaluate(() => window.korvadelo.model.doc.collaboration70?.revision ?? null),
    revision,
    "moving the cut is no revision",
  );
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.length), undoDepth, "and no undo entry");

  // The overlay: filled rings, every model material clipped.
  await page.waitForFunction(
    () => window.korvadelo.viewport.overlayRoot.getObjectByName("Relleno y contornos de sección"),
    null,
    SLOW,
  );
  const state = await page.evaluate(() => {
    const { viewport } = window.korvadelo;
    const overlay = viewport.overlayRoot.getObjectByName("Relleno y contornos de sección");
    const unclipped = [];
    viewport.batchRoot.traverse((n) => {
      if (n.isMesh && !(n.material.clippingPlanes?.length === 1)) unclipped.push(n.name);
    });
    // The biggest cap region of the first wall, to look at on screen.
    const fill = overlay.getObjectByName("relleno").children[0];
    const pos = fill.geometry.attributes.position;
    const idx = fill.geometry.index.array;
    let best = null;
    for (let i = 0; i < idx.length; i += 3) {
      const p = [0, 1, 2].map((k) => [pos.getX(idx[i + k]), pos.getY(idx[i + k]), pos.getZ(idx[i + k])]);
      const ab = [p[1][0] - p[0][0], p[1][1] - p[0][1]];
      const ac = [p[2][0] - p[0][0], p[2][1] - p[0][1]];
      const area = Math.abs(ab[0] * ac[1] - ab[1] * ac[0]) / 2;
      // Caps of wall pieces are rectangles in two triangles: the middle of the longest edge of
      // the biggest triangle is the middle of its rectangle.
      const edges = [
        [p[0], p[1]],
        [p[1], p[2]],
        [p[2], p[0]],
      ].sort(
        (e, f) => Math.hypot(f[0][0] - f[1][0], f[0][1] - f[1][1]) - Math.hypot(e[0][0] - e[1][0], e[0][1] - e[1][1]),
      );
      const [a, b] = edges[0];
      if (!best || area > best.area) best = { area, centre: [0, 1, 2].map((k) => (a[k] + b[k]) / 2) };
    }
    return {
      loops: overlay.userData.closedLoops,
      unclipped: unclipped.length,
      centre: best.centre,
      hatch: fill.userData.hatch,
    };
  });
  assert.ok(state.loops >= 8, `walls cut into rings (${state.loops})`);
  assert.equal(state.unclipped, 0, "every model material is clipped");
  assert.notEqual(state.hatch, "none");

  // On screen the cap is hatched: inside a cap the picture has both fill and line pixels.
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=view]");
  await page.click("#side-panel [data-view=top]");
  await page.click("#panel-close");
  await page.evaluate(() => {
    const { viewport } = window.korvadelo;
    viewport.rig.controls.target.z = 1.2;
  });
  await drawn(page);
  const zoomTo = state.centre;
  await page.evaluate((c) => {
    const { viewport } = window.korvadelo;
    const rig = viewport.rig;
    rig.setCamera({ ...rig.getCamera(), position: [c[0], c[1] - 0.0001, 20], target: [c[0], c[1], 1.2], span: 3 });
    viewport.requestRender();
  }, zoomTo);
  await drawn(page);
  const capPoint = await screenOf(page, zoomTo);
  const hatched = await patchContrast(page, capPoint, 18);
  await page.screenshot({ path: "/tmp/sections3d-cap.png" });
  assert.ok(hatched.spread > 25, `the cap shows hatch lines (spread ${hatched.spread})`);

  // With the fill off the cap is gone from the picture: the spot looks different.
  // "Rellenar el corte" off in the view panel: the cap is gone from the picture, the setting is
  // kept in the project without an undo entry.
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=view]");
  await page.uncheck("#view-section-fill");
  await page.waitForFunction(() => window.korvadelo.model.doc.settings.sectionFill === false);
  await drawn(page);
  const bare = await patchContrast(page, capPoint, 18);
  assert.ok(Math.abs(bare.mean - hatched.mean) > 5 || Math.abs(bare.spread - hatched.spread) > 10, "the fill is drawn");
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.length), undoDepth);
  await page.check("#view-section-fill");
  await page.click("#panel-close");

  // Invert, hide, show and remove with the panel's buttons.
  await page.click("#ribbon-tools [data-tool=section05]");
  const first = await cutOf(page);
  await page.click("#section05-panel >> text=Invertir lado");
  assert.deepEqual(
    (await cutOf(page)).normal,
    first.normal.map((v) => (v === 0 ? 0 : -v)),
  );
  await page.click("#section05-panel >> text=Invertir lado");
  assert.deepEqual(await cutOf(page), first, "twice gives back the cut");
  await page.click("#section05-panel >> text=Ocultar");
  assert.equal((await cutOf(page)).enabled, false);
  const hiddenState = await page.evaluate(() => {
    const { viewport } = window.korvadelo;
    let clipped = 0;
    viewport.batchRoot.traverse((n) => {
      if (n.isMesh && n.material.clippingPlanes?.length) clipped += 1;
    });
    return { clipped };
  });
  assert.equal(hiddenState.clipped, 0, "a hidden cut clips nothing");
  await page.waitForFunction(
    () => !window.korvadelo.viewport.overlayRoot.getObjectByName("Relleno y contornos de sección"),
  );
  await page.click("#section05-panel >> text=Mostrar");
  assert.equal((await cutOf(page)).enabled, true);

  // Exact offset: out of range is refused with its message; a valid one moves the plane.
  await page.fill("#section05-offset", "200000 m");
  await page.click("#section05-panel >> text=Mover exacto");
  await page.waitForFunction(
    () => document.getElementById("toast").textContent === "La distancia del corte está fuera de rango.",
  );
  const before = await cutOf(page);
  await page.fill("#section05-offset", "-0.3");
  await page.click("#section05-panel >> text=Mover exacto");
  const moved = await cutOf(page);
  moved.origin.forEach((c, i) => assert.ok(Math.abs(c - (before.origin[i] - 0.3 * before.normal[i])) < 1e-9));

  // The cut is in the local copy 250 ms after the last change and comes back after a reload.
  await page.waitForFunction(
    (z) => {
      const stored = JSON.parse(localStorage.getItem("korvadelo-pro-document") || "{}");
      return Math.abs((stored.settings?.section06?.origin?.[2] ?? NaN) - z) < 1e-9;
    },
    moved.origin[2],
    SLOW,
  );
  await page.reload({ waitUntil: "load" });
  await waitForFrame(page);
  assert.deepEqual(await cutOf(page), moved, "restored from the local copy");
  await page.waitForFunction(
    () => window.korvadelo.viewport.overlayRoot.getObjectByName("Relleno y contornos de sección"),
    null,
    SLOW,
  );
  assert.equal(
    await page.evaluate(() => document.getElementById("section05-panel").hidden),
    false,
    "the panel reports the cut",
  );
  await page.click("#ribbon-tabs [data-tab=build]");
  await page.click("#ribbon-tools [data-tool=section05]");
  await page.click("#section05-panel >> text=Quitar");
  assert.equal(await cutOf(page), null);
  await page.waitForFunction(
    () => !window.korvadelo.viewport.overlayRoot.getObjectByName("Relleno y contornos de sección"),
  );
  await page.close();
});

test("a stored cut with a zero normal opens as no cut", async () => {
  const page = await openEditor(app);
  const result = await page.evaluate(() => {
    const { documents, model } = window.korvadelo;
    const doc = JSON.parse(JSON.stringify(model.doc));
    doc.settings.section06 = { normal: [0, 0, 0], origin: [0, 0, 1], enabled: true };
    documents.openDocument(doc);
    let clipped = 0;
    window.korvadelo.viewport.batchRoot.traverse((n) => {
      if (n.isMesh && n.material.clippingPlanes?.length) clipped += 1;
    });
    return { clipped, panelHidden: document.getElementById("section05-panel").hidden };
  });
  assert.deepEqual(result, { clipped: 0, panelHidden: true });
  await page.close();
});
