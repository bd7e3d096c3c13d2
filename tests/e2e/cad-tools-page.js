// Helpers for browser tests of the command line and drawing tools: pointer actions at drawing
// coordinates, keys typed on the canvas, and a read of the drawing through the public API.
export { CAD_PATH, openCad, showEntities } from "./cad-page.js";

/** Client (page) coordinates of a drawing point with the current view. */
export function screenOf(page, p) {
  return page.evaluate((p) => {
    const rect = document.getElementById("cad-overlay").getBoundingClientRect();
    const { center, pixelsPerUnit: z } = window.UlmaCadCivilAPI.getView();
    return {
      x: rect.left + rect.width / 2 + (p.x - center.x) * z,
      y: rect.top + rect.height / 2 - (p.y - center.y) * z,
    };
  }, p);
}

/** Waits until the page painted a frame, so coalesced pointer moves have been delivered. */
export const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

/** Moves the pointer to a drawing point and waits until the page has seen the move. */
export async function moveTo(page, p) {
  const s = await screenOf(page, p);
  await page.mouse.move(s.x, s.y);
  await nextFrame(page);
  return s;
}

export async function clickAt(page, p, options = {}) {
  const s = await moveTo(page, p);
  await page.mouse.click(s.x, s.y, options);
}

/** Types a command on the focused canvas and presses Enter (or Space). */
export async function typeOnCanvas(page, text, key = "Enter") {
  await page.locator("#cad-overlay").focus();
  await page.keyboard.type(text);
  if (key) await page.keyboard.press(key);
}

export const objects = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.UlmaCadCivilAPI.getObjects())));
/** The status line once the drawing's pending save is confirmed (saves wait for a pause). */
export async function statusText(page) {
  await page.waitForFunction(() => !window.UlmaCadDiagnostics.savePending());
  return page.locator("#cad-status").textContent();
}
export const activeTool = (page) => page.evaluate(() => window.UlmaCadCivilAPI.getActiveTool());

/** Records every text painted on a canvas (install before the page loads). */
export async function recordCanvasTexts(context) {
  await context.addInitScript(() => {
    window.__paintedTexts = new Set();
    const original = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
      if (window.__paintedTexts.size < 5000) window.__paintedTexts.add(String(text));
      return original.call(this, text, ...rest);
    };
  });
}

export const paintedTexts = (page) =>
  page.evaluate(() => {
    const texts = [...window.__paintedTexts];
    window.__paintedTexts.clear();
    return texts;
  });
