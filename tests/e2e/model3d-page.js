// Helpers of the modeller's browser tests: world points to screen points, tools, views.
import fs from "node:fs";
import path from "node:path";
import { RESULTS } from "./harness.js";
import { waitForFrame } from "./shell-helpers.js";

/** The page position (CSS px) where a world point appears. */
export function toScreen(page, point) {
  return page.evaluate((p) => {
    const { viewport } = window.korvadelo;
    const v = viewport.rig.camera.position.clone().set(p[0], p[1], p[2]).project(viewport.rig.camera);
    const r = viewport.canvas.getBoundingClientRect();
    return { x: r.left + ((v.x + 1) / 2) * r.width, y: r.top + ((1 - v.y) / 2) * r.height };
  }, point);
}

/** Clicks where a world point appears. */
export async function clickAt(page, point) {
  const s = await toScreen(page, point);
  await page.mouse.move(s.x, s.y, { steps: 2 });
  await page.mouse.click(s.x, s.y);
}

/** A standard view from the views menu. */
export async function standardView(page, label) {
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: new RegExp("^" + label + "$") }).click();
  await waitForFrame(page);
}

/** Chooses a tool from a ribbon tab. */
export async function chooseTool(page, tab, tool) {
  await page.click(`#ribbon-tabs [data-tab=${tab}]`);
  await page.click(`#ribbon-tools [data-tool="${tool}"]`);
}

/** An empty project in the editor, ready to draw (welcome card dismissed). */
export async function startEmpty(page) {
  await page.click("#welcome [data-action=dismiss-welcome]");
}

export const objectsOf = (page, type) =>
  page.evaluate((t) => window.korvadelo.model.doc.objects.filter((o) => o.type === t), type);

export const lastLabel = (page) => page.evaluate(() => window.korvadelo.model.undoStack.at(-1)?.label ?? null);

/** A picture of the page under the build's test results. */
export function shot(page, name) {
  fs.mkdirSync(RESULTS, { recursive: true });
  return page.screenshot({ path: path.join(RESULTS, name + ".png") });
}
