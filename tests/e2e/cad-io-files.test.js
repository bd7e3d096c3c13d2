// Opening and saving drawings as a user does: "Abrir" with a DXF written by another program, the
// import report, "Guardar como DXF" to a download and opening that file again; bad files and the
// DWG choice leave the drawing as it was.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { inkAt, openCad, waitForPaintedFrame } from "./cad-page.js";

const CORPUS = fileURLToPath(new URL("../fixtures/dxf/corpus-R2010.dxf", import.meta.url));
let app;
let dir;
before(async () => {
  app = await startApp();
  dir = mkdtempSync(join(tmpdir(), "cad-io-"));
});
after(async () => {
  rmSync(dir, { recursive: true, force: true });
  await app?.close();
});

// The save picker of the browser cannot be driven headless; without it saving is a download.
const noPicker = () => {
  delete window.showSaveFilePicker;
};

/** Answers every confirm/alert of the page, keeping their texts. */
function answerDialogs(page, accept = true) {
  const seen = [];
  page.on("dialog", async (d) => {
    seen.push({ type: d.type(), message: d.message() });
    if (accept) await d.accept();
    else await d.dismiss();
  });
  return seen;
}

async function openThroughButton(page, file) {
  await page.click('[data-tab="archivo"]');
  const chooser = page.waitForEvent("filechooser");
  await page.click("#cad-open");
  await (await chooser).setFiles(file);
}

const entityCount = (page) => page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length);

test("Abrir a DXF: the warnings are confirmed, the report lists the file and the drawing shows", async () => {
  const page = await openCad(app, { initScript: noPicker });
  const dialogs = answerDialogs(page);
  await openThroughButton(page, CORPUS);
  await page.waitForFunction(() => /entidades cargadas/.test(document.getElementById("cad-status").textContent));
  assert.match(
    dialogs[0].message,
    /^El archivo contiene elementos que pueden perderse o simplificarse:\n1 polilíneas 3D/,
  );
  const status = await page.textContent("#cad-status");
  assert.match(status, /^corpus-R2010\.dxf · 68 entidades cargadas · \d+ avisos de compatibilidad$/);
  assert.equal(await entityCount(page), 68);

  await page.click("#cad-report-show");
  const report = await page.textContent("#cad-report-text");
  assert.match(
    report,
    /^UlmaCAD · Informe de importación\nArchivo: corpus-R2010\.dxf\nEntidades editables: 68\nModelo: 66 entidades/,
  );
  assert.match(report, /Presentaciones: Layout1 \(2 entidades\)/);
  await page.keyboard.press("Escape");

  // the wall line from (0, 0) to (10, 0) is painted after the import's zoom to extents
  await waitForPaintedFrame(page);
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  const [wall, empty] = await inkAt(page, [
    { x: 5, y: 0 },
    { x: 5, y: -1.2 },
  ]);
  assert.equal(wall, true);
  assert.equal(empty, false);

  // the report is kept in the browser and offered again after a reload
  await page.reload({ waitUntil: "load" });
  await page.click("#cad-report-show");
  assert.match(
    await page.textContent("#cad-report-text"),
    /^UlmaCAD · Informe de importación\nArchivo: corpus-R2010\.dxf/,
  );
  await page.close();
});

test("Guardar como DXF downloads a file that opens again with the same entities", async () => {
  const page = await openCad(app, { initScript: noPicker });
  answerDialogs(page);
  await page.evaluate(() => {
    const P = (x, y) => ({ x, y });
    window.UlmaCadCivilAPI.addObjects(
      [
        { type: "line", a: P(0, 0), b: P(4, 0), layer: "Muros" },
        { type: "circle", a: P(2, 2), b: P(3, 2) },
        { type: "arc", pts: [P(1, 0), P(0, 1), P(-1, 0)] },
        { type: "text", a: P(0, 3), text: "Sala\ncomedor", textHeightWorld: 0.3 },
      ],
      "prueba",
    );
  });
  await page.click('[data-tab="archivo"]');
  await page.click("#cad-save-dxf");
  await page.fill("#cad-save-name", "plano:planta.dwg");
  const download = page.waitForEvent("download");
  await page.click("#cad-save-confirm");
  const file = await download;
  assert.equal(file.suggestedFilename(), "plano_planta.dxf");
  const saved = join(dir, "plano_planta.dxf");
  await file.saveAs(saved);
  await page.waitForFunction(() =>
    /revisa Descargas/.test(document.getElementById("cad-save-result")?.textContent || ""),
  );
  assert.match(readFileSync(saved, "utf8"), /^0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n\$ACADVER\r\n1\r\nAC1021\r\n/);
  assert.equal(await page.textContent("#cad-progress"), "Archivo: plano_planta.dxf");

  // "Guardar" after a download asks for a name again
  await page.waitForSelector("#cad-save-dialog", { state: "detached" });
  await page.click("#cad-save");
  await page.waitForSelector("#cad-save-dialog");
  await page.keyboard.press("Escape");

  const before = await page.evaluate(() => window.UlmaCadCivilAPI.getObjects());
  await openThroughButton(page, saved);
  await page.waitForFunction(() =>
    /plano_planta\.dxf · 4 entidades cargadas/.test(document.getElementById("cad-status").textContent),
  );
  const back = await page.evaluate(() => window.UlmaCadCivilAPI.getObjects());
  assert.deepEqual(
    back.map((e) => e.type),
    before.map((e) => e.type),
  );
  assert.equal(back[0].layer, "Muros");
  assert.equal(back[3].text, "Sala\ncomedor");
  assert.ok(Math.abs(back[1].b.x - 3) < 1e-9);
  await page.close();
});

test("a truncated DXF leaves the drawing as it was, and the drawing still saves as DWG", async () => {
  const page = await openCad(app, { initScript: noPicker });
  await page.evaluate(() =>
    window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 1 } }], "prueba"),
  );
  const broken = join(dir, "roto.dxf");
  writeFileSync(broken, readFileSync(CORPUS, "utf8").slice(0, 5000));
  const alert = page.waitForEvent("dialog");
  await openThroughButton(page, broken);
  const shown = await alert;
  assert.match(
    shown.message(),
    /^No se pudo abrir el archivo: El archivo DXF está incompleto: termina en la línea \d+/,
  );
  await shown.accept();
  assert.equal(await entityCount(page), 1);

  // the DXF written on the way warns of what it simplifies: accepted
  page.on("dialog", (d) => d.accept());
  await page.click("#cad-save-as");
  assert.equal(await page.inputValue("#cad-save-format"), "dwg");
  const download = page.waitForEvent("download");
  await page.click("#cad-save-confirm");
  // the failed opening left the drawing intact: it still saves as DWG
  assert.match((await download).suggestedFilename(), /\.dwg$/);
  await page.waitForFunction(() => /^Guardado: /.test(document.getElementById("cad-save-result").textContent));
  assert.equal(await entityCount(page), 1);
  await page.close();
});

test("a large DXF shows that it is being read before the drawing replaces the open one", async () => {
  const page = await openCad(app, {
    initScript: () => {
      window.__statuses = [];
      new MutationObserver(() => {
        const s = document.getElementById("cad-status");
        if (s) window.__statuses.push(s.textContent);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    },
  });
  const parts = ["0\nSECTION\n2\nENTITIES\n"];
  for (let i = 0; i < 60000; i++) parts.push(`0\nLINE\n8\nA\n10\n${i}\n20\n0\n11\n${i}\n21\n1\n`);
  parts.push("0\nENDSEC\n0\nEOF\n");
  const big = join(dir, "grande.dxf");
  writeFileSync(big, parts.join(""));
  await openThroughButton(page, big);
  await page.waitForFunction(() =>
    /^grande\.dxf · 60000 entidades cargadas/.test(document.getElementById("cad-status").textContent),
  );
  const statuses = await page.evaluate(() => window.__statuses);
  assert.ok(statuses.includes("Leyendo grande.dxf…"), JSON.stringify(statuses.slice(0, 5)));
  await page.close();
});

test("Exportar SVG and Exportar DXF download ulmacad.svg and ulmacad.dxf; declining the DXF warning writes nothing", async () => {
  const page = await openCad(app, { initScript: noPicker });
  await page.evaluate(() =>
    window.UlmaCadCivilAPI.addObjects(
      [{ type: "line", a: { x: 0, y: 0 }, b: { x: 2, y: 3 }, color: "#ff0000" }],
      "prueba",
    ),
  );
  await page.click('[data-tab="archivo"]');
  const svgDownload = page.waitForEvent("download");
  await page.click("#cad-export-svg");
  const svg = await svgDownload;
  assert.equal(svg.suggestedFilename(), "ulmacad.svg");
  const svgPath = join(dir, "ulmacad.svg");
  await svg.saveAs(svgPath);
  assert.match(readFileSync(svgPath, "utf8"), /<line x1="0" y1="0" x2="2" y2="-3" stroke="#ff0000"/);

  // a drawing always keeps a sheet, so the DXF export always asks first; the answer is given as
  // the question appears (a click waits until its dialog is answered)
  const questions = [];
  page.once("dialog", (d) => {
    questions.push(d.message());
    d.dismiss();
  });
  let downloads = 0;
  page.on("download", () => downloads++);
  await page.click("#cad-export-dxf");
  assert.match(questions[0], /^Este DXF aún no conserva todos los elementos con fidelidad: 0 simplificados/);
  page.once("dialog", (d) => d.accept());
  const dxfDownload = page.waitForEvent("download");
  await page.click("#cad-export-dxf");
  const dxf = await dxfDownload;
  assert.equal(dxf.suggestedFilename(), "ulmacad.dxf");
  assert.equal(downloads, 1);
  await page.close();
});
