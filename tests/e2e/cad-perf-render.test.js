// A change repaints only the part of the canvas it covers, and that part comes out as a full
// repaint would paint it.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openCad } from "./cad-page.js";
import { makeMixedDrawing } from "../../bench/cad/drawing.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app.close();
});

/** Keeps the drawing canvas's pixels in the page (runs in the page). */
function capture() {
  const canvas = document.getElementById("cad-canvas");
  window.__captured = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
}

/** Pixels that differ clearly between the captured canvas and the canvas now (runs in the page). */
function differingPixels() {
  const canvas = document.getElementById("cad-canvas");
  const now = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  const then = window.__captured;
  let n = 0;
  for (let k = 0; k < now.length; k += 4) {
    const d = Math.abs(now[k] - then[k]) + Math.abs(now[k + 1] - then[k + 1]) + Math.abs(now[k + 2] - then[k + 2]);
    if (d > 60) n++;
  }
  return n;
}

test("each change repaints only its part, and the canvas is the one a full repaint paints", async () => {
  const page = await openCad(app);
  const drawing = makeMixedDrawing(3000);
  await page.evaluate((list) => {
    window.UlmaCadCivilAPI.addObjects(list, "Dibujo");
    window.UlmaCadCivilAPI.setView({ x: 40, y: 40 }, 12);
    window.UlmaCadDiagnostics.flush();
  }, drawing);

  const changes = [
    [
      "a line drawn",
      () => window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: 30, y: 30 }, b: { x: 52, y: 47 } }]),
    ],
    [
      "the colour of a selected entity",
      () => {
        const api = window.UlmaCadCivilAPI;
        const i = api
          .getObjects()
          .findIndex((e) => e.type === "line" && Math.abs(e.a.x - 40) < 8 && Math.abs(e.a.y - 40) < 8);
        window.UlmaCadDiagnostics.select([i]);
        api.updateSelected({ color: "#ff3030", lineweight: 1 });
      },
    ],
    ["the selected entity deleted", "Delete"],
    ["undone", "Control+z"],
    ["undone again", "Control+z"],
  ];
  for (const [name, change] of changes) {
    const before = await page.evaluate(() => ({ ...window.UlmaCadDiagnostics.stats }));
    if (typeof change === "string") {
      await page.locator("#cad-overlay").focus();
      await page.keyboard.press(change);
    } else await page.evaluate(change);
    await page.waitForFunction((n) => window.UlmaCadDiagnostics.stats.dirtyFrames > n, before.dirtyFrames);
    const stats = await page.evaluate(() => window.UlmaCadDiagnostics.stats);
    assert.equal(stats.frames, before.frames, `${name}: no full frame`);
    assert.ok(stats.lastDirtyPainted < 600, `${name}: ${stats.lastDirtyPainted} entities repainted`);
    await page.evaluate(capture);
    await page.evaluate(() => window.UlmaCadDiagnostics.flush());
    assert.equal(await page.evaluate(differingPixels), 0, `${name}: pixels that differ from a full repaint`);
  }
  await page.close();
});
