// "Correcciones" on the example house: freeze a view, draw a circle and an arrow, set a status,
// reload and find them, export the review package (checked by unzip -t and read as JSON), and
// see the working view dropped when another project file is opened.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openEditor, waitForCopy, waitForFrame, SLOW } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const reviewState = (page) => page.evaluate(() => window.KORCorrecciones81.getState());

async function drag(page, from, to) {
  const box = await page.locator("#correcciones81-canvas").boundingBox();
  const at = ([x, y]) => [box.x + x * box.width, box.y + y * box.height];
  await page.mouse.move(...at(from));
  await page.mouse.down();
  await page.mouse.move(...at([(from[0] + to[0]) / 2, (from[1] + to[1]) / 2]));
  await page.mouse.move(...at(to));
  await page.mouse.up();
}

async function waitMarks(page, count) {
  await page.waitForFunction((n) => window.KORCorrecciones81.getState().view?.marks.length === n, count, SLOW);
}

test("Correcciones: marks with a status survive a reload and travel in the review package", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Casa Miravel", null, SLOW);
  await waitForFrame(page);

  await page.click("#correcciones81-button");
  await page.waitForSelector("text=No hay vistas guardadas");
  await page.click("#correcciones81-save");
  await page.waitForFunction(() => window.KORCorrecciones81.getState().drawing === true, null, SLOW);
  const store = await page.evaluate(() => window.app.correcciones81.read());
  assert.equal(store.schema, 1);
  assert.deepEqual(
    store.views.map((v) => [v.name, v.image.mime, v.image.dataURL.startsWith("data:image/jpeg;base64,")]),
    [["Vista 1", "image/jpeg", true]],
  );

  await page.click("#correcciones81-tools [data-tool=circle]");
  await drag(page, [0.3, 0.3], [0.5, 0.55]);
  await waitMarks(page, 1);
  await page.click("#correcciones81-tools [data-tool=arrow]");
  await drag(page, [0.6, 0.2], [0.45, 0.4]); // clear of the panel at the right
  await waitMarks(page, 2);
  const drawn = (await reviewState(page)).view.marks;
  assert.deepEqual(
    drawn.map((m) => m.type),
    ["circle", "arrow"],
  );
  assert.ok(Math.abs(drawn[0].points[0].x - 0.3) < 0.02 && Math.abs(drawn[0].points[1].y - 0.55) < 0.02);

  await page.selectOption(`[data-mark-status="${drawn[0].id}"]`, "Resuelta");
  await page.waitForFunction(
    () => window.app.correcciones81.read().views[0]?.marks[0]?.status === "Resuelta",
    null,
    SLOW,
  );
  await page.waitForFunction(
    () =>
      document.getElementById("correcciones81-status").textContent.startsWith("Corrección guardada en el proyecto."),
    null,
    SLOW,
  );
  if (process.env.KORVADELO_SCREENSHOTS) {
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "correcciones.png") });
  }

  // The panel's own undo takes the status back and brings it again.
  await page.locator("#correcciones81 h2").click();
  await page.keyboard.press("Control+z");
  await page.waitForFunction(
    () => window.app.correcciones81.read().views[0].marks[0].status === "Pendiente",
    null,
    SLOW,
  );
  await page.keyboard.press("Control+Shift+z");
  await page.waitForFunction(
    () => window.app.correcciones81.read().views[0].marks[0].status === "Resuelta",
    null,
    SLOW,
  );

  // Deshacer and Rehacer of the toolbar change the stored view under the panel: the view being
  // drawn on follows the store, so the next mark does not write the undone state back.
  await page.click("#undo-button");
  await page.waitForFunction(
    (status) => window.KORCorrecciones81.getState().view?.marks[0]?.status === status,
    "Pendiente",
    SLOW,
  );
  assert.equal(await page.evaluate(() => window.app.correcciones81.read().views[0].marks[0].status), "Pendiente");
  await page.click("#redo-button");
  await page.waitForFunction(
    (status) => window.KORCorrecciones81.getState().view?.marks[0]?.status === status,
    "Resuelta",
    SLOW,
  );

  await waitForCopy(page);
  await page.reload({ waitUntil: "load" });
  await waitForFrame(page);
  await page.click("#correcciones81-button");
  await page.waitForFunction(() => window.KORCorrecciones81.getState().view?.marks.length === 2, null, SLOW);
  const reloaded = (await reviewState(page)).view.marks;
  assert.deepEqual(
    reloaded.map((m) => [m.type, m.status]),
    [
      ["circle", "Resuelta"],
      ["arrow", "Pendiente"],
    ],
  );

  const [download] = await Promise.all([page.waitForEvent("download"), page.click("text=Exportar paquete")]);
  assert.equal(download.suggestedFilename(), "revision-Vista-1.zip");
  const file = await download.path();
  execFileSync("unzip", ["-tq", file]);
  const json = execFileSync("unzip", ["-p", file, "revision.json"]).toString();
  assert.ok(!json.includes("data:image"));
  const record = JSON.parse(json);
  assert.equal(record.schema, "korvadelo-review/1");
  assert.equal(record.project.name, "Casa Miravel");
  assert.deepEqual(
    record.view.marks.map((m) => m.type),
    ["circle", "arrow"],
  );
  const png = execFileSync("unzip", ["-p", file, "vista.png"], { maxBuffer: 64 << 20 });
  assert.deepEqual([...png.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);

  const [picture] = await Promise.all([page.waitForEvent("download"), page.click("text=Exportar PNG")]);
  assert.equal(picture.suggestedFilename(), "correcciones-Vista-1.png");
  const pictureBytes = fs.readFileSync(await picture.path());
  assert.deepEqual([...pictureBytes.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);

  // Another project file opened while the panel is open drops the working view.
  const other = await page.evaluate(() => {
    const doc = structuredClone(window.korvadelo.model.doc);
    doc.name = "Otra casa";
    doc.collaboration70.projectId = "otro-proyecto";
    delete doc.collaboration70.correcciones81;
    return JSON.stringify(doc);
  });
  await page.setInputFiles("#file-input", {
    name: "otra.kor",
    mimeType: "application/json",
    buffer: Buffer.from(other),
  });
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Otra casa", null, SLOW);
  await page.waitForFunction(
    () =>
      window.KORCorrecciones81.getState().activeId === null &&
      document.getElementById("correcciones81-status").textContent ===
        "Proyecto cambiado. Selecciona una vista de este archivo .kor.",
    null,
    SLOW,
  );
  assert.equal((await reviewState(page)).drawing, false);
  await page.waitForSelector("text=No hay vistas guardadas");
  await page.close();
});

test("Correcciones: a malformed review store in a project is never written over", async () => {
  const page = await openEditor(app);
  const text = await page.evaluate(() => {
    const doc = structuredClone(window.korvadelo.model.doc);
    doc.name = "Revisión dañada";
    doc.collaboration70.correcciones81 = { schema: 2, views: "x" };
    return JSON.stringify(doc);
  });
  await page.setInputFiles("#file-input", {
    name: "danada.kor",
    mimeType: "application/json",
    buffer: Buffer.from(text),
  });
  await page.waitForFunction(
    () => document.getElementById("project-title").textContent === "Revisión dañada",
    null,
    SLOW,
  );
  await waitForFrame(page);
  const revision = await page.evaluate(() => window.korvadelo.model.revision);
  await page.click("#correcciones81-button");
  await page.waitForSelector("text=No hay vistas guardadas");
  await page.click("#correcciones81-save");
  await page.waitForFunction(
    () => document.getElementById("correcciones81-status").textContent === "Datos de corrección inválidos.",
    null,
    SLOW,
  );
  const after = await page.evaluate(() => ({
    revision: window.korvadelo.model.revision,
    store: window.korvadelo.model.doc.collaboration70.correcciones81,
  }));
  assert.deepEqual(after, { revision, store: { schema: 2, views: "x" } });
  await page.close();
});
