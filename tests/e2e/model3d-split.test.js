// Splitting faces with the pointer: a rectangle on the top face of a box is pulled alone; a
// rectangle on a free-mesh face splits it into a region that is pulled alone; undo of each step.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, shot, standardView, startEmpty, toScreen } from "./model3d-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

/** Drags the face under a world point up the screen by `pixels`. */
async function pullUp(page, point, pixels) {
  const s = await toScreen(page, point);
  await page.mouse.move(s.x, s.y, { steps: 2 });
  await page.mouse.down();
  await page.mouse.move(s.x, s.y - pixels / 2, { steps: 5 });
  await page.mouse.move(s.x, s.y - pixels, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Levantar superficie");
}

test("un rectángulo sobre la cara superior de una caja se levanta solo", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "box");
  await clickAt(page, [0, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "box"));
  // Close enough that the box's edge midpoints are farther than the snap radius from the clicks.
  await standardView(page, "Encuadrar modelo");
  await chooseTool(page, "draw", "rect");
  await clickAt(page, [1, 1, 3]);
  await clickAt(page, [2, 2, 3]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "profile"));
  const [rect] = await objectsOf(page, "profile");
  assert.ok(Math.abs(rect.pos[2] - 3) < 1e-6, "el rectángulo queda sobre la cara superior");
  await chooseTool(page, "edit", "extrude");
  // Off the diagonal of the rectangle's two triangles, as a user's touch nearly always is. The drag
  // ends more than a snap radius away from the box top's centre and edges: over a snap the pull
  // would take that point's height, which is the face's own.
  await pullUp(page, [1.4, 1.65, 3], 25);
  const [pulled] = await objectsOf(page, "profile");
  const [box] = await objectsOf(page, "box");
  assert.ok(pulled.params.h > 0, "solo el rectángulo sube");
  assert.equal(box.params.h, 3, "la caja no cambia");
  await waitForFrame(page);
  await shot(page, "model3d-split-box");
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Levantar superficie");
  assert.equal((await objectsOf(page, "profile"))[0].params.h, 0);
  await page.close();
});

test("un rectángulo divide la cara de una malla libre y solo esa parte se levanta", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  // A layered floor, made free geometry: a group of one mesh per layer.
  await chooseTool(page, "build", "floor");
  await clickAt(page, [0, 0, 0]);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.name === "Piso compuesto"));
  await chooseTool(page, "edit", "free-bim61");
  await expectToast(page, "Geometría libre creada. Deshacer recupera el elemento BIM paramétrico.");
  const [group] = await objectsOf(page, "group").then((list) => list.filter((g) => g.name === "Piso compuesto"));
  assert.equal(group.params.children.length, 4);
  assert.ok(group.params.children.every((c) => c.type === "mesh"));

  await chooseTool(page, "draw", "rect");
  await clickAt(page, [1.5, 1.5, 0.27]);
  await clickAt(page, [3.5, 3, 0.27]);
  await expectToast(page, "Cara dividida. Usa Levantar para editar el rectángulo.");
  assert.equal(await lastLabel(page), "Dividir cara con rectángulo");
  const split = (await objectsOf(page, "group")).find((g) => g.id === group.id);
  const top = split.params.children.find((c) => c.name === "Acabado de piso");
  assert.deepEqual([...new Set(top.params.faceRegions61)].sort(), [0, 1], "la cara tiene una región nueva");

  await chooseTool(page, "edit", "extrude");
  await pullUp(page, [2.5, 2.2, 0.27], 50);
  await waitForFrame(page);
  await shot(page, "model3d-split-mesh");
  const pulled = (await objectsOf(page, "group"))
    .find((g) => g.id === group.id)
    .params.children.find((c) => c.name === "Acabado de piso");
  const zs = pulled.params.positions.filter((_, i) => i % 3 === 2);
  assert.ok(Math.max(...zs) > 0.27 + 0.05, "la región sube");
  const regions = new Set(pulled.params.faceRegions61);
  assert.equal(regions.size, 6, "la base, el rectángulo y cuatro lados");
  // The rest of the face stays where it was: its corners are still at 0.27.
  const corner = pulled.params.positions.findIndex(
    (v, i) =>
      i % 3 === 0 &&
      v === 0 &&
      pulled.params.positions[i + 1] === 0 &&
      Math.abs(pulled.params.positions[i + 2] - 0.27) < 1e-6,
  );
  assert.ok(corner >= 0, "la esquina de la cara sigue en su sitio");

  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Levantar superficie");
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Dividir cara con rectángulo");
  const restored = (await objectsOf(page, "group"))
    .find((g) => g.id === group.id)
    .params.children.find((c) => c.name === "Acabado de piso");
  assert.equal(restored.params.faceRegions61, undefined);
  await page.close();
});

test("dibujar un rectángulo que cruza una cara plana a la misma altura la divide en caras independientes", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await chooseTool(page, "draw", "rect");
  await clickAt(page, [0, 0, 0]);
  await clickAt(page, [4, 4, 0]);
  await clickAt(page, [3, 1, 0]);
  await clickAt(page, [5, 3, 0]);
  await expectToast(page, "Intersección creada: 3 caras independientes.");
  assert.equal(await lastLabel(page), "Dibujar y dividir caras");
  assert.equal((await objectsOf(page, "profile")).length, 3);
  await waitForFrame(page);
  await shot(page, "model3d-split-faces");
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Dibujar y dividir caras");
  assert.equal((await objectsOf(page, "profile")).length, 1);
  await page.close();
});
