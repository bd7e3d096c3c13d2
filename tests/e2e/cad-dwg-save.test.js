// Saving as DWG 2018 as a user does: entities drawn with the command line, "Guardar como" with the
// DWG type, the downloaded file reopened through "Abrir" with the same entities.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { clickAt, objects, showEntities, typeOnCanvas } from "./cad-tools-page.js";
import { openCad } from "./cad-page.js";

let app;
let dir;
before(async () => {
  app = await startApp();
  dir = mkdtempSync(join(tmpdir(), "cad-dwg-save-"));
});
after(async () => {
  rmSync(dir, { recursive: true, force: true });
  await app?.close();
});

const P = (x, y) => ({ x, y });
// The save picker of the browser cannot be driven headless; without it saving is a download.
const noPicker = () => {
  delete window.showSaveFilePicker;
};
const near = (a, b) => Math.abs(a - b) < 1e-6;

test("Guardar como DWG 2018 and Abrir it again: the drawn entities come back", async () => {
  const page = await openCad(app, { initScript: noPicker });
  page.on("dialog", (d) => d.accept());
  await showEntities(page, [], { zoom: 40 });

  await typeOnCanvas(page, "L");
  await clickAt(page, P(0, 0));
  await clickAt(page, P(4, 2));
  await page.keyboard.press("Escape");
  await typeOnCanvas(page, "C");
  await clickAt(page, P(8, 1));
  await clickAt(page, P(10, 1));
  await page.keyboard.press("Escape");
  await typeOnCanvas(page, "REC");
  await clickAt(page, P(-6, -4));
  await clickAt(page, P(-2, -1));
  await page.keyboard.press("Escape");
  const drawn = await objects(page);
  assert.deepEqual(
    drawn.map((e) => e.type),
    ["line", "circle", "rect"],
  );

  await page.click('[data-tab="archivo"]');
  await page.click("#cad-save-as");
  assert.equal(await page.inputValue("#cad-save-format"), "dwg");
  await page.fill("#cad-save-name", "planta");
  const download = page.waitForEvent("download");
  await page.click("#cad-save-confirm");
  const file = await download;
  assert.equal(file.suggestedFilename(), "planta.dwg");
  const saved = join(dir, "planta.dwg");
  await file.saveAs(saved);
  await page.waitForFunction(() =>
    /^Guardado: planta\.dwg/.test(document.getElementById("cad-save-result").textContent),
  );
  assert.equal(readFileSync(saved).subarray(0, 6).toString("latin1"), "AC1032");

  // a fresh page: the drawing comes only from the file
  const again = await openCad(app);
  again.on("dialog", (d) => d.accept());
  await again.click('[data-tab="archivo"]');
  const chooser = again.waitForEvent("filechooser");
  await again.click("#cad-open");
  await (await chooser).setFiles(saved);
  await again.waitForFunction(() =>
    /planta\.dwg · 3 entidades cargadas/.test(document.getElementById("cad-status").textContent),
  );
  const back = await objects(again);
  const line = back.find((e) => e.type === "line");
  assert.ok(line, JSON.stringify(back.map((e) => e.type)));
  const src = drawn[0];
  assert.ok(near(line.a.x, src.a.x) && near(line.a.y, src.a.y) && near(line.b.x, src.b.x) && near(line.b.y, src.b.y));
  const circle = back.find((e) => e.type === "circle");
  assert.ok(circle, "circle back");
  assert.ok(near(circle.a.x, drawn[1].a.x) && near(circle.a.y, drawn[1].a.y));
  const corners = back.find((e) => Array.isArray(e.pts) && e.pts.length === 4);
  assert.ok(corners, "rectangle back as a closed polyline");
  const xs = corners.pts.map((p) => p.x).sort((a, b) => a - b);
  assert.ok(near(xs[0], drawn[2].a.x) && near(xs[3], drawn[2].b.x));
  await again.close();
  await page.close();
});
