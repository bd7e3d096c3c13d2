// The other pages of the workbench on the example house: a view captured into the gallery, a
// sketch drawn over the view and saved, a material repeated over similar walls as one action, and
// the delivery package downloaded, tested by unzip -t and its review read back.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openEditor, waitForFrame, SLOW } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const status = (page, pattern) =>
  page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById("workbench70-status").textContent),
    pattern.source,
    SLOW,
  );
const record = (page) => page.evaluate(() => window.korvadelo.model.doc.collaboration70);

test("Presentación, Croquis, Repetir and Entrega on the example house", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Casa Miravel", null, SLOW);
  await waitForFrame(page);
  await page.click("#workbench70-button");

  // A capture of the view goes into the gallery with its camera.
  await page.click("[data-workbench-tab=gallery]");
  await page.fill("#workbench70-capture-name", "Fachada principal");
  await page.selectOption("#workbench70-capture-aspect", "1:1");
  await page.selectOption("#workbench70-capture-size", "720");
  // A square cut of the view, at most 720 pixels: never enlarged past the view's own height.
  const side = await page.evaluate(() => Math.min(720, document.getElementById("view3d").height));
  await page.click("text=Crear imagen de esta vista");
  await status(page, /^Imagen guardada en la galería\.$/);
  const image = (await record(page)).gallery[0];
  assert.deepEqual(
    [image.name, image.width, image.height, image.approval, image.kind],
    ["Fachada principal", side, side, "pendiente", "local"],
  );
  assert.match(image.dataURL, /^data:image\/png;base64,/);
  await page.click("text=Aprobar imagen");
  await page.waitForFunction(
    () => window.korvadelo.model.doc.collaboration70.gallery[0].approval === "aprobada",
    null,
    SLOW,
  );

  // A sketch: a box drawn over the view, saved with its camera.
  await page.click("[data-workbench-tab=sketch]");
  await page.selectOption("#workbench70-sketch-kind", "box");
  await page.click("text=Dibujar sobre vista");
  const box = await page.locator("#workbench70-sketch").boundingBox();
  await page.mouse.move(box.x + 200, box.y + 200);
  await page.mouse.down();
  await page.mouse.move(box.x + 320, box.y + 280);
  await page.mouse.up();
  await page.fill("#workbench70-sketch-comment", "Ampliar porche");
  await page.click("text=Guardar croquis");
  await status(page, /^Croquis guardado\.$/);
  const sketch = (await record(page)).annotations[0];
  assert.equal(sketch.comment, "Ampliar porche");
  assert.equal(sketch.strokes[0].kind, "box");
  assert.equal(sketch.strokes[0].points.length, 2);
  assert.ok(sketch.camera.position.length === 3);

  // Repeating a wall's material over the other walls of its type and level, as one action.
  const walls = await page.evaluate(() =>
    window.korvadelo.model.doc.objects.filter((o) => o.type === "wall").map((o) => o.id),
  );
  await page.click("[data-workbench-tab=repeat]");
  await page.selectOption("#workbench70-source", walls[0]);
  await page.fill("#workbench70-material", "concrete");
  await page.click("text=Cambiar solo el origen");
  await status(page, /^Material de origen cambiado\.$/);
  await page.click("text=Previsualizar candidatos");
  await page.waitForSelector("#workbench70-repeat-count");
  const count = await page.textContent("#workbench70-repeat-count");
  assert.match(count, /^\d+ cambios · \d+ excluidos o protegidos$/);
  const undoBefore = await page.evaluate(() => window.korvadelo.model.undoStack.length);
  await page.click("text=Aplicar como una acción");
  await status(page, /^\d+ cambios aplicados\. Puedes deshacerlos juntos\.$/);
  const materials = await page.evaluate(() =>
    window.korvadelo.model.doc.objects.filter((o) => o.type === "wall").map((o) => o.material),
  );
  assert.ok(
    materials.every((m) => m === "concrete"),
    materials.join(","),
  );
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.length), undoBefore + 1);
  if (process.env.KORVADELO_SCREENSHOTS) {
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "workbench-repetir.png") });
  }

  // The delivery package.
  await page.click("[data-workbench-tab=delivery]");
  await page.fill("#workbench70-development", "Anteproyecto");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("text=Generar paquete de entrega")]);
  assert.equal(download.suggestedFilename(), "entrega-proyecto.zip");
  const file = await download.path();
  execFileSync("unzip", ["-tq", file]);
  const names = execFileSync("unzip", ["-Z1", file]).toString().trim().split("\n").sort();
  for (const name of [
    "Planta.svg",
    "Corte-X.svg",
    "Alzado-frontal.svg",
    "aberturas.csv",
    "cantidades.csv",
    "presupuesto.csv",
    "memoria.txt",
    "imagen-1.png",
    "proyecto.kor",
    "revision.json",
  ]) {
    assert.ok(names.includes(name), `${name} en ${names.join(", ")}`);
  }
  const review = JSON.parse(execFileSync("unzip", ["-p", file, "revision.json"], { maxBuffer: 64 << 20 }).toString());
  const stored = await record(page);
  assert.equal(stored.development, "Anteproyecto");
  assert.deepEqual(review.deliverables, stored.deliverables);
  assert.equal(stored.deliverables.length, 11);
  assert.deepEqual(
    stored.deliverables.filter((d) => d.status === "missing").map((d) => d.name),
    [],
  );
  const svg = execFileSync("unzip", ["-p", file, "Planta.svg"], { maxBuffer: 64 << 20 }).toString();
  assert.match(svg, /^<\?xml|^<svg/);
  await page.waitForSelector("#workbench70-review li");
  await page.close();
});
