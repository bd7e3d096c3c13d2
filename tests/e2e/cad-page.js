// Helpers for browser tests of the 2D editor page: open it on a clean drawing, put entities in
// through the public API, paint synchronously and sample the drawing canvas. Samples compare
// "ink" with the background colour read from the canvas itself, never with exact colours.

export const CAD_PATH = "/ulmacad/editor/";

/**
 * Waits until the editor has painted a frame at the size its stage has now: fonts loaded, both
 * canvases sized to the stage, and a frame painted since.
 */
export async function waitForPaintedFrame(page) {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.waitForFunction(() => {
    const diagnostics = window.UlmaCadDiagnostics;
    if (!diagnostics || diagnostics.stats.frames < 1) return false;
    const rect = document.getElementById("cad-stage").getBoundingClientRect();
    const size = (v) => Math.max(1, Math.round(Math.max(1, v) * window.devicePixelRatio));
    return ["cad-canvas", "cad-overlay"].every((id) => {
      const canvas = document.getElementById(id);
      return canvas.width === size(rect.width) && canvas.height === size(rect.height);
    });
  });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

/**
 * Opens the 2D page with its storage emptied (the origin is shared by every test) and the grid
 * switched off, so that samples see only the entities; returns once a frame is painted at the
 * stage's size. `initScript` runs before the page's own scripts.
 */
export async function openCad(app, { theme, initScript } = {}) {
  const page = await app.open(CAD_PATH, { initScript });
  await page.evaluate(async (t) => {
    localStorage.clear();
    localStorage.setItem("ulmacad-drafting", JSON.stringify({ gridOn: false }));
    if (t) localStorage.setItem("ulmacad-canvas-theme", t);
    await new Promise((resolve) => {
      const req = indexedDB.deleteDatabase("UlmaCADRecovery");
      req.onsuccess = req.onerror = req.onblocked = () => resolve();
    });
  }, theme);
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  await waitForPaintedFrame(page);
  return page;
}

/** Replaces the drawing, centres the view on `center` at `zoom` px/unit and paints now. */
export async function showEntities(page, entities, { center = { x: 0, y: 0 }, zoom = 40 } = {}) {
  await page.evaluate(
    ({ entities, center, zoom }) => {
      const api = window.UlmaCadCivilAPI;
      api.removeObjects(() => true);
      if (entities.length) api.addObjects(entities, "prueba");
      api.setView(center, zoom);
      window.UlmaCadDiagnostics.flush();
    },
    { entities, center, zoom },
  );
}

/**
 * For each drawing point, whether a (2·radius+1)² pixel square around its screen position holds
 * any pixel that differs clearly from the background.
 */
export function inkAt(page, points, radius = 2) {
  return page.evaluate(
    ({ points, radius }) => {
      const canvas = document.getElementById("cad-canvas");
      const ctx = canvas.getContext("2d");
      const dpr = canvas.width / canvas.getBoundingClientRect().width;
      const { center, pixelsPerUnit: z } = window.UlmaCadCivilAPI.getView();
      const w = canvas.width / dpr;
      const h = canvas.height / dpr;
      // the background is what the corners hold on an empty stretch of canvas
      const bg = ctx.getImageData(1, canvas.height - 2, 1, 1).data;
      return points.map((p) => {
        const sx = Math.round((w / 2 + (p.x - center.x) * z) * dpr);
        const sy = Math.round((h / 2 - (p.y - center.y) * z) * dpr);
        const r = Math.round(radius * dpr);
        const data = ctx.getImageData(sx - r, sy - r, 2 * r + 1, 2 * r + 1).data;
        for (let i = 0; i < data.length; i += 4) {
          const d = Math.abs(data[i] - bg[0]) + Math.abs(data[i + 1] - bg[1]) + Math.abs(data[i + 2] - bg[2]);
          if (d > 60) return true;
        }
        return false;
      });
    },
    { points, radius },
  );
}
