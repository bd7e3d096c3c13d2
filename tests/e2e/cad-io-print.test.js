// A sheet as a user makes and prints it: page settings A3 at 1:50 from "⚙ Página", then
// "Imprimir / PDF"; the PDF that Chromium prints is looked at as an image.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openCad } from "./cad-page.js";

let app;
let dir;
before(async () => {
  app = await startApp();
  dir = mkdtempSync(join(tmpdir(), "cad-print-"));
});
after(async () => {
  rmSync(dir, { recursive: true, force: true });
  await app?.close();
});

/** Reads a binary PPM (P6) image: {width, height, at(x, y) → [r, g, b]}. */
function readPpm(buffer) {
  const header = buffer.toString("latin1", 0, 64).split(/\s+/);
  const [magic, w, h, max] = header;
  assert.equal(magic, "P6");
  assert.equal(max, "255");
  const offset = buffer.indexOf("255", 2 + w.length + h.length) + 4;
  const width = Number(w);
  const height = Number(h);
  return {
    width,
    height,
    at: (x, y) => [...buffer.subarray(offset + (y * width + x) * 3, offset + (y * width + x) * 3 + 3)],
  };
}

/** Darkest channel value in a square of half-size r around paper point (mm) on a sheet image. */
function darkest(img, xMm, yMm, pw, ph, r = 3) {
  const cx = Math.round((xMm / pw) * img.width);
  const cy = Math.round(((ph - yMm) / ph) * img.height);
  let min = 255;
  for (let y = cy - r; y <= cy + r; y++) for (let x = cx - r; x <= cx + r; x++) min = Math.min(min, ...img.at(x, y));
  return min;
}

test("an A3 sheet at 1:50 prints on an A3 page with the model drawn to scale", async () => {
  const page = await openCad(app, {
    initScript: () => {
      window.print = () => {
        window.__printCalls = (window.__printCalls || 0) + 1;
      };
    },
  });
  await page.evaluate(() => {
    const P = (x, y) => ({ x, y });
    window.UlmaCadCivilAPI.addObjects(
      [{ type: "rect", a: P(0, 0), b: P(10, 10), lineweight: 1, color: "#000000" }],
      "prueba",
    );
  });
  await page.click('[data-tab="vista"]');
  assert.equal(await page.isHidden("#cad-page-setup"), true); // page settings belong to a sheet
  await page.click("#cad-layout-tab");
  await page.waitForSelector('#cad-layout-tabs [data-layout="Presentación 1"][aria-selected="true"]');
  await page.click("#cad-page-setup");
  await page.selectOption("#cad-page-format", "A4");
  await page.selectOption("#cad-page-orientation", "Vertical");
  assert.deepEqual(
    [await page.inputValue("#cad-page-width"), await page.inputValue("#cad-page-height")],
    ["210", "297"],
  );
  await page.fill("#cad-page-margin", "70");
  await page.click("#cad-page-apply");
  assert.equal(await page.textContent("#cad-page-status"), "Revisa las medidas y los márgenes de impresión.");
  await page.selectOption("#cad-page-format", "A3");
  await page.selectOption("#cad-page-orientation", "Horizontal");
  await page.fill("#cad-page-margin", "10");
  await page.selectOption("#cad-page-scale", "50");
  await page.click("#cad-page-apply");
  await page.waitForFunction(
    () => document.getElementById("cad-status").textContent === "Hoja Presentación 1 · 420 × 297 mm",
  );

  await page.click('[data-tab="archivo"]');
  await page.click("#cad-print");
  await page.waitForSelector("#cad-print-sheet[data-ready]", { state: "attached" });
  assert.equal(await page.evaluate(() => window.__printCalls), 1);
  const pdf = join(dir, "hoja.pdf");
  writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
  execFileSync("pdftoppm", ["-r", "100", "-f", "1", "-l", "1", pdf, join(dir, "hoja")]);
  const img = readPpm(readFileSync(join(dir, "hoja-1.ppm")));
  // A3 landscape at 100 dots per inch
  assert.ok(
    Math.abs(img.width - (420 / 25.4) * 100) <= 2 && Math.abs(img.height - (297 / 25.4) * 100) <= 2,
    `${img.width}×${img.height}`,
  );
  // the print is 95 % of the page height, centred: sheet point → page point
  const k = 0.95;
  const toPage = (x, y) => [210 + (x - 210) * k, 148.5 + (y - 148.5) * k];
  // standard area: margin 10, title band 35.64 → centre (210, 166.32); the 10 m square is 200 mm wide at 1:50
  const cy = 10 + 35.64 + (297 - 20 - 35.64) / 2;
  const edge = darkest(img, ...toPage(210 - 100, cy), 420, 297);
  const inside = darkest(img, ...toPage(210 - 50, cy), 420, 297);
  const outside = darkest(img, ...toPage(210 - 130, cy), 420, 297);
  assert.ok(edge < 140, `borde ${edge}`);
  assert.ok(inside > 230 && outside > 230, `interior ${inside}, exterior ${outside}`);
  // the frame of the title block at the lower right
  assert.ok(darkest(img, ...toPage(420 - 10, 30), 420, 297) < 160);
  await page.close();
});

test("MVIEW splits the sheet's viewport in two at the same scale and stores them with the sheet", async () => {
  const page = await openCad(app);
  await page.evaluate(() =>
    window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: 0, y: 0 }, b: { x: 20, y: 10 } }], "prueba"),
  );
  await page.click("#cad-command");
  await page.keyboard.type("MVIEW");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#cad-viewport-dialog");
  await page.fill("#cad-vp-scale", "100");
  await page.click("#cad-vp-split");
  await page.fill("#cad-vp-width", "3");
  await page.click("#cad-vp-apply");
  assert.equal(await page.textContent("#cad-vp-status"), "Comprueba escala, centros y tamaños de ventana.");
  await page.fill("#cad-vp-width", "150");
  await page.click("#cad-vp-apply");
  await page.waitForFunction(
    () => document.getElementById("cad-status").textContent === "Presentación Presentación 1 · 2 ventana(s) a escala",
  );
  // the sheet covers the stage while it is active, and leaves it when Modelo is chosen again
  const sheetCovers = (covers) => {
    const o = document.getElementById("cad-overlay");
    return (o.getContext("2d").getImageData(o.width >> 1, o.height >> 1, 1, 1).data[3] === 255) === covers;
  };
  await page.waitForFunction(sheetCovers, true);
  await page.click('#cad-layout-tabs [data-layout="Model"]');
  await page.waitForFunction(
    () => document.getElementById("cad-status").textContent === "Modelo · geometría a escala real",
  );
  await page.waitForFunction(sheetCovers, false);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("ulmacad-layout-state")));
  assert.equal(stored.activeLayout, "Model");
  const [sheet] = stored.layouts;
  assert.equal(sheet.viewportFit, "custom");
  assert.deepEqual(
    sheet.customViewports.map((v) => Math.round((v.viewHeight * 1000) / v.height)),
    [100, 100],
  );
  await page.close();
});
