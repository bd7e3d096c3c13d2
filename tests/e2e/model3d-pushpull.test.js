// Push-pull with the pointer: a rectangle drawn on the ground becomes a box by dragging its face,
// a typed distance adjusts it, a press without a drag latches the face; undo of each step.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { assertClose, expectToast, openEditor, waitForFrame } from "./shell-helpers.js";
import { chooseTool, clickAt, lastLabel, objectsOf, shot, startEmpty, toScreen } from "./model3d-page.js";
import { makeObject, newDocument } from "../../web/src/model/index.js";
import { gridBox } from "../grid-box.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

async function drawRectangle(page, a, b) {
  await chooseTool(page, "draw", "rect");
  await clickAt(page, a);
  await clickAt(page, b);
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.type === "profile"));
}

test("rectángulo en el suelo → caja arrastrando su cara, luego una medida escrita; Deshacer", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await drawRectangle(page, [0, 0, 0], [2, 2, 0]);
  await chooseTool(page, "edit", "extrude");
  const centre = await toScreen(page, [1, 1, 0]);
  await page.mouse.move(centre.x, centre.y, { steps: 3 });
  await waitForFrame(page);
  assert.equal(
    await page.evaluate(() => window.korvadelo.viewport.overlayRoot.children.some((n) => n.isMesh && n.visible)),
    true,
    "la cara se resalta",
  );
  await page.mouse.down();
  await page.mouse.move(centre.x, centre.y - 60, { steps: 6 });
  await page.mouse.move(centre.x, centre.y - 120, { steps: 6 });
  await waitForFrame(page);
  await shot(page, "model3d-pull-drag");
  assert.equal((await objectsOf(page, "profile"))[0].params.h, 0, "mientras se arrastra nada se registra");
  await page.mouse.up();
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Levantar superficie");
  const [pulled] = await objectsOf(page, "profile");
  assert.ok(pulled.params.h > 0.3, `la caja tiene altura (${pulled.params.h})`);
  assertClose(pulled.params.h * 10, Math.round(pulled.params.h * 10), 1e-6, "altura múltiplo del paso de imán");
  await waitForFrame(page);
  await shot(page, "model3d-pull-box");

  // Typing a distance right after adjusts the last pull from the face's state before it.
  await page.keyboard.type("1.5");
  assert.equal(await page.inputValue("#pull-distance"), "1.5");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Ajustar distancia");
  assert.equal((await objectsOf(page, "profile"))[0].params.h, 1.5);

  // Undo twice: the rectangle is flat again.
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Ajustar distancia");
  await page.keyboard.press("Control+z");
  await expectToast(page, "Deshacer: Levantar superficie");
  assert.equal((await objectsOf(page, "profile"))[0].params.h, 0);
  await page.close();
});

test("tocar y soltar engancha la cara; mover y tocar otra vez confirma; una medida escrita la fija; Escape la devuelve", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  await drawRectangle(page, [0, 0, 0], [2, 2, 0]);
  await chooseTool(page, "edit", "extrude");
  const centre = await toScreen(page, [1, 1, 0]);
  await page.mouse.move(centre.x, centre.y, { steps: 2 });
  await page.mouse.click(centre.x, centre.y);
  await expectToast(page, "Cara enganchada · mueve, toca otra vez o medida + Enter");
  await page.mouse.move(centre.x, centre.y - 80, { steps: 5 });
  await page.mouse.click(centre.x, centre.y - 80);
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Levantar superficie");
  const h1 = (await objectsOf(page, "profile"))[0].params.h;
  assert.ok(h1 > 0, "confirmada con el segundo toque");

  // Latch the top again, type 0.75 and Enter: "Ajustar distancia" from that state.
  const top = await toScreen(page, [1, 1, h1]);
  await page.mouse.move(top.x, top.y, { steps: 2 });
  await page.mouse.click(top.x, top.y);
  await page.keyboard.type("0.75");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Ajustar distancia");
  assertClose((await objectsOf(page, "profile"))[0].params.h, h1 + 0.75, 1e-9, "altura");

  // Escape during a latch puts the face back and records nothing.
  const count = await page.evaluate(() => window.korvadelo.model.undoStack.length);
  const top2 = await toScreen(page, [1, 1, h1 + 0.75]);
  await page.mouse.move(top2.x, top2.y, { steps: 2 });
  await page.mouse.click(top2.x, top2.y);
  await page.mouse.move(top2.x, top2.y - 50, { steps: 4 });
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => window.korvadelo.model.undoStack.length), count);
  assertClose((await objectsOf(page, "profile"))[0].params.h, h1 + 0.75, 1e-9, "sin cambios");
  assert.equal(await lastLabel(page), "Ajustar distancia");
  await page.close();
});

test("malla libre grande: la vista previa sigue cada movimiento en el mismo nodo y al soltar se registra esa misma malla", async () => {
  const page = await openEditor(app);
  await startEmpty(page);
  const doc = newDocument();
  const mesh = makeObject("mesh", gridBox(22), { name: "Malla grande" }); // 5,808 triangles
  doc.objects.push(mesh);
  await page.evaluate((d) => window.korvadelo.documents.openDocument(d), doc);
  await page.evaluate(() => window.korvadelo.viewport.fit());
  await waitForFrame(page);
  await chooseTool(page, "edit", "extrude");
  const start = await toScreen(page, [5.3, 4.7, 2]);
  await page.mouse.move(start.x, start.y, { steps: 2 });
  await page.mouse.down();

  /** The preview node of the mesh: its id, the highest z shown, the bounds and the positions. */
  const shown = () =>
    page.evaluate((id) => {
      const node = window.korvadelo.viewport.overlayRoot.children.find((n) => n.userData.objectId === id);
      if (!node) return null;
      let piece = null;
      node.traverse((n) => {
        if (!piece && n.isMesh) piece = n;
      });
      const g = piece.geometry;
      const p = g.attributes.position.array;
      let top = -Infinity;
      for (let i = 2; i < p.length; i += 3) top = Math.max(top, p[i]);
      return {
        uuid: node.uuid,
        top,
        boxTop: g.boundingBox?.max.z,
        positions: Array.from(p),
        normal: g.attributes.normal,
      };
    }, mesh.id);

  await page.mouse.move(start.x, start.y - 30, { steps: 3 });
  await page.waitForFunction(() => /Distancia: /.test(document.getElementById("draw-readout").textContent));
  await waitForFrame(page);
  const first = await shown();
  assert.ok(first, "la vista previa está en la escena");
  await page.mouse.move(start.x, start.y - 90, { steps: 6 });
  await waitForFrame(page);
  await shot(page, "model3d-pull-big-mesh");
  const last = await shown();
  assert.equal(last.uuid, first.uuid, "un solo nodo de vista previa durante el arrastre");
  assert.ok(last.top > first.top && first.top > 2, `la cara sube con el puntero (${first.top} → ${last.top})`);
  assertClose(last.boxTop, last.top, 1e-6, "los límites siguen a la cara");
  assert.equal((await objectsOf(page, "mesh"))[0].params.positions.length, mesh.params.positions.length);
  assert.deepEqual((await objectsOf(page, "mesh"))[0].params.positions, mesh.params.positions, "nada registrado aún");

  await page.mouse.up();
  await page.waitForFunction(() => window.korvadelo.model.undoStack.at(-1)?.label === "Levantar superficie");
  const [pulled] = await objectsOf(page, "mesh");
  // What is recorded is what was shown, coordinate by coordinate at the buffer's precision.
  assert.deepEqual(Array.from(Float32Array.from(pulled.params.positions)), last.positions);
  const top = Math.max(...pulled.params.positions.filter((_, i) => i % 3 === 2));
  assertClose((top - 2) * 10, Math.round((top - 2) * 10), 1e-6, "subida múltiplo del paso de imán");
  pulled.params.positions.forEach((v, i) => {
    const before = mesh.params.positions[i];
    if (i % 3 === 2 && before === 2) assert.equal(v, top, `vértice ${(i - 2) / 3} de la cara de arriba`);
    else assert.equal(v, before, `coordenada ${i} quieta`);
  });
  await page.close();
});
