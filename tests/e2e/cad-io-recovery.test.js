// The progress history as a user meets it: no points on a fresh drawing; a point kept in one
// session becomes the older point of the next; "Recuperar anterior" asks first, brings that state
// back over the open drawing, and Undo returns to the drawing that was open.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openCad, waitForPaintedFrame } from "./cad-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const QUESTION = "Se protegerá primero el dibujo abierto y después se restaurará el progreso seleccionado. ¿Continuar?";

const entities = (page) => page.evaluate(() => window.UlmaCadCivilAPI.getObjects());
const status = (page) => page.textContent("#cad-status");

const addLine = (page, x) =>
  page.evaluate(
    (x) => window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x, y: 0 }, b: { x, y: 5 } }], "prueba"),
    x,
  );

/**
 * "↻ Guardar progreso": the drawing saved and a recovery point written now. The progress notice
 * shows the time of a point once it is written (by this click or by the automatic point of the
 * change, whichever ran first), which is the first point of each page session here.
 */
async function saveProgress(page) {
  await page.click('[data-tab="archivo"]');
  await page.click("#cad-save-progress");
  await page.waitForFunction(
    () => document.getElementById("cad-status").textContent === "Progreso guardado en el navegador",
  );
  await page.waitForFunction(() => /^Autoguardado \d/.test(document.getElementById("cad-progress").textContent));
}

/** Opens "⏱ Historial de progreso"; returns its lines and whether each button can be used. */
async function openHistory(page) {
  await page.click('[data-tab="archivo"]');
  await page.click("#cad-history");
  await page.waitForSelector("#cad-history-dialog");
  return page.evaluate(() => {
    const dialog = document.getElementById("cad-history-dialog");
    const button = (text) => [...dialog.querySelectorAll("button")].find((b) => b.textContent === text);
    return {
      lines: [...dialog.querySelectorAll("p")].map((p) => p.textContent),
      older: !button("Recuperar anterior").disabled,
      latest: !button("Recuperar última").disabled,
    };
  });
}

test("Historial de progreso brings the older point back over the open drawing, and Undo returns to it", async () => {
  const page = await openCad(app);

  // a fresh drawing has no points to offer
  const empty = await openHistory(page);
  assert.deepEqual(empty.lines.slice(0, 3), [
    "UlmaCAD protege los cambios en el dispositivo. Los puntos automáticos no reemplazan las copias DWG, DXF o el respaldo editable.",
    "Última: no disponible",
    "Anterior: no disponible",
  ]);
  assert.deepEqual([empty.older, empty.latest], [false, false]);
  await page.keyboard.press("Escape");
  await page.waitForSelector("#cad-history-dialog", { state: "detached" });

  // first session: one line, kept as a point
  await addLine(page, 0);
  await saveProgress(page);
  // the next session opens the saved drawing; its first point moves the earlier one to "Anterior"
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  await waitForPaintedFrame(page);
  assert.equal((await entities(page)).length, 1);
  assert.equal(await page.textContent("#cad-progress"), "Autoguardado activo");
  await addLine(page, 3);
  await saveProgress(page);

  const both = await openHistory(page);
  assert.match(both.lines[1], /^Última: \d/);
  assert.match(both.lines[2], /^Anterior: \d/);
  assert.deepEqual([both.older, both.latest], [true, true]);

  // declining the question changes nothing and keeps the dialog open
  const asked = [];
  page.once("dialog", (d) => {
    asked.push(d.message());
    d.dismiss();
  });
  await page.click('#cad-history-dialog button:text-is("Recuperar anterior")');
  assert.deepEqual(asked, [QUESTION]);
  assert.equal((await entities(page)).length, 2);
  assert.equal(await page.isVisible("#cad-history-dialog"), true);

  page.once("dialog", (d) => {
    asked.push(d.message());
    d.accept();
  });
  await page.click('#cad-history-dialog button:text-is("Recuperar anterior")');
  await page.waitForSelector("#cad-history-dialog", { state: "detached" });
  assert.equal(await status(page), "Recuperados 1 objetos CAD. El dibujo actual quedó respaldado.");
  assert.deepEqual(asked, [QUESTION, QUESTION]);
  const restored = await entities(page);
  assert.deepEqual(
    restored.map((e) => [e.type, e.a.x, e.b.y]),
    [["line", 0, 5]],
  );

  // the drawing that was open is one Undo away
  await page.keyboard.press("Control+z");
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 2);
  assert.deepEqual(
    (await entities(page)).map((e) => e.a.x),
    [0, 3],
  );
  await page.close();
});
