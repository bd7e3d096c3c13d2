// "Cantidades BIM" on the example house: the dialog's figures, its CSV downloaded and read back
// with the same totals, a bad waste value reported in the dialog, and the house with its real
// finishes drawn (a picture is kept when KORVADELO_SCREENSHOTS names a folder).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openEditor, waitForFrame, SLOW } from "./shell-helpers.js";
import { parseCsv } from "../unit/quantities/parse-csv.js";
import { projectStats } from "../../web/src/geometry/quantities/index.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const number = (text) => Number(text);

test("Cantidades BIM de la casa de ejemplo: el CSV descargado da los mismos totales que el diálogo", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Casa Miravel", null, SLOW);
  await page.evaluate(() => window.korvadelo.viewport.standardView("iso"));
  await waitForFrame(page);
  if (process.env.KORVADELO_SCREENSHOTS) {
    await waitForFrame(page);
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "materiales-casa.png") });
  }

  await page.click("[data-tab=build]");
  await page.click("[data-tool=quantities08]");
  await page.waitForSelector("#quantities-count");
  const figures = await page.evaluate(() => ({
    count: document.getElementById("quantities-count").textContent,
    volume: document.getElementById("quantities-volume").textContent,
    wallArea: document.getElementById("quantities-wall-area").textContent,
    floorArea: document.getElementById("quantities-floor-area").textContent,
  }));
  // Seven walls, two slabs and the roof are measured; furniture, the dimension and the scale
  // figure are not elements.
  assert.equal(figures.count, "10");
  assert.equal(await page.textContent("#dialog-title"), "Cantidades BIM");

  await page.fill("#quantities-waste", "10");
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  assert.equal(download.suggestedFilename(), "Casa Miravel.cantidades.csv");
  const file = await download.path();
  const bytes = fs.readFileSync(file);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], "marca de orden de bytes");
  const rows = parseCsv(bytes.toString("utf8"));
  assert.deepEqual(rows[2], ["Merma %", "10"]);
  const start = rows.findIndex((r) => r[0] === "ELEMENTOS") + 2;
  const end = rows.findIndex((r, i) => i > start && r.length === 0);
  const elements = rows.slice(start, end);
  assert.equal(String(elements.length), figures.count);
  const sum = (filter, column) => elements.filter(filter).reduce((s, r) => s + number(r[column]), 0);
  assert.equal(sum(() => true, 7).toFixed(3), figures.volume);
  assert.equal(sum((r) => r[2] === "Muro", 6).toFixed(2), figures.wallArea);
  assert.equal(sum((r) => ["Losa", "Piso", "Contrapiso"].includes(r[2]), 6).toFixed(2), figures.floorArea);
  // Material rows carry the 10 % waste.
  const materials = rows.slice(rows.findIndex((r) => r[0] === "MATERIALES POR NIVEL") + 2);
  const firstMaterial = materials[0];
  assert.ok(Math.abs(number(firstMaterial[6]) - number(firstMaterial[4]) * 1.1) < 1e-3, firstMaterial.join(";"));

  // A waste out of range is told in the dialog and nothing is downloaded.
  await page.fill("#quantities-waste", "150");
  await page.waitForFunction(
    () => document.getElementById("dialog-status").textContent === "Usa una merma entre 0 y 100 %.",
  );
  await page.click("#dialog-buttons [data-action=dialog-close]");

  // The BIM review of the same house: every element is classified and on a level, none has a code.
  await page.click("[data-tool=bim-audit59]");
  await page.waitForSelector("#bim-review-summary");
  assert.equal(await page.textContent("#dialog-title"), "BIM · Revisión de información");
  assert.equal(await page.textContent("#bim-review-summary"), "10 elementos revisados · 10 incidencias");
  assert.equal(
    await page.locator("#dialog-body td", { hasText: "No se ha indicado un código o referencia." }).count(),
    10,
  );
  await page.click("#dialog-buttons [data-action=dialog-close]");
  await page.close();
});

test("Propiedades sin selección muestra las cifras del proyecto y las rehace tras un cambio", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Casa Miravel", null, SLOW);
  await page.click("#panel-button");
  await page.click("#panel-tabs [data-panel=properties]");
  await page.waitForSelector("#project-stats");
  const shown = () =>
    page.evaluate(() =>
      Object.fromEntries(
        [...document.querySelectorAll("#project-stats dd")].map((dd) => [dd.dataset.stat, dd.textContent]),
      ),
    );
  // The same figures, found in node from the page's own document.
  const expected = async () => {
    const doc = await page.evaluate(() => JSON.parse(JSON.stringify(window.korvadelo.model.doc)));
    const s = projectStats(doc.objects, doc.layers);
    return {
      objects: String(s.objects),
      triangles: String(s.triangles),
      volume: s.volume.toFixed(2) + " m³",
      area: s.area.toFixed(2) + " m²",
    };
  };
  const before = await shown();
  assert.deepEqual(before, await expected());
  assert.ok(Number(before.objects) >= 10 && Number(before.triangles) > 0);

  // Deleting the first wall through the editor's change road: the panel shows the new figures.
  await page.evaluate(() => {
    const { model } = window.korvadelo;
    const wall = model.doc.objects.find((o) => o.type === "wall");
    window.korvadelo.mutate("Borrar", (doc) =>
      doc.objects.splice(doc.objects.indexOf(doc.objects.find((o) => o.id === wall.id)), 1),
    );
  });
  await page.waitForFunction(
    (objects) => document.querySelector("#project-stats [data-stat=objects]")?.textContent === String(objects - 1),
    Number(before.objects),
  );
  assert.deepEqual(await shown(), await expected());
  await page.close();
});
