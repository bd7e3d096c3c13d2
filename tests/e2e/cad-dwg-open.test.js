// Opening DWG files through "Abrir" as a user does: a drawing saved by another program shows with
// its entities; a file whose end is cut asks for the lenient read, declining leaves everything as
// it was and accepting opens what could be read with the recovery noted in status and report.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { inkAt, openCad, waitForPaintedFrame } from "./cad-page.js";

const fixture = (name) => fileURLToPath(new URL(`../fixtures/dwg/${name}`, import.meta.url));
let app;
let dir;
before(async () => {
  app = await startApp();
  dir = mkdtempSync(join(tmpdir(), "cad-dwg-"));
});
after(async () => {
  rmSync(dir, { recursive: true, force: true });
  await app?.close();
});

/** Answers each dialog with the next of `answers` (true accepts), keeping their texts. */
function answerDialogs(page, answers) {
  const seen = [];
  page.on("dialog", async (d) => {
    seen.push(d.message());
    if (answers.length ? answers.shift() : true) await d.accept();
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
const status = (page) => page.textContent("#cad-status");

test("Abrir a DWG 2004 file: converted on the device, its entities shown and painted", async () => {
  const page = await openCad(app);
  const dialogs = answerDialogs(page, [true]);
  await openThroughButton(page, fixture("sample_AC1018.dwg"));
  await page.waitForFunction(() => /entidades cargadas/.test(document.getElementById("cad-status").textContent));
  assert.match(await status(page), /^sample_AC1018\.dwg · \d+ entidades cargadas/);
  assert.doesNotMatch(await status(page), /RECUPERACIÓN PARCIAL/);
  assert.ok(dialogs.every((m) => !m.startsWith("La lectura completa del DWG falló")));
  const count = await entityCount(page);
  assert.ok(count > 100, `${count} entidades`);

  // something of the drawing is painted after the zoom to its extents
  await waitForPaintedFrame(page);
  const lines = await page.evaluate(() =>
    window.UlmaCadCivilAPI.getObjects()
      .filter((e) => e.type === "line")
      .slice(0, 5)
      .map((e) => ({ x: (e.a.x + e.b.x) / 2, y: (e.a.y + e.b.y) / 2 })),
  );
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  const ink = await inkAt(page, lines);
  assert.ok(ink.some(Boolean), "ninguna línea pintada");

  await page.click("#cad-report-show");
  assert.match(
    await page.textContent("#cad-report-text"),
    /Detalle de recuperación DWG: No se necesitó recuperación parcial/,
  );
  await page.keyboard.press("Escape");

  // the intermediate DXF of the conversion is offered for download
  const download = page.waitForEvent("download");
  await page.click("#cad-report-dxf");
  const file = await download;
  assert.equal(file.suggestedFilename(), "sample_AC1018-convertido.dxf");
  const text = readFileSync(await file.path(), "utf8");
  assert.match(text, /^0\nSECTION\n2\nHEADER\n/);
  assert.match(text, /\n0\nEOF\n$/);
  app.assertNoErrors();
  await page.close();
});

test("a DWG cut at the end: declining the lenient read changes nothing, accepting opens what was read", async () => {
  const damaged = join(dir, "cortado.dwg");
  writeFileSync(damaged, readFileSync(fixture("sample_AC1015.dwg")).subarray(0, 100000));

  const page = await openCad(app);
  await page.evaluate(() =>
    window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 1 } }], "prueba"),
  );
  await page.evaluate(() => window.UlmaCadCivilAPI.setStatus("antes de abrir"));
  const answers = [false];
  const dialogs = answerDialogs(page, answers);
  const asked = page.waitForEvent("dialog");
  await openThroughButton(page, damaged);
  await asked;
  // the question came while the status said "Convirtiendo…"; declining puts the old one back
  await page.waitForFunction(() => document.getElementById("cad-status").textContent === "antes de abrir");
  assert.equal(dialogs.length, 1);
  assert.equal(
    dialogs[0],
    "La lectura completa del DWG falló. ¿Intentar recuperar las entidades compatibles?\n\nPuede perder bloques, cotas u otros elementos. El archivo DWG original no se modificará.",
  );
  assert.equal(await entityCount(page), 1);

  answers.push(true, true); // the lenient read, then the import's list of losses
  await openThroughButton(page, damaged);
  await page.waitForFunction(() => /RECUPERACIÓN PARCIAL/.test(document.getElementById("cad-status").textContent));
  assert.match(await status(page), /^cortado\.dwg · \d+ entidades cargadas · RECUPERACIÓN PARCIAL/);
  assert.match(
    dialogs[2],
    /DWG recuperado parcialmente tras un error de lectura\. Comprueba el plano antes de guardar\./,
  );
  const count = await entityCount(page);
  assert.ok(count > 1, `${count} entidades`);
  await page.click("#cad-report-show");
  assert.match(await page.textContent("#cad-report-text"), /Detalle de recuperación DWG: No se pudo leer el DWG: /);
  await page.keyboard.press("Escape");
  await page.close();
});

test("a 5-byte .dwg is refused by the header check and the drawing stays", async () => {
  const tiny = join(dir, "diminuto.dwg");
  writeFileSync(tiny, "AC101");
  const page = await openCad(app);
  await page.evaluate(() =>
    window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 1 } }], "prueba"),
  );
  const alert = page.waitForEvent("dialog");
  await openThroughButton(page, tiny);
  const shown = await alert;
  assert.equal(shown.message(), "No se pudo abrir el archivo: El archivo no tiene una cabecera DWG válida.");
  await shown.accept();
  assert.equal(await entityCount(page), 1);
  await page.close();
});
