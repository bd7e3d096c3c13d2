// Sheets from the demo house as a user makes them: a plan cut and a vertical section with
// "Plantas y cortes BIM", a plan sheet with "Lámina / plano" as SVG and as PNG. Each file is
// checked by xmllint, opened in the browser, and the PNG plan compared with a stored picture.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, openEditor, projectMenu } from "./shell-helpers.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const REFERENCE = path.resolve(here, "../fixtures/sheets/casa-miravel-planta.png");
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sheets-e2e-"));

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

/** Accepts the open dialog and saves the download it starts. */
async function acceptAndSave(page, name) {
  const [download] = await Promise.all([
    page.waitForEvent("download", SLOW),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  const file = path.join(dir, name);
  await download.saveAs(file);
  return { file, suggested: download.suggestedFilename() };
}

/** Opens an SVG file in a tab and returns the size of what it drew. */
async function openSvg(file) {
  const tab = await app.context.newPage();
  await tab.goto("file://" + file);
  const drawn = await tab.evaluate(() => {
    const svg = document.querySelector("svg");
    return {
      width: svg.getBoundingClientRect().width,
      shapes: svg.querySelectorAll("line, polygon, path, text").length,
    };
  });
  await tab.close();
  return drawn;
}

async function chooseTool(page, tab, tool) {
  await page.click(`#ribbon-tabs [data-tab=${tab}]`);
  await page.click(`#ribbon-tools [data-tool=${tool}]`);
  await page.waitForFunction(() => !document.getElementById("dialog-backdrop").hidden);
}

test("plan cut, vertical section and plan sheet of the demo house", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");

  // A plan cut at 1.2 m over the ground floor.
  await chooseTool(page, "build", "cut31");
  assert.equal(await page.textContent("#dialog-title"), "BIM · Planta o corte del modelo");
  await page.fill("#cut31-author", "Equipo & Cía");
  await page.fill("#cut31-revision", "A");
  const plan = await acceptAndSave(page, "planta.svg");
  assert.equal(plan.suggested, "Casa Miravel.svg");
  execFileSync("xmllint", ["--noout", plan.file]);
  const planText = fs.readFileSync(plan.file, "utf8");
  assert.match(planText, /PLANTA DE CORTE · Z = 1\.20 m · A3 · Ajustado, sin escala fija/);
  assert.match(planText, /Elaborado por: Equipo &amp; Cía/);
  assert.match(planText, /fill="url\(#hatch-brick\)"/, "walls hatched as masonry");
  // Open borders of thin pieces (door leaves drawn as single faces, plants) are reported, not filled.
  await page.waitForFunction(
    () =>
      /^Lámina (de corte creada\.|creada; \d+ contornos abiertos sin relleno\.)$/.test(
        document.getElementById("toast").textContent,
      ),
    null,
    SLOW,
  );
  const shown = await openSvg(plan.file);
  assert.ok(shown.width > 100 && shown.shapes > 100, "the sheet opens and draws");

  // A cut that misses the model is refused in the dialog and writes nothing.
  await chooseTool(page, "build", "cut31");
  await page.fill("#cut31-height", "40 m");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await page.waitForFunction(
    () =>
      document.getElementById("dialog-status").textContent ===
      "El plano no atraviesa geometría visible. Cambia la cota o posición del corte.",
  );
  // A vertical section across the house at x = 3 m.
  await page.selectOption("#cut31-axis", "x");
  await page.fill("#cut31-position", "3");
  const section = await acceptAndSave(page, "corte.svg");
  execFileSync("xmllint", ["--noout", section.file]);
  assert.match(fs.readFileSync(section.file, "utf8"), /CORTE X · X = 3\.00 m/);
  assert.ok((await openSvg(section.file)).shapes > 20);

  // The plan sheet, as SVG and as PNG.
  await chooseTool(page, "draw", "sheet18");
  assert.equal(await page.textContent("#dialog-title"), "Lámina de planta · con cotas");
  assert.equal(await page.inputValue("#sheet18-title"), "Casa Miravel");
  const planSvg = await acceptAndSave(page, "lamina.svg");
  execFileSync("xmllint", ["--noout", planSvg.file]);
  assert.match(fs.readFileSync(planSvg.file, "utf8"), /stroke="#174b85" stroke-width="0\.2"/);
  assert.ok((await openSvg(planSvg.file)).shapes > 100);

  // "Guardar como" offers the plan projection as SVG.
  await projectMenu(page, "Guardar como…");
  await page.selectOption("#export-format", "svg");
  const vector = await acceptAndSave(page, "vectorial.svg");
  execFileSync("xmllint", ["--noout", vector.file]);
  assert.match(
    fs.readFileSync(vector.file, "utf8"),
    /PLANTA · A3 · Ajustado a hoja, sin escala de impresión · KORVADELO/,
  );

  await chooseTool(page, "draw", "sheet18");
  await page.selectOption("#sheet18-format", "png");
  const png = await acceptAndSave(page, "lamina.png");
  assert.equal(png.suggested, "Casa Miravel.png");
  const bytes = fs.readFileSync(png.file);
  assert.equal(bytes.subarray(1, 4).toString(), "PNG");
  assert.equal(bytes.readUInt32BE(16), 2000, "2000 pixels wide");
  assert.equal(bytes.readUInt32BE(20), Math.round((2000 * 297) / 420), "A3 proportions");

  if (process.env.KORVADELO_UPDATE_REFERENCE === "1") {
    fs.mkdirSync(path.dirname(REFERENCE), { recursive: true });
    fs.copyFileSync(png.file, REFERENCE);
  }
  assert.ok(fs.existsSync(REFERENCE), "the stored reference picture of the demo plan");
  const compare = await app.context.newPage();
  await compare.goto("about:blank");
  const diff = await compare.evaluate(
    async ([a, b]) => {
      const load = (b64) =>
        new Promise((resolve, reject) => {
          const img = new Image();
          img.onload = () => resolve(img);
          img.onerror = reject;
          img.src = "data:image/png;base64," + b64;
        });
      const [x, y] = await Promise.all([load(a), load(b)]);
      const pixels = (img) => {
        const c = document.createElement("canvas");
        c.width = x.width;
        c.height = x.height;
        const ctx = c.getContext("2d");
        ctx.drawImage(img, 0, 0, x.width, x.height);
        return ctx.getImageData(0, 0, x.width, x.height).data;
      };
      const p = pixels(x);
      const q = pixels(y);
      let differing = 0;
      let ink = 0;
      for (let i = 0; i < p.length; i += 4) {
        const d = Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2]));
        if (d > 64) differing += 1;
        if (p[i] < 200) ink += 1;
      }
      return { differing: differing / (p.length / 4), ink: ink / (p.length / 4), size: [x.width, y.width] };
    },
    [bytes.toString("base64"), fs.readFileSync(REFERENCE).toString("base64")],
  );
  await compare.close();
  assert.equal(diff.size[0], diff.size[1]);
  assert.ok(diff.ink > 0.005, "the picture has a drawing on it");
  assert.ok(
    diff.differing < 0.005,
    `differs from the reference in ${(diff.differing * 100).toFixed(3)} % of the pixels`,
  );
  await page.close();
});
