// Helpers of the 3D editor's browser tests.
import assert from "node:assert/strict";

// Software WebGL on a shared machine is slow to compile shaders: waits are generous.
export const SLOW = { timeout: 180000 };

/** Empties the local storage of the launcher's origin (no page of it needs to run). */
export async function clearStorage(app, page) {
  const cdp = await app.context.newCDPSession(page);
  await cdp.send("Storage.clearDataForOrigin", { origin: app.origin, storageTypes: "local_storage" });
  await cdp.detach();
}

/**
 * Opens the 3D editor and waits until it has drawn a frame; `fresh` empties the origin's storage
 * first, so the editor starts as on a new machine.
 */
export async function openEditor(app, { fresh = true } = {}) {
  const page = await app.context.newPage();
  if (fresh) await clearStorage(app, page);
  await page.goto(app.origin + "/", { waitUntil: "load", ...SLOW });
  await waitForFrame(page);
  return page;
}

/** Waits until the editor is running and has drawn at least one more frame than now. */
export async function waitForFrame(page) {
  await page.waitForFunction(() => window.korvadelo?.viewport.frameCount() > 0, null, SLOW);
  const count = await page.evaluate(() => window.korvadelo.viewport.frameCount());
  await page.evaluate(() => window.korvadelo.viewport.requestRender());
  await page.waitForFunction((n) => window.korvadelo.viewport.frameCount() > n, count, SLOW);
}

/**
 * Waits for the toast to read exactly `text`. The toast may already have hidden again on a slow
 * machine (it shows for 4.5 s), so only its text is compared.
 */
export async function expectToast(page, text) {
  await page.waitForFunction((t) => document.getElementById("toast").textContent === t, text, SLOW);
}

export async function toastText(page) {
  return page.evaluate(() => {
    const el = document.getElementById("toast");
    return el.hidden ? null : el.textContent;
  });
}

/** Runs a project-menu entry the way a user does: open the menu, click the entry. */
export async function projectMenu(page, label) {
  await page.click("#project-button");
  await page.locator("#popup-menu button", { hasText: label }).first().click();
}

/** Renames the project through its dialog. */
export async function renameProject(page, name) {
  await projectMenu(page, "Renombrar proyecto");
  await page.fill("#rename-name", name);
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => document.getElementById("project-title").textContent === n, name);
  await waitForCopy(page);
}

/** Waits until the automatic copy of the last change has been written (it is written in idle time). */
export async function waitForCopy(page) {
  await page.waitForFunction(
    () => document.getElementById("copy-status").textContent !== "Copia local pendiente de confirmar",
    null,
    SLOW,
  );
}

/**
 * How much of the 3D canvas differs from the plain background: the fraction of sampled pixels
 * far from it and the number of distinct colours (quantised).
 */
export async function canvasCoverage(page) {
  return page.evaluate(() => {
    const source = document.querySelector("#view3d");
    const copy = document.createElement("canvas");
    copy.width = 320;
    copy.height = Math.round((320 * source.height) / source.width);
    const ctx = copy.getContext("2d");
    ctx.drawImage(source, 0, 0, copy.width, copy.height);
    const { data } = ctx.getImageData(0, 0, copy.width, copy.height);
    const colours = new Set();
    let far = 0;
    // The background is a light grey-blue: anything clearly darker or more saturated is drawing.
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      colours.add((r >> 4) * 256 + (g >> 4) * 16 + (b >> 4));
      if (r + g + b < 560 || Math.max(r, g, b) - Math.min(r, g, b) > 40) far += 1;
    }
    return { far: far / (data.length / 4), colours: colours.size };
  });
}

export function assertClose(actual, expected, eps, message) {
  assert.ok(Math.abs(actual - expected) <= eps, `${message}: ${actual} ≉ ${expected}`);
}
