import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import {
  activeTool,
  clickAt,
  moveTo,
  objects,
  openCad,
  paintedTexts,
  recordCanvasTexts,
  showEntities,
  statusText,
  typeOnCanvas,
} from "./cad-tools-page.js";

let app;
before(async () => {
  app = await startApp();
  await recordCanvasTexts(app.context);
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });
const geometry = (e) => {
  const out = { type: e.type };
  for (const key of ["a", "b", "pts", "dimOffset"]) if (key in e) out[key] = e[key];
  return out;
};

test("L, dos clics cerca de extremos de una línea existente y Enter: la línea exacta", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "line", a: P(-3.14159, 1.23456), b: P(4.5, -2.25) }], { zoom: 40 });
  await typeOnCanvas(page, "L");
  assert.equal(await activeTool(page), "line");
  // 4 and 5 pixels off the endpoints: the end snap puts the points exactly on them.
  await clickAt(page, P(-3.14159 + 0.1, 1.23456 - 0.05));
  assert.match(await statusText(page), /Punto inicial fijado|OSNAP/);
  await moveTo(page, P(4.5 - 0.08, -2.25 + 0.09));
  assert.equal(await statusText(page), "OSNAP · PUNTO FINAL · clic para conectar");
  await clickAt(page, P(4.5 - 0.08, -2.25 + 0.09));
  await page.keyboard.press("Enter");
  const list = await objects(page);
  assert.equal(list.length, 2);
  // The first point has no base point and stays exact; the second is rounded to 0.001.
  assert.deepEqual(geometry(list[1]), { type: "line", a: P(-3.14159, 1.23456), b: P(4.5, -2.25) });
  assert.equal(list[1].layer, "General");
  // The line was finished by its second point; Enter then ends the command.
  assert.equal(await statusText(page), "Comando terminado · Enter o espacio para repetir");
  assert.equal(await activeTool(page), "select");
  await page.close();
});

test("polilínea con el botón Finalizar", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { zoom: 40 });
  await page.click("#cad-ribbon [data-tab='dibujo']");
  await page.click("#cad-tool-poly");
  const finish = page.locator("#cad-poly-finish");
  assert.equal(await finish.isVisible(), false);
  await clickAt(page, P(0, 0));
  assert.equal(await finish.isDisabled(), true, "con un vértice aún no se puede terminar");
  await typeOnCanvas(page, "@4,0", null);
  await page.keyboard.press("Enter");
  await typeOnCanvas(page, "@0,3");
  assert.equal(await statusText(page), "Polilínea: vértice añadido · Enter para terminar");
  assert.equal(await finish.isDisabled(), false);
  await finish.click();
  assert.equal(await statusText(page), "Polilínea terminada");
  const list = await objects(page);
  assert.deepEqual(geometry(list[0]), { type: "poly", pts: [P(0, 0), P(4, 0), P(4, 3)] });
  assert.equal(await finish.isVisible(), false);
  await page.close();
});

test("rectángulo por lados escritos: en el panel dinámico y en la línea de comandos", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { zoom: 40 });
  await typeOnCanvas(page, "REC");
  await clickAt(page, P(1, 1));
  await moveTo(page, P(-2, -1));
  // Digits typed on the canvas go to the ANCHO field, ";" moves to ALTO.
  await page.keyboard.type("5;3");
  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll("#cad-dyn label span")].map((s) => s.textContent)),
    ["ANCHO (m)", "ALTO (m)"],
  );
  assert.equal(await page.inputValue("#cad-dyn-1"), "5");
  assert.equal(await page.inputValue("#cad-dyn-2"), "3");
  await page.keyboard.press("Enter");
  assert.equal(await statusText(page), "Rectángulo creado");
  let list = await objects(page);
  assert.deepEqual(
    geometry(list[0]),
    { type: "rect", a: P(1, 1), b: P(-4, -2) },
    "los lados siguen el lado del cursor",
  );

  await clickAt(page, P(5, 3));
  await moveTo(page, P(7, 4));
  await page.fill("#cad-command", "-2,5;4");
  await page.press("#cad-command", "Enter");
  list = await objects(page);
  assert.deepEqual(geometry(list[1]), { type: "rect", a: P(5, 3), b: P(2.5, 7) });
  assert.equal(await statusText(page), "Rectángulo creado");
  await page.close();
});

test("círculo por centro y radio escrito", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { zoom: 40 });
  await typeOnCanvas(page, "C");
  await clickAt(page, P(2, 1));
  await moveTo(page, P(2, 4));
  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll("#cad-dyn label span")].map((s) => s.textContent)),
    ["LONGITUD (m)", "ÁNGULO"],
  );
  await typeOnCanvas(page, "2.5");
  const list = await objects(page);
  assert.deepEqual(geometry(list[0]), { type: "circle", a: P(2, 1), b: P(2, 3.5) });
  assert.equal(await statusText(page), "Círculo creado");
  await page.close();
});

test("la cota muestra su longitud y la unidad del dibujo", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { zoom: 40 });
  await page.click("#cad-ribbon [data-tab='anotar']");
  await page.click("#cad-tool-dim");
  await typeOnCanvas(page, "0,0");
  await typeOnCanvas(page, "@3,4");
  const [dim] = await objects(page);
  assert.deepEqual(geometry(dim), { type: "dim", a: P(0, 0), b: P(3, 4), dimOffset: 0 });
  assert.equal(dim.layer, "Cotas");
  assert.equal(await statusText(page), "Cota creada · 5.00 m");
  await paintedTexts(page);
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  assert.ok((await paintedTexts(page)).includes("5.00 m"), "el texto pintado de la cota");
  await page.close();
});

test("Escape deja cualquier herramienta para la selección", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "line", a: P(0, 0), b: P(1, 0) }], { zoom: 40 });
  for (const [word, points] of [
    ["PL", [P(0, 2), P(1, 3)]],
    ["A", [P(0, 2)]],
    ["REC", [P(0, 2)]],
    ["DIM", []],
    ["T", []],
  ]) {
    await typeOnCanvas(page, word);
    for (const p of points) await clickAt(page, p);
    await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length);
    await page.keyboard.press("Escape");
    assert.equal(await activeTool(page), "select", word);
    assert.equal(await statusText(page), "Comando cancelado · selección borrada");
    assert.equal(
      await page.locator("#cad-prompt").textContent(),
      "SELECCIÓN · dos clics o arrastra · izquierda→derecha: VENTANA · derecha→izquierda: CRUCE",
    );
    assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getDraftPath().length), 0);
  }
  assert.equal((await objects(page)).length, 1, "nada se creó");
  await page.close();
});
