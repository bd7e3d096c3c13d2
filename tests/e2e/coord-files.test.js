// The file route between the two editors, as a user takes it without the linked view: the 3D
// editor exports its changes, the 2D editor checks and applies them through "Coordinar 3D", the
// 2D user moves a wall and exports, and the 3D editor checks and applies that file.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import fs from "node:fs";
import path from "node:path";
import { startApp } from "./harness.js";
import { CAD_PATH } from "./cad-page.js";
import { SLOW, openEditor, projectMenu, waitForFrame } from "./shell-helpers.js";

const DIR = fs.mkdtempSync(path.join(process.env.TMPDIR || "/tmp", "coord-files-"));

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
  fs.rmSync(DIR, { recursive: true, force: true });
});

/** Saves the download that `action` starts and answers its name and path. */
async function download(page, action) {
  const [file] = await Promise.all([page.waitForEvent("download"), action()]);
  const target = path.join(DIR, file.suggestedFilename());
  await file.saveAs(target);
  return { name: file.suggestedFilename(), target };
}

const waitText = (page, selector, pattern) =>
  page.waitForFunction(
    ([sel, source]) => new RegExp(source).test(document.querySelector(sel)?.textContent ?? ""),
    [selector, pattern.source],
    SLOW,
  );

test("ida y vuelta por archivo: 3D → 2D, muro movido en 2D → 3D", async () => {
  const page = await openEditor(app);
  await page.click("[data-action=demo]");
  await page.waitForFunction(
    () => window.korvadelo.model.doc.objects.some((o) => o.name === "Fachada sur"),
    null,
    SLOW,
  );
  await waitForFrame(page);
  const south = await page.evaluate(() => window.korvadelo.model.doc.objects.find((o) => o.name === "Fachada sur"));

  await projectMenu(page, "Coordinar con UlmaCAD…");
  const exported = await download(page, () => page.click("[data-work=sync-export]"));
  assert.equal(exported.name, "cambios-ulmacad.json");
  await waitText(page, "#dialog-status", /^\d+ cambios preparados\.$/);
  const packet = JSON.parse(fs.readFileSync(exported.target, "utf8"));
  assert.equal(packet.schema, "korvadelo-ulmacad/1");
  assert.ok(packet.changes.some((c) => c.id === south.id && c.op === "add"));
  // a second export finds nothing new: the baseline moved with the first
  await page.click("[data-work=sync-export]");
  await waitText(page, "#dialog-status", /^0 cambios preparados\.$/);
  await page.click("[data-action=dialog-close]");

  const cad = await app.open(CAD_PATH);
  await cad.waitForFunction(() => !!window.UlmaCadCivilAPI && !window.UlmaCadDiagnostics.loading(), null, SLOW);
  const open = cad.locator("#coordination-open70");
  assert.equal(await open.textContent(), "Coordinar 3D");
  // first in the status bar
  assert.equal(
    await cad.evaluate(() => document.querySelector(".cad-statusbar").firstElementChild.id),
    "coordination-open70",
  );
  await open.click();
  assert.equal(await cad.locator("#coordination-dialog70 h2").textContent(), "Coordinar con KORVADELO");
  await cad.setInputFiles("#coordination-file70", exported.target);
  await waitText(cad, "#coordination-status70", /^\d+ cambios compatibles\. Sin representación editable 2D para /);
  await cad.click("#coordination-apply70");
  await waitText(cad, "#coordination-status70", /^Cambios aplicados\. Copia local confirmada\.$/);
  const drawn = await cad.evaluate(
    (id) => window.UlmaCadCivilAPI.getObjects().filter((e) => e.link70?.elementId === id).length,
    south.id,
  );
  assert.equal(drawn, 1 + south.params.openings.length);

  // the 2D user moves the wall with its openings, then exports the edit
  await cad.click("#coordination-dialog70 button:text('Cerrar')");
  const indices = await cad.evaluate(
    (id) =>
      window.UlmaCadCivilAPI.getObjects()
        .map((e, i) => (e.link70?.elementId === id ? i : -1))
        .filter((i) => i >= 0),
    south.id,
  );
  await cad.evaluate((list) => window.UlmaCadDiagnostics.select(list), indices);
  for (const text of ["M", "0,0", "@0.3,0.7"]) {
    await cad.locator("#cad-overlay").focus();
    await cad.keyboard.type(text);
    await cad.keyboard.press("Enter");
  }
  await cad.waitForFunction(() =>
    window.UlmaCadCivilAPI.getObjects().some((e) => e.link70?.role === "wall" && e.a.y > 0.6),
  );
  await open.click();
  const back = await download(cad, () => cad.click("#coordination-export70"));
  assert.equal(back.name, "cambios-korvadelo.json");
  await waitText(
    cad,
    "#coordination-status70",
    /^1 cambios preparados\. Conserva el proyecto hasta confirmar la importación en KORVADELO\.$/,
  );

  await page.bringToFront();
  await projectMenu(page, "Coordinar con UlmaCAD…");
  await page.setInputFiles("#sync-file70", back.target);
  await waitText(page, "#sync-checked70", /^1 cambios validados\. Revisión \d+$/);
  assert.equal(await page.evaluate((id) => window.korvadelo.model.get(id).pos[1], south.id), south.pos[1]);
  await page.click("[data-work=sync-apply]");
  await waitText(
    page,
    "#dialog-status",
    /^Cambios aplicados en 3D y cantidades\. Exporta los cambios a UlmaCAD para confirmar la nueva revisión allí\.$/,
  );
  const moved = await page.evaluate((id) => window.korvadelo.model.get(id), south.id);
  assert.ok(
    Math.abs(moved.pos[0] - (south.pos[0] + 0.3)) < 1e-9 && Math.abs(moved.pos[1] - (south.pos[1] + 0.7)) < 1e-9,
  );
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.at(-1).label), "Recibir cambios de UlmaCAD");

  // the same file again finds its edit already in place: it checks, and applying changes nothing
  const revision = await page.evaluate(() => window.korvadelo.model.revision);
  await page.setInputFiles("#sync-file70", back.target);
  await waitText(page, "#sync-checked70", /^1 cambios validados\. Revisión \d+$/);
  await page.click("[data-work=sync-apply]");
  await waitText(page, "#dialog-status", /^Cambios aplicados en 3D/);
  assert.equal(await page.evaluate(() => window.korvadelo.model.revision), revision);
  await page.click("[data-action=dialog-close]");
  await cad.close();
  await page.close();
});

test("el 2D rechaza un archivo que no es un intercambio, y el 3D uno de otro proyecto, sin cambiar nada", async () => {
  const bad = path.join(DIR, "roto.json");
  fs.writeFileSync(
    bad,
    JSON.stringify({ schema: "korvadelo-ulmacad/1", projectId: "x", units: "mm", revision: 0, changes: [] }),
  );
  const foreign = path.join(DIR, "ajeno.json");
  fs.writeFileSync(
    foreign,
    JSON.stringify({
      schema: "korvadelo-ulmacad/1",
      projectId: "otro-proyecto",
      units: "m",
      revision: 0,
      changes: [{ id: "zz", op: "delete", before: { id: "zz" } }],
    }),
  );
  const cad = await app.open(CAD_PATH);
  await cad.waitForFunction(() => !!window.UlmaCadCivilAPI && !window.UlmaCadDiagnostics.loading(), null, SLOW);
  const drawing = await cad.evaluate(() => JSON.stringify(window.UlmaCadCivilAPI.getObjects()));
  await cad.click("#coordination-open70");
  await cad.setInputFiles("#coordination-file70", bad);
  await waitText(cad, "#coordination-status70", /^Intercambio no compatible\.$/);
  assert.ok(await cad.locator("#coordination-apply70").isHidden());
  assert.equal(await cad.evaluate(() => JSON.stringify(window.UlmaCadCivilAPI.getObjects())), drawing);
  await cad.close();

  const page = await openEditor(app);
  const revision = await page.evaluate(() => window.korvadelo.model.revision);
  await projectMenu(page, "Coordinar con UlmaCAD…");
  await page.setInputFiles("#sync-file70", foreign);
  await waitText(page, "#dialog-status", /^El intercambio corresponde a otro proyecto\.$/);
  assert.ok(await page.locator("[data-work=sync-apply]").isHidden());
  await page.fill("#origin70", "1, 2");
  await page.click("[data-work=sync-reference70]");
  await waitText(page, "#dialog-status", /^Origen o norte inválido\.$/);
  assert.equal(await page.evaluate(() => window.korvadelo.model.revision), revision);
  await page.fill("#origin70", "500000, 4000000, 12");
  await page.fill("#north70", "3.5");
  await page.click("[data-work=sync-reference70]");
  await waitText(page, "#dialog-status", /^Referencia guardada sin desplazar geometría\.$/);
  assert.deepEqual(await page.evaluate(() => window.korvadelo.model.doc.settings.coordinates70), {
    origin: [500000, 4000000, 12],
    north: 3.5,
  });
  await page.close();
});

test("si no se puede guardar la revisión previa, «Abrir 2D + 3D» lo dice y no abre nada", async () => {
  const page = await app.context.newPage();
  // a storage that refuses the local revisions as a full one would
  await page.addInitScript(() => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "korvadelo-pro-checkpoints-v1") throw new DOMException("lleno", "QuotaExceededError");
      return setItem.call(this, key, value);
    };
  });
  await page.goto(app.origin + "/", { waitUntil: "load", ...SLOW });
  await waitForFrame(page);
  await page.click("[data-action=demo]");
  await page.click("#coordination-launch71");
  await page.waitForFunction(
    () =>
      document.getElementById("coordination-launch71").textContent ===
      "No se pudo guardar la revisión: Sin espacio para crear la revisión. Exporta el proyecto.",
    null,
    SLOW,
  );
  assert.equal(await page.locator("#coordination-frame71").count(), 0);
  assert.ok(await page.locator("#coordination-pane71").isHidden());
  await page.close();
});
