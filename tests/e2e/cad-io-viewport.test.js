// A DXF whose paper sheets look at model space through viewports, one of them turned (twist): the
// user opens it with "Abrir", chooses each sheet's tab, and sees the model line run east in the
// straight viewport and turned a quarter in the twisted one.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openCad } from "./cad-page.js";

let app;
let dir;
before(async () => {
  app = await startApp();
  dir = mkdtempSync(join(tmpdir(), "cad-viewport-"));
});
after(async () => {
  rmSync(dir, { recursive: true, force: true });
  await app?.close();
});

const pairs = (...list) => list.map((v) => String(v)).join("\n");

/** A paper viewport 180 mm square at the middle of an A3 sheet, 18 drawing units high: 10 mm a unit. */
const viewport = (layout, twist) =>
  pairs(0, "VIEWPORT", 8, "0", 67, 1, 410, layout, 10, 210, 20, 148.5, 40, 180, 41, 180) +
  "\n" +
  pairs(12, 0, 22, 0, 45, 18, 51, twist, 68, 1, 69, 2);

// one model line from the view centre 8 units east
const DXF =
  [
    pairs(0, "SECTION", 2, "ENTITIES"),
    pairs(0, "LINE", 8, "0", 62, 1, 370, 50, 10, 0, 20, 0, 11, 8, 21, 0),
    viewport("Hoja recta", 0),
    viewport("Hoja girada", 90),
    pairs(0, "ENDSEC", 0, "EOF"),
  ].join("\n") + "\n";

/**
 * Whether the sheet on screen shows ink near paper points (mm from the sheet's lower-left corner).
 * The sheet is found as the white rectangle of the overlay; ink is any pixel clearly off white.
 */
function inkOnSheet(page, points) {
  return page.evaluate(
    ({ points, paper }) => {
      const canvas = document.getElementById("cad-overlay");
      const ctx = canvas.getContext("2d");
      const { width, height } = canvas;
      const data = ctx.getImageData(0, 0, width, height).data;
      const white = (x, y) => {
        const i = (y * width + x) * 4;
        return data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255 && data[i + 3] === 255;
      };
      // the sheet's edges along the middle row and column
      const midY = height >> 1;
      const midX = width >> 1;
      let left = 0;
      while (left < width && !white(left, midY)) left++;
      let right = width - 1;
      while (right > 0 && !white(right, midY)) right--;
      let top = 0;
      while (top < height && !white(midX, top)) top++;
      let bottom = height - 1;
      while (bottom > 0 && !white(midX, bottom)) bottom--;
      const r = Math.max(3, Math.round(canvas.width / canvas.getBoundingClientRect().width) * 3);
      return points.map(([x, y]) => {
        const sx = Math.round(left + (x / paper.w) * (right - left));
        const sy = Math.round(top + ((paper.h - y) / paper.h) * (bottom - top));
        for (let py = sy - r; py <= sy + r; py++) {
          for (let px = sx - r; px <= sx + r; px++) {
            const i = (py * width + px) * 4;
            if (255 * 3 - data[i] - data[i + 1] - data[i + 2] > 90) return true;
          }
        }
        return false;
      });
    },
    { points, paper: { w: 420, h: 297 } },
  );
}

test("a twisted paper viewport shows the model turned, a straight one as it is", async () => {
  const page = await openCad(app);
  const file = join(dir, "hojas.dxf");
  writeFileSync(file, DXF);
  const dialogs = [];
  page.on("dialog", (d) => {
    dialogs.push(d.message());
    d.accept();
  });
  await page.click('[data-tab="archivo"]');
  const chooser = page.waitForEvent("filechooser");
  await page.click("#cad-open");
  await (await chooser).setFiles(file);
  await page.waitForFunction(() =>
    /^hojas\.dxf · 1 entidades cargadas/.test(document.getElementById("cad-status").textContent),
  );
  assert.deepEqual(dialogs, []);
  await page.click("#cad-report-show");
  assert.match(
    await page.textContent("#cad-report-text"),
    /Parámetros VIEWPORT: Hoja recta #2 \(ancho 180, alto 180, vista 18, activo 1\) \| Hoja girada #2 \(ancho 180, alto 180, vista 18, activo 1\)/,
  );
  await page.keyboard.press("Escape");

  // paper points 50 mm from the viewport's centre (210, 148.5) in each direction
  const east = [260, 148.5];
  const north = [210, 198.5];
  const south = [210, 98.5];
  const west = [160, 148.5];
  const cases = [
    // the line runs east from the centre as drawn
    ["Hoja recta", { east: true, north: false, south: false, west: false }],
    // turned by the twist: the view turns by −90°, so east on the model is south on the paper
    ["Hoja girada", { east: false, north: false, south: true, west: false }],
  ];
  for (const [layout, expected] of cases) {
    await page.click(`#cad-layout-tabs [data-layout="${layout}"]`);
    await page.waitForSelector(`#cad-layout-tabs [data-layout="${layout}"][aria-selected="true"]`);
    await page.evaluate(() => window.UlmaCadDiagnostics.flush());
    const [e, n, s, w] = await inkOnSheet(page, [east, north, south, west]);
    assert.deepEqual({ east: e, north: n, south: s, west: w }, expected, layout);
  }
  await page.close();
});
