// Parametric studies, offsets, "Sígueme" and path division from the ribbon.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, standardView, startEmpty } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const objects = (page) => page.evaluate(() => window.korvadelo.model.doc.objects.filter((o) => !o.creator09));
const submit = (page) => page.click("#dialog-buttons [data-action=dialog-submit]");

test("estudio paramétrico colocado y editado; offset, Sígueme y división de un recorrido", async () => {
  const page = await openEditor(app);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await startEmpty(page);
  await standardView(page, "Planta");

  await chooseTool(page, "build", "parametric18");
  await page.waitForSelector("#study-kind");
  assert.equal(await page.textContent("#dialog-title"), "Estudio paramétrico");
  await submit(page);
  await expectToast(page, "Toca una superficie para ubicar celosía de lamas. Esc cancela.");
  await clickAt(page, [0.5, 0.5, 0]);
  await expectToast(page, "Objeto colocado en la elevación de trabajo.");
  let [study] = await objects(page);
  assert.equal(study.params.children.length, 12);
  const id = study.id;

  await page.evaluate((i) => window.korvadelo.setSelection([i]), id);
  await chooseTool(page, "build", "parametric18");
  await page.waitForSelector("#study-count");
  assert.equal(await page.textContent("#dialog-title"), "Editar generador paramétrico");
  await page.fill("#study-count", "1");
  await submit(page);
  await page.waitForFunction(() => document.getElementById("dialog-status").textContent !== "");
  assert.equal(
    await page.textContent("#dialog-status"),
    "Usa medidas de 0.30–60 m, 2–64 piezas, espesor desde 0.03 m y giro de −180 a 180°.",
  );
  await page.fill("#study-count", "6");
  await submit(page);
  await expectToast(page, "Estudio paramétrico actualizado.");
  assert.equal(await lastLabel(page), "Editar generador");
  [study] = await objects(page);
  assert.equal(study.id, id);
  assert.equal(study.params.children.length, 6);

  // A route drawn with the polyline tool, then offset, swept and divided.
  await chooseTool(page, "draw", "route");
  for (const p of [
    [-1.5, -1.2, 0],
    [0.5, -1.2, 0],
    [0.5, -0.4, 0],
  ])
    await clickAt(page, p);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "line"));
  const route = (await objects(page)).find((o) => o.type === "line");
  await page.evaluate((i) => window.korvadelo.setSelection([i]), route.id);
  await chooseTool(page, "draw", "offset");
  await page.waitForSelector("#offset-distance");
  await page.fill("#offset-distance", "0.5");
  await submit(page);
  await expectToast(page, "Contorno paralelo creado.");
  const offset = (await objects(page)).find((o) => o.name === route.name + " · offset");
  assert.ok(offset, "línea paralela creada");
  assert.equal(offset.params.points.length, 3);

  await page.evaluate((i) => window.korvadelo.setSelection([i]), route.id);
  await chooseTool(page, "edit", "followme");
  await page.waitForSelector("#followme-path");
  assert.equal(await page.inputValue("#followme-path"), route.id);
  await submit(page);
  await expectToast(page, "Barrido creado; el recorrido se conserva.");
  assert.ok((await objects(page)).some((o) => o.type === "mesh" && o.name === "Sígueme · tubo"));

  await page.evaluate((i) => window.korvadelo.setSelection([i]), route.id);
  await chooseTool(page, "draw", "divide22");
  await page.waitForSelector("#divide-parts");
  await submit(page);
  await expectToast(page, "Trazado dividido en 4 partes.");
  assert.equal(await lastLabel(page), "Dividir trazado");
  const marks = (await objects(page)).find((o) => o.name === "Divisiones de " + route.name);
  assert.equal(marks.params.children.length, 6);
  assert.deepEqual(errors, []);
});
