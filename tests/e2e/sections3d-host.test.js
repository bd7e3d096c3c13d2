// An embedding host asking the running editor for the drawings of a delivery through
// `window.app.sheet`: every kind on the demo house, the selection detail and refused requests.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openEditor } from "./shell-helpers.js";

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sheets-host-"));
let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

/** Calls the host operation in the page: the SVG's facts, or the message it failed with. */
function askSheet(page, kind, options) {
  return page.evaluate(
    ([kind, options]) => {
      try {
        const svg = window.app.sheet(kind, options);
        const parsed = new DOMParser().parseFromString(svg, "image/svg+xml");
        return {
          svg,
          broken: parsed.getElementsByTagName("parsererror").length > 0,
          shapes: parsed.querySelectorAll("line, polygon, path").length,
        };
      } catch (err) {
        return { error: err.message };
      }
    },
    [kind, options],
  );
}

test("the host gets every delivered drawing of the demo house, and a clear reason when one fails", async () => {
  const page = await openEditor(app);
  const errors = [];
  page.on("pageerror", (err) => errors.push(err.message));
  await page.click("#welcome [data-action=demo]");
  await page.waitForFunction(() => window.korvadelo?.model.doc.objects.some((o) => o.type === "wall"));
  const fields = { scale: 100, author: "Estudio & Cía", title: "Entrega", revision: "C" };

  const kinds = [
    ["Corte X", /CORTE X · X = 0\.00 m · A3 · 1:100/],
    ["Corte Y", /CORTE Y · Y = 0\.00 m · A3 · 1:100/],
    ["Planta", /PLANTA · A3 · 1:100 · KORVADELO/],
    ["Implantación", /PLANTA · A3 · 1:100 · KORVADELO/],
    ["Alzado frontal", /ALZADO FRONTAL · A3 · 1:100/],
    ["Alzado lateral", /ALZADO LATERAL · A3 · 1:100/],
  ];
  for (const [kind, info] of kinds) {
    const result = await askSheet(page, kind, fields);
    assert.equal(result.error, undefined, kind);
    assert.equal(result.broken, false, kind + ": well-formed for the browser");
    assert.match(result.svg, info, kind);
    assert.match(result.svg, /Estudio &amp; Cía/, kind + ": author");
    assert.ok(result.shapes > 20, kind + ": the house is drawn");
    const file = path.join(dir, kind.replace(/ /g, "-") + ".svg");
    fs.writeFileSync(file, result.svg);
    execFileSync("xmllint", ["--noout", file]);
  }
  // Sections are hatched like the sheets the user makes.
  assert.match((await askSheet(page, "Corte X", fields)).svg, /fill="url\(#hatch-/);

  const none = await askSheet(page, "Detalle de selección", fields);
  assert.equal(none.error, "Selecciona elementos para el detalle.");
  const wallName = await page.evaluate(() => {
    const wall = window.korvadelo.model.doc.objects.find((o) => o.type === "wall");
    window.korvadelo.setSelection([wall.id]);
    return wall.name;
  });
  assert.ok(wallName);
  const detail = await askSheet(page, "Detalle de selección", { ...fields, scale: 50 });
  assert.equal(detail.error, undefined);
  assert.match(detail.svg, /PLANTA · A3 · 1:50/);
  const whole = await askSheet(page, "Planta", { ...fields, scale: 200 });
  assert.ok(detail.shapes < whole.shapes, "the detail draws the selected wall only");

  assert.equal((await askSheet(page, "Planta", { scale: 75 })).error, "Hoja o escala inválida.");
  assert.equal((await askSheet(page, "", fields)).error, "Indica el tipo de lámina.");
  const revision = await page.evaluate(() => window.korvadelo.model.doc.collaboration70?.revision);
  await askSheet(page, "Corte Y", fields);
  assert.equal(
    await page.evaluate(() => window.korvadelo.model.doc.collaboration70?.revision),
    revision,
    "asking for drawings changes nothing in the document",
  );
  assert.deepEqual(errors, []);
  await page.close();
});
