// The 2D command line as a user types it: a polyline closed, finished or stepped back by typed
// words, command words with parameters typed on the canvas, every typed point form on the canvas
// and in the command field, zoom about the view centre, and a help sheet of working commands.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { inkAt } from "./cad-page.js";
import {
  activeTool,
  clickAt,
  moveTo,
  nextFrame,
  objects,
  openCad,
  showEntities,
  statusText,
  typeOnCanvas,
} from "./cad-tools-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });
const shape = (e) => {
  const out = { type: e.type };
  for (const key of ["a", "b", "pts"]) if (key in e) out[key] = e[key];
  return out;
};
const draftPath = (page) => page.evaluate(() => window.UlmaCadCivilAPI.getDraftPath());
const objectCount = (page) => page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length);
const near = (a, b) => Math.abs(a - b) < 1e-6;

/** For each drawing point, whether the overlay canvas (rubber band, marks) holds ink around it. */
function overlayInk(page, points, radius = 4) {
  return page.evaluate(
    ({ points, radius }) => {
      const canvas = document.getElementById("cad-overlay");
      const ctx = canvas.getContext("2d");
      const dpr = canvas.width / canvas.getBoundingClientRect().width;
      const { center, pixelsPerUnit: z } = window.UlmaCadCivilAPI.getView();
      const w = canvas.width / dpr;
      const h = canvas.height / dpr;
      return points.map((p) => {
        const sx = Math.round((w / 2 + (p.x - center.x) * z) * dpr);
        const sy = Math.round((h / 2 - (p.y - center.y) * z) * dpr);
        const r = Math.round(radius * dpr);
        const data = ctx.getImageData(sx - r, sy - r, 2 * r + 1, 2 * r + 1).data;
        for (let i = 3; i < data.length; i += 4) if (data[i] > 40) return true;
        return false;
      });
    },
    { points, radius },
  );
}

test("polilínea: U quita su último vértice, C la cierra, y otra herramienta la termina antes de empezar", async () => {
  const page = await openCad(app);
  const earlier = { type: "line", a: P(-4, -3), b: P(-2, -3) };
  await showEntities(page, [earlier], { zoom: 40 });

  await typeOnCanvas(page, "PL");
  for (const p of [P(0, 0), P(4, 0), P(4, 3), P(6, 3)]) await clickAt(page, p);
  await typeOnCanvas(page, "U");
  assert.equal(await statusText(page), "Vértice deshecho · quedan 3 · Enter para terminar");
  assert.equal((await draftPath(page)).length, 4, "tres vértices y el cursor");
  assert.deepEqual((await objects(page)).map(shape), [earlier], "U no tocó la línea anterior");

  await typeOnCanvas(page, "C", " ");
  let list = await objects(page);
  assert.deepEqual(shape(list[1]), { type: "polygon", pts: [P(0, 0), P(4, 0), P(4, 3)] });
  assert.equal(await statusText(page), "Polilínea cerrada · Enter o espacio para repetir");
  assert.equal(await activeTool(page), "select");

  await page.keyboard.press("Enter");
  assert.equal(await activeTool(page), "poly", "Enter repite PL, no C");
  await clickAt(page, P(0, 5));
  await clickAt(page, P(3, 5));
  await page.click("#cad-ribbon [data-tab='dibujo']");
  await page.click("#cad-tool-circle");
  assert.equal(await activeTool(page), "circle");
  list = await objects(page);
  assert.deepEqual(shape(list[2]), { type: "poly", pts: [P(0, 5), P(3, 5)] }, "el botón Círculo terminó la polilínea");
  await page.click("#cad-undo");
  assert.equal(await objectCount(page), 2, "un deshacer quita la polilínea entera");
  await page.close();
});

test("Z E en el lienzo encuadra sin borrar la selección, y BG WHITE cambia el fondo", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "circle", a: P(30, 20), b: P(31, 20) }], { zoom: 40 });
  await typeOnCanvas(page, "L");
  await clickAt(page, P(0, 0));
  await clickAt(page, P(2, 0));
  assert.equal((await objects(page)).length, 2, "la línea nueva queda seleccionada");

  await page.locator("#cad-overlay").focus();
  await page.keyboard.type("Z E");
  assert.equal(await page.inputValue("#cad-command"), "Z E", "el espacio separa el parámetro");
  await page.keyboard.press(" ");
  assert.equal((await objects(page)).length, 2, "nada se borró");
  const view = await page.evaluate(() => window.UlmaCadCivilAPI.getView());
  assert.ok(near(view.center.x, 15.5) && near(view.center.y, 10.5), JSON.stringify(view));

  await page.keyboard.type("BG WHITE ");
  assert.equal(await page.evaluate(() => window.UlmaCadDiagnostics.theme()), "white");
  assert.equal(await statusText(page), "Fondo: WHITE");
  assert.equal(await page.inputValue("#cad-command"), "");
  await page.close();
});

// Each row: what the user does first, the text typed, and the entity it must give.
const FORMS = [
  ["polar tras el primer punto", "L", [P(1, 1)], P(9, 9), "5<30", { type: "line", a: P(1, 1), b: P(5.33, 3.5) }],
  ["relativo en el rectángulo", "REC", [P(1, 1)], P(-3, -3), "@5,3", { type: "rect", a: P(1, 1), b: P(6, 4) }],
  ["distancia directa", "L", [P(1, 1)], P(7, 9), "5", { type: "line", a: P(1, 1), b: P(4, 5) }],
  ["absoluto", "L", [P(1, 1)], P(9, 9), "-2,5.5", { type: "line", a: P(1, 1), b: P(-2, 5.5) }],
  ["ancho;alto", "REC", [P(1, 1)], P(-3, -3), "5;3", { type: "rect", a: P(1, 1), b: P(-4, -2) }],
];

test("cada forma de punto escrita da lo mismo en el lienzo que en el campo de comandos", async () => {
  const page = await openCad(app);
  for (const [name, word, clicks, cursor, text, expected] of FORMS) {
    for (const route of ["lienzo", "campo"]) {
      await showEntities(page, [], { zoom: 40 });
      await typeOnCanvas(page, word);
      for (const p of clicks) await clickAt(page, p);
      await moveTo(page, cursor);
      if (route === "lienzo") {
        await page.keyboard.type(text);
        assert.equal(await page.inputValue("#cad-command"), text, `${name}: todo el texto en la línea de comandos`);
        await page.keyboard.press("Enter");
      } else {
        await page.fill("#cad-command", text);
        await page.press("#cad-command", "Enter");
      }
      const list = await objects(page);
      assert.equal(list.length, 1, `${name} (${route}): ${await statusText(page)}`);
      assert.deepEqual(shape(list[0]), expected, `${name} (${route})`);
      await page.keyboard.press("Escape");
    }
  }
  await page.close();
});

test("el panel dinámico muestra lo escrito en el lienzo y la goma termina allí", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { zoom: 40 });
  await typeOnCanvas(page, "REC");
  await clickAt(page, P(1, 1));
  await moveTo(page, P(-2, -1));
  // the far side of the rectangle that 5;3 makes, away from the cursor and its crosshair
  const farSide = [P(-4, 0), P(-3, -2)];
  assert.deepEqual(await overlayInk(page, farSide), [false, false]);
  await page.keyboard.type("5");
  await page.keyboard.press("Tab");
  await page.keyboard.type("3");
  assert.equal(await page.inputValue("#cad-command"), "5;3", "Tab escribe el separador del alto");
  assert.equal(await page.inputValue("#cad-dyn-1"), "5");
  assert.equal(await page.inputValue("#cad-dyn-2"), "3");
  await nextFrame(page);
  assert.deepEqual(await overlayInk(page, farSide), [true, true], "la goma dibuja el rectángulo escrito");
  await page.keyboard.press("Enter");
  assert.deepEqual(shape((await objects(page))[0]), { type: "rect", a: P(1, 1), b: P(-4, -2) });
  await page.close();
});

test("los botones de zoom y Z escalan sobre el centro de la vista: un dibujo lejano sigue a la vista", async () => {
  const page = await openCad(app);
  const far = P(40000, -30000);
  await showEntities(page, [{ type: "circle", a: far, b: P(far.x + 2, far.y) }], { center: far, zoom: 40 });
  const onCircle = [P(far.x + 2, far.y), P(far.x, far.y + 2)];
  assert.deepEqual(await inkAt(page, onCircle), [true, true]);
  const centre = () => page.evaluate(() => window.UlmaCadCivilAPI.getView());

  await page.click("#cad-ribbon [data-tab='vista']");
  for (const [button, scale] of [
    ["#cad-zoom-in", 48],
    ["#cad-zoom-out", 40],
  ]) {
    await page.click(button);
    const view = await centre();
    assert.ok(near(view.pixelsPerUnit, scale), `${button}: ${view.pixelsPerUnit}`);
    assert.ok(near(view.center.x, far.x) && near(view.center.y, far.y), button);
  }
  await typeOnCanvas(page, "Z");
  const view = await centre();
  assert.ok(near(view.pixelsPerUnit, 50), String(view.pixelsPerUnit));
  assert.ok(near(view.center.x, far.x) && near(view.center.y, far.y), JSON.stringify(view.center));
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  assert.deepEqual(await inkAt(page, onCircle), [true, true], "el círculo sigue en pantalla");
  await page.close();
});

test("la hoja de atajos y el texto del campo de comandos nombran solo comandos que funcionan", async () => {
  const page = await openCad(app);
  await page.locator("#cad-overlay").focus();
  await page.keyboard.press("F1");
  const help = page.locator("#cad-help");
  const sheet = await help.textContent();
  for (const absent of ["Civil 3D", "C3DTIN", "guardar DWG"]) {
    assert.equal(sheet.includes(absent), false, absent);
  }
  await help.getByRole("button", { name: "Cerrar" }).click();

  const placeholder = await page.getAttribute("#cad-command", "placeholder");
  const words = placeholder
    .match(/\(([^)]*)\)/)[1]
    .replace("...", "")
    .split(/,\s*/);
  assert.ok(words.length >= 3, placeholder);
  for (const word of words) {
    await page.fill("#cad-command", word);
    await page.press("#cad-command", "Enter");
    assert.doesNotMatch(await statusText(page), /Comando no reconocido/, word);
    await page.keyboard.press("Escape");
  }
  await page.close();
});
