import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import path from "node:path";
import { startApp } from "./harness.js";
import {
  clickAt,
  moveTo,
  nextFrame,
  objects,
  openCad,
  screenOf,
  showEntities,
  statusText,
  typeOnCanvas,
} from "./cad-tools-page.js";

/** A screenshot for a person to look at, when KORVADELO_SCREENSHOTS names a folder. */
async function shot(page, name) {
  if (process.env.KORVADELO_SCREENSHOTS)
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, name) });
}

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });
const line = (x1, y1, x2, y2) => ({ type: "line", a: P(x1, y1), b: P(x2, y2) });
const selected = (page) =>
  page.evaluate(() => window.UlmaCadCivilAPI.getSelectedObjects().map((e) => JSON.stringify(e)));
const close = (a, b) => Math.abs(a.x - b.x) < 1e-9 && Math.abs(a.y - b.y) < 1e-9;

/** A mouse drag between two drawing points, through a middle point. */
async function dragBetween(page, from, to) {
  const a = await screenOf(page, from);
  const b = await screenOf(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2);
  await page.mouse.move(b.x, b.y);
  await nextFrame(page);
  await page.mouse.up();
}

async function undo(page) {
  await page.locator("#cad-overlay").focus();
  await page.keyboard.press("Control+z");
}

test("ventana de izquierda a derecha y cruce de derecha a izquierda con el ratón", async () => {
  const page = await openCad(app);
  await showEntities(page, [line(-4, 0, 4, 0), line(-1, 1, 1, 1)], { zoom: 40 });
  await typeOnCanvas(page, "V");
  await dragBetween(page, P(-2, -1), P(2, 2));
  assert.equal(await page.locator("#cad-status").textContent(), "1 objeto(s) seleccionados · VENTANA");
  assert.equal((await selected(page)).length, 1);
  await page.keyboard.press("Escape");
  await dragBetween(page, P(2, 2), P(-2, -1));
  assert.equal(await page.locator("#cad-status").textContent(), "2 objeto(s) seleccionados · CRUCE");
  await shot(page, "cad-edit-crossing.png");
  await page.close();
});

test("mover con desplazamiento escrito, copiar y girar 90; deshacer cada uno", async () => {
  const page = await openCad(app);
  await showEntities(page, [line(0, 0, 4, 0)], { zoom: 40 });
  await typeOnCanvas(page, "V");
  await clickAt(page, P(2, 0));
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getSelectedObjects().length === 1);

  await typeOnCanvas(page, "M");
  await clickAt(page, P(0, 0));
  await typeOnCanvas(page, "@1,2");
  assert.equal(await statusText(page), "MOVE aplicado a 1 objeto(s)");
  let list = await objects(page);
  assert.ok(close(list[0].a, P(1, 2)) && close(list[0].b, P(5, 2)), JSON.stringify(list[0]));
  await undo(page);
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects()[0].a.x === 0);

  await page.keyboard.press("Escape");
  await typeOnCanvas(page, "CO");
  await clickAt(page, P(2, 0));
  await typeOnCanvas(page, "@0,3");
  assert.equal(await statusText(page), "COPY aplicado a 1 objeto(s)");
  list = await objects(page);
  assert.equal(list.length, 2);
  assert.ok(close(list[1].a, P(2 - 2, 3)), JSON.stringify(list[1]));
  await undo(page);
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 1);

  await page.keyboard.press("Escape");
  await typeOnCanvas(page, "V");
  await clickAt(page, P(2, 0));
  await typeOnCanvas(page, "RO");
  await clickAt(page, P(0, 0));
  await page.locator("#cad-rotate-reference").waitFor({ state: "visible" });
  await typeOnCanvas(page, "90");
  assert.equal(await statusText(page), "ROTATE aplicado a 1 objeto(s)");
  list = await objects(page);
  assert.ok(close(list[0].b, P(0, 4)), JSON.stringify(list[0]));
  await undo(page);
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects()[0].b.x === 4);
  await page.close();
});

test("recortar con un clic el tramo de una línea entre otras dos; deshacer", async () => {
  const page = await openCad(app);
  await showEntities(page, [line(-4, 0, 4, 0), line(-1, -2, -1, 2), line(1, -2, 1, 2)], { zoom: 40 });
  await page.click("#cad-ribbon [data-tab='modificar']");
  await page.click("#cad-tool-trim");
  await page.locator("#cad-trim-bar").waitFor({ state: "visible" });
  await clickAt(page, P(0, 0));
  assert.equal(await statusText(page), "Tramo recortado · toca otro tramo o pulsa Esc");
  const list = await objects(page);
  const horizontal = list.filter((e) => e.a.y === 0 && e.b.y === 0).map((e) => [e.a.x, e.b.x]);
  assert.deepEqual(horizontal, [
    [-4, -1],
    [1, 4],
  ]);
  await shot(page, "cad-edit-trim.png");
  await undo(page);
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 3);
  await page.close();
});

test("empalme de dos líneas con radio 1: el arco exacto; deshacer", async () => {
  const page = await openCad(app);
  await showEntities(page, [line(0, 0, 10, 0), line(0, 0, 0, 10)], { center: P(4, 4), zoom: 40 });
  page.once("dialog", (dialog) => dialog.accept("1"));
  await typeOnCanvas(page, "F");
  await clickAt(page, P(5, 0));
  await clickAt(page, P(0, 5));
  assert.equal(await statusText(page), "Empalme aplicado");
  const list = await objects(page);
  const arc = list.find((e) => e.type === "arc");
  assert.ok(arc, "an arc was added");
  const want = [P(1, 0), P(1 - Math.SQRT1_2, 1 - Math.SQRT1_2), P(0, 1)];
  arc.pts.forEach((p, k) => assert.ok(close(p, want[k]), `${JSON.stringify(p)} ≠ ${JSON.stringify(want[k])}`));
  await moveTo(page, P(3, 3));
  await shot(page, "cad-edit-fillet.png");
  await undo(page);
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 2);
  await page.close();
});

test("arrastrar el grip de un extremo con el ratón: vista previa y un paso al soltar; deshacer", async () => {
  const page = await openCad(app);
  await showEntities(page, [line(-3, 0, 3, 0)], { zoom: 40 });
  await typeOnCanvas(page, "V");
  await clickAt(page, P(0, 0));
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getSelectedObjects().length === 1);
  const steps = await page.evaluate(() => window.UlmaCadDiagnostics.revision());
  await dragBetween(page, P(3, 0), P(3, 2.5));
  assert.equal(await statusText(page), "Grip actualizado · geometría modificada");
  const [e] = await objects(page);
  assert.ok(close(e.b, P(3, 2.5)), JSON.stringify(e.b));
  assert.ok(close(e.a, P(-3, 0)));
  assert.ok((await page.evaluate(() => window.UlmaCadDiagnostics.revision())) > steps);
  await undo(page);
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects()[0].b.y === 0);
  await page.close();
});
