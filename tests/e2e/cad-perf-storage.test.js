// Nothing lost across a reload of the 2D page: a change reloaded before any pause of the save
// comes back, the recovery point holds it too, and a drawing far beyond local storage survives.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openCad, waitForPaintedFrame } from "./cad-page.js";
import { clickAt, objects, typeOnCanvas } from "./cad-tools-page.js";
import { makeMixedDrawing } from "../../bench/cad/drawing.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app.close();
});

/** Reloads and waits until start-up has restored the stored drawing and painted it. */
async function reload(page) {
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  await waitForPaintedFrame(page);
  // start-up may still be reading the drawing store: a change is refused until it has decided
  await page.waitForFunction(() => !window.UlmaCadDiagnostics.loading());
}

/** The newest automatic recovery point as {count, last, savedAt}, or null (runs in the page). */
function readRecoveryPoint() {
  return new Promise((resolve) => {
    const req = indexedDB.open("UlmaCADRecovery", 1);
    req.onupgradeneeded = () => req.result.createObjectStore("snapshots");
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction("snapshots", "readonly");
      const get = tx.objectStore("snapshots").get("autosave-latest");
      tx.oncomplete = () => {
        db.close();
        const value = typeof get.result === "string" ? JSON.parse(get.result) : get.result;
        resolve(value ? { count: value.shapes.length, last: value.shapes.at(-1), savedAt: value.savedAt } : null);
      };
    };
    req.onerror = () => resolve(null);
  });
}

test("a line drawn and reloaded at once, before any pause, comes back", async () => {
  const page = await openCad(app);
  await page.evaluate(() => window.UlmaCadCivilAPI.setView({ x: 0, y: 0 }, 40));
  await typeOnCanvas(page, "L");
  await clickAt(page, { x: 0, y: 0 });
  await clickAt(page, { x: 3, y: 2 });
  await page.keyboard.press("Escape");
  const drawn = await objects(page);
  assert.equal(drawn.length, 1);
  assert.equal(
    await page.evaluate(() => localStorage.getItem("ulmacad-drawing")),
    null,
    "the save waits for a pause in editing",
  );
  await reload(page);
  assert.deepEqual(await objects(page), drawn);
  await page.close();
});

test("hiding the page writes the drawing at once and asks for a recovery point without waiting for the pause", async () => {
  const page = await openCad(app);
  const line = { type: "line", a: { x: 1, y: 1 }, b: { x: 4, y: 2 } };
  const at = await page.evaluate((line) => {
    const t0 = Date.now();
    window.UlmaCadCivilAPI.addObjects([line], "Línea");
    // the browser hides the page (another tab, a minimised window)
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
    return { t0, stored: localStorage.getItem("ulmacad-drawing") };
  }, line);
  assert.deepEqual(JSON.parse(at.stored), [line], "written while the page was being hidden");
  await page.waitForFunction(readRecoveryPoint);
  const point = await page.evaluate(readRecoveryPoint);
  assert.deepEqual([point.count, point.last], [1, line]);
  // the point of the pause would carry a time at least 6.5 s after the change
  assert.ok(point.savedAt - at.t0 < 6500, `punto escrito ${point.savedAt - at.t0} ms después del cambio`);
  await page.close();
});

test(
  "a drawing of 100,000 entities built in one change survives a reload, and so does a change made just before",
  { timeout: 600_000 },
  async () => {
    const page = await openCad(app);
    page.on("dialog", (d) => d.dismiss());
    const drawing = makeMixedDrawing(100_000);
    await page.evaluate((list) => window.UlmaCadCivilAPI.addObjects(list, "Dibujo grande"), drawing);
    // confirmed once the drawing store has it (far beyond what local storage holds)
    await page.waitForFunction(() => !window.UlmaCadDiagnostics.savePending(), null, { timeout: 300_000 });
    assert.equal(await page.locator("#cad-status").textContent(), "Dibujo grande");
    assert.match(await page.evaluate(() => localStorage.getItem("ulmacad-drawing-seq")), /@indexeddb$/);
    await reload(page);
    assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length), 100_000);

    // one more entity, and the page reloaded before the pause of the save
    await page.evaluate(() =>
      window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: -5, y: -5 }, b: { x: -6, y: -7 } }], "Una más"),
    );
    await reload(page);
    const restored = await page.evaluate(() => {
      const list = window.UlmaCadCivilAPI.getObjects();
      return { count: list.length, first: list[0], last: list.at(-1) };
    });
    assert.equal(restored.count, 100_001);
    assert.deepEqual(restored.first, drawing[0]);
    assert.deepEqual(restored.last, { type: "line", a: { x: -5, y: -5 }, b: { x: -6, y: -7 } });
    await page.close();
  },
);
