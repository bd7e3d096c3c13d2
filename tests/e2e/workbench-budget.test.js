// The collaboration workbench on the example house: a price file loaded and priced, a bad file
// refused without touching the stored base, the budget CSV read back by Python, and a decision
// that protects a wall from changes made on the user's behalf.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openEditor, waitForFrame, SLOW } from "./shell-helpers.js";
import { takeoff } from "../../web/src/geometry/quantities/index.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

async function openHouse() {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Casa Miravel", null, SLOW);
  await waitForFrame(page);
  await page.click("#workbench70-button");
  await page.waitForSelector("#workbench70:not([hidden])");
  return page;
}

async function status(page, text) {
  await page.waitForFunction((t) => document.getElementById("workbench70-status").textContent === t, text, SLOW);
}

const csvFile = (name, text) => ({ name, mimeType: "text/csv", buffer: Buffer.from(text, "utf8") });
const PRICES =
  "Code,Unit,Price,Currency,Date,Location,Kind,Waste\n" +
  'Muro,m2,"12,5",USD,2026-11-12,Quito,material,10\n' +
  "Muro,m2,4,USD,2026-11-12,Quito,labor,\n" +
  "Losa,m3,,USD,2026-11-12,Quito,material,\n";

function pythonCsv(file) {
  const script =
    "import csv,sys,json\n" +
    "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n" +
    "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n";
  return JSON.parse(execFileSync("python3", ["-c", script, file]).toString());
}

test("Costos: a price file gives the budget total, a bad one is refused and the CSV reads back", async () => {
  const page = await openHouse();
  await page.click("[data-workbench-tab=costs]");
  await page.setInputFiles("#workbench70-prices", csvFile("precios.csv", PRICES));
  await status(page, "Base de precios guardada en el proyecto.");
  await page.fill("#workbench70-indirect", "10");
  await page.fill("#workbench70-tax", "12");
  await page.click("text=Aplicar porcentajes");
  await status(page, "Porcentajes guardados en el proyecto.");

  // The expectation from the model's own measures: walls priced twice (material with 10 % waste
  // and labour), slabs without a price, the roof without a row.
  const doc = await page.evaluate(() => window.korvadelo.model.doc);
  const measured = takeoff(doc, { scope: "all" });
  const elements = measured.elements;
  const wallArea = elements.filter((e) => e.category === "Muro").reduce((s, e) => s + e.area, 0);
  const walls = elements.filter((e) => e.category === "Muro").length;
  const direct = wallArea * 1.1 * 12.5 + wallArea * 4;
  const total = direct * 1.1 * 1.12;
  const pending = elements.length - walls;
  const expected = `Subtotal conocido: ${total.toFixed(2)} USD · ${pending} partidas pendientes; ${measured.skipped.length} elementos fuera de medición.`;
  await page.waitForFunction(
    (t) => document.getElementById("workbench70-budget-total")?.textContent === t,
    expected,
    SLOW,
  );
  assert.ok(walls > 0 && pending > 0);
  assert.deepEqual(doc.collaboration70.budgetSettings, { indirect: 10, tax: 12 });
  if (process.env.KORVADELO_SCREENSHOTS) {
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "workbench-costos.png") });
  }

  // A duplicate row is refused at its line; the stored base and the total stay as they were.
  const revision = await page.evaluate(() => window.korvadelo.model.revision);
  await page.setInputFiles(
    "#workbench70-prices",
    csvFile("malo.csv", PRICES + "Muro,m2,9,USD,2026-11-12,Quito,labor,\n"),
  );
  await status(page, "Datos de precio inválidos o código duplicado en fila 5");
  const after = await page.evaluate(() => ({
    revision: window.korvadelo.model.revision,
    prices: window.korvadelo.model.doc.collaboration70.prices,
  }));
  assert.equal(after.revision, revision);
  assert.deepEqual(after.prices, doc.collaboration70.prices);
  assert.equal(await page.textContent("#workbench70-budget-total"), expected);

  const [download] = await Promise.all([page.waitForEvent("download"), page.click("text=Exportar presupuesto CSV")]);
  assert.equal(download.suggestedFilename(), "presupuesto.csv");
  const rows = pythonCsv(await download.path());
  assert.equal(rows[0][0], "ID");
  assert.equal(rows.length, 1 + walls * 2 + pending);
  const subtotal = rows.slice(1).reduce((s, r) => s + (r[8] === "" ? 0 : Number(r[8])), 0);
  assert.ok(Math.abs(subtotal - direct) < 1e-6, `${subtotal} ≠ ${direct}`);
  await page.close();
});

test("Proyecto: an accepted decision keeps its wall from being moved on the user's behalf", async () => {
  const page = await openHouse();
  const wallId = await page.evaluate(() => window.korvadelo.model.doc.objects.find((o) => o.type === "wall").id);
  // The text typed first survives choosing the wall, which redraws the page.
  await page.fill("#workbench70-decision", "Muro sur fijado con el cliente");
  await page.click("#workbench70 h2");
  await page.evaluate((id) => window.korvadelo.setSelection([id]), wallId);
  assert.equal(await page.inputValue("#workbench70-decision"), "Muro sur fijado con el cliente");
  await page.click("text=Registrar decisión");
  await page.waitForSelector("#workbench70-decisions li[data-status=proposed]");
  await page.click("text=Aceptar decisión");
  await page.waitForSelector("#workbench70-decisions li[data-status=accepted]");
  const decision = await page.evaluate(() => window.korvadelo.model.doc.collaboration70.decisions[0]);
  assert.deepEqual([decision.status, decision.protectedIds], ["accepted", [wallId]]);

  const before = await page.evaluate((id) => window.korvadelo.model.doc.objects.find((o) => o.id === id), wallId);
  // The assistant's move is refused with the message and the wall stays where it was.
  await page.evaluate(
    (id) =>
      window.korvadelo.guard(() =>
        window.korvadelo.mutate(
          "Mover muro",
          (doc) => {
            doc.objects.find((o) => o.id === id).pos[0] += 2;
          },
          { origin: "assistant" },
        ),
      ),
    wallId,
  );
  await page.waitForFunction(
    (t) => document.getElementById("toast").textContent === t,
    "Elemento protegido por una decisión vigente: " + wallId,
    SLOW,
  );
  const still = await page.evaluate((id) => window.korvadelo.model.doc.objects.find((o) => o.id === id), wallId);
  assert.deepEqual(still, before);

  // An assistant spreading another wall's material over the project leaves the protected one out.
  const spread = await page.evaluate((id) => {
    const bench = window.app.workbench70;
    const source = window.korvadelo.model.doc.objects.find((o) => o.type === "wall" && o.id !== id);
    const proposal = bench.preview({ sourceId: source.id, property: "material", value: "concrete", scope: "project" });
    const result = bench.apply(proposal.id);
    return {
      skipped: proposal.skipped.map((s) => s.id),
      changed: result.changed,
      material: window.korvadelo.model.doc.objects.find((o) => o.id === id).material,
    };
  }, wallId);
  assert.ok(spread.skipped.includes(wallId));
  assert.ok(!spread.changed.includes(wallId) && spread.changed.length > 0);
  assert.equal(spread.material, before.material);

  // The user's own move is still allowed, and the change log lists it in the panel.
  await page.evaluate(
    (id) =>
      window.korvadelo.mutate("Mover", (doc) => {
        doc.objects.find((o) => o.id === id).pos[0] += 2;
      }),
    wallId,
  );
  await page.click("[data-workbench-tab=project]");
  await page.waitForFunction(
    () => /· Mover · 1 elementos$/.test(document.querySelector("#workbench70-events li div")?.textContent ?? ""),
    null,
    SLOW,
  );
  if (process.env.KORVADELO_SCREENSHOTS) {
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "workbench-decision.png") });
  }
  await page.close();
});
