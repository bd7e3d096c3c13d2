// The other drawing and editing tools with the pointer: polygon closing, circle, dimension, tape,
// smooth curve (65th point refused), arcs, freehand, the placing tools, the eraser, a face from
// lines, moving an edge and deleting a mesh face.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, standardView, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const count = (page) => page.evaluate(() => window.korvadelo.model.doc.objects.length);

test("polígono, círculo, cota, cinta, curva, arcos y mano alzada en la vista en planta", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await standardView(page, "Planta");

  // Polygon: a click near the first vertex after three closes it.
  await chooseTool(page, "draw", "polygon");
  for (const p of [
    [-2.5, -1, 0],
    [-1, -1, 0],
    [-1, 0, 0],
  ])
    await clickAt(page, p);
  await clickAt(page, [-2.45, -0.95, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Polígono"));
  assert.equal((await objectsOf(page, "profile")).find((o) => o.name === "Polígono").params.points.length, 3);

  await chooseTool(page, "draw", "circle");
  await clickAt(page, [1, -0.8, 0]);
  await clickAt(page, [1.4, -0.8, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Perfil circular"));

  await chooseTool(page, "draw", "measure");
  await clickAt(page, [-2.5, 1, 0]);
  await clickAt(page, [-1, 1, 0]);
  assert.equal((await objectsOf(page, "dimension")).length, 1);

  await chooseTool(page, "draw", "tape42");
  const before = await count(page);
  await clickAt(page, [0, 0, 0]);
  await clickAt(page, [2, 0, 0]);
  await expectToast(page, "Distancia: 2.000 m");
  assert.equal(await count(page), before, "la cinta no crea objetos");

  // Curve: 64 control points at most; Enter creates it and returns to selection.
  await chooseTool(page, "draw", "curve16");
  await page.evaluate(() => {
    const tool = window.korvadelo.toolbox.current();
    for (let i = 0; i < 64; i++) tool.typedPoint([i * 0.05 - 1.6, 1.3 + 0.2 * Math.sin(i / 4), 0]);
  });
  await clickAt(page, [2, 1.4, 0]);
  await expectToast(page, "La curva admite hasta 64 puntos de control. Confirma con Enter o Terminar curva.");
  await page.click("#draw-finish");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Curva suave"));
  assert.equal(await page.evaluate(() => window.korvadelo.state.tool), "select");
  const curve = (await objectsOf(page, "line")).find((o) => o.name === "Curva suave");
  assert.equal(curve.params.curve16.controls.length, 64);

  // Arc by three points: collinear fails and keeps the first two; then it is made.
  await chooseTool(page, "draw", "arc3p50");
  await clickAt(page, [0, 0, 0]);
  assert.equal(await page.textContent("#tool-hint"), "Marca el punto intermedio del arco.");
  await clickAt(page, [1, 0, 0]);
  await clickAt(page, [2, 0, 0]);
  await expectToast(page, "Los puntos son colineales; cambia el punto intermedio.");
  assert.equal(await page.evaluate(() => window.korvadelo.state.pendingPoints.length), 2);
  await clickAt(page, [2, 0.6, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Arco por 3 puntos"));

  // Arc by its centre and a dialog.
  await chooseTool(page, "draw", "arc16");
  await clickAt(page, [2.5, 0.5, 0]);
  await page.waitForSelector("#exact-radius");
  await page.fill("#exact-radius", "0.5");
  await page.fill("#exact-angle", "180");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Arco"));
  const arc = (await objectsOf(page, "line")).find((o) => o.name === "Arco");
  assert.deepEqual(arc.params.curve16, { kind: "arc", radius: 0.5, start: 0, angle: 180, segments: 48 });

  // Freehand: press, drag, release.
  await chooseTool(page, "draw", "freehand50");
  const a = await toScreen(page, [-2, 0.3, 0]);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) await page.mouse.move(a.x + i * 12, a.y + Math.sin(i) * 10);
  await page.mouse.up();
  await expectToast(page, "Trazo creado en el plano de trabajo.");
  const stroke = (await objectsOf(page, "line")).find((o) => o.name === "Trazo a mano alzada");
  assert.ok(stroke.params.points.length >= 5);
  await page.close();
});

test("herramientas de colocación, borrador, cara desde líneas, arista y cara de malla", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await standardView(page, "Planta");
  const placed = [
    ["build", "cylinder", [-2.5, 1.2, 0], "Columna"],
    ["build", "roof", [-2.5, -0.9, 0], "Cubierta"],
    ["build", "stair", [0, 1.2, 0], "Escalera"],
    ["build", "column", [1, 1.2, 0], "Columna rectangular"],
    ["build", "beam", [1.5, 1.2, 0], "Viga rectangular"],
    ["build", "screed", [-1, -1, 0], "Contrapiso"],
  ];
  for (const [tab, tool, p, name] of placed) {
    await chooseTool(page, tab, tool);
    await clickAt(page, p);
    await page.waitForFunction((n) => window.korvadelo.model.doc.objects.some((o) => o.name === n), name);
    // The properties panel opens on the new piece; closed again, the view keeps its size.
    if (await page.isVisible("#panel-close")) await page.click("#panel-close");
  }
  const roof = (await objectsOf(page, "roof"))[0];
  assert.equal(roof.material, "dark");
  const column = (await objectsOf(page, "box")).find((o) => o.name === "Columna rectangular");
  assert.equal(column.material, "concrete");
  assert.equal(column.bim.category, "Columna");
  await page.keyboard.press("Escape");
  for (let i = 0; i < placed.length; i++) await page.keyboard.press("Control+z");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.length === 1);

  // Four lines around a square, a face made from them, then the middle segment of a route erased.
  await chooseTool(page, "draw", "line");
  const square = [
    [-2, -1, 0],
    [0, -1, 0],
    [0, 1, 0],
    [-2, 1, 0],
  ];
  for (let i = 0; i < 4; i++) {
    await clickAt(page, square[i]);
    await clickAt(page, square[(i + 1) % 4]);
  }
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.filter((o) => o.type === "line").length === 4);
  const lineIds = (await objectsOf(page, "line")).map((l) => l.id);
  await page.evaluate((ids) => window.korvadelo.setSelection(ids), lineIds);
  await chooseTool(page, "edit", "face42");
  await expectToast(page, "Cara creada. Las líneas originales se conservaron.");
  assert.equal((await objectsOf(page, "profile")).length, 1);

  await chooseTool(page, "draw", "route");
  for (const p of [
    [1, -1.2, 0],
    [1.5, -1.2, 0],
    [2, -1.2, 0],
    [2.5, -1.2, 0],
  ])
    await clickAt(page, p);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Recorrido"));
  await chooseTool(page, "edit", "eraser42");
  await clickAt(page, [-1, 0, 0]);
  await expectToast(page, "El borrador actúa solo sobre líneas independientes, no sobre caras u objetos BIM.");
  await clickAt(page, [1.75, -1.2, 0]);
  await expectToast(page, "Segmento eliminado. Usa Deshacer para recuperarlo.");
  const routes = (await objectsOf(page, "line")).filter((l) => l.name === "Recorrido");
  assert.deepEqual(
    routes.map((r) => r.params.points.length),
    [2, 2],
  );

  // A box: move its top edge inwards (it becomes a mesh), then delete one of its faces.
  await chooseTool(page, "draw", "box");
  await clickAt(page, [0.5, 0.5, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "box"));
  await standardView(page, "Vista 3D");
  const box = (await objectsOf(page, "box"))[0];
  await page.evaluate((id) => window.korvadelo.setSelection([id]), box.id);
  await chooseTool(page, "edit", "edge41");
  await clickAt(page, [2, 0.5, 3]);
  await page.waitForSelector("#exact-dy");
  await page.fill("#exact-dy", "0.5");
  await page.keyboard.press("Enter");
  await expectToast(page, "Arista desplazada. Usa Deshacer para revertir.");
  assert.equal((await page.evaluate((id) => window.korvadelo.model.get(id), box.id)).type, "mesh");
  await chooseTool(page, "edit", "delete-face61");
  await clickAt(page, [2, 2, 3]);
  await expectToast(page, "Cara borrada. La pieza abierta puede quedar fuera de cantidades; Deshacer la recupera.");
  assert.equal(await lastLabel(page), "Borrar cara de malla");
  await page.close();
});
