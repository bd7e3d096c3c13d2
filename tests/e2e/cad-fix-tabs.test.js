// Two tabs of the 2D editor on one drawing, and the link from the 2D editor to the 3D editor: a
// tab that another tab has overwritten stops writing and says so; an idle tab writes nothing when
// hidden or closed; "Inicio" brings the open 3D editor forward instead of opening a second one.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { CAD_PATH, waitForPaintedFrame } from "./cad-page.js";
import { clickAt, objects, openCad, showEntities, typeOnCanvas } from "./cad-tools-page.js";
import { SLOW, waitForFrame } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });

async function streamText(stream) {
  const chunks = [];
  for await (const chunk of stream) chunks.push(chunk);
  return Buffer.concat(chunks).toString("utf8");
}

/** Counts the writes a page makes to local storage and to IndexedDB (installed before its scripts). */
function countWrites() {
  window.__writes = { local: 0, indexedDb: 0 };
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (...args) {
    window.__writes.local++;
    return setItem.apply(this, args);
  };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    window.__writes.indexedDb++;
    return put.apply(this, args);
  };
}

/** A second tab of the editor on the drawing that is stored now (nothing cleared). */
async function secondTab(initScript) {
  const page = await app.open(CAD_PATH, { initScript });
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  await waitForPaintedFrame(page);
  return page;
}

const storedDrawing = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("ulmacad-drawing")));
/** The stored drawing and everything stored with it (preferences such as the last command aside). */
const localCopy = (page) =>
  page.evaluate(() =>
    JSON.stringify(
      [
        "ulmacad-drawing",
        "ulmacad-drawing-previous",
        "ulmacad-units",
        "ulmacad-drawing-saved-at",
        "ulmacad-layout-state",
      ].map((key) => localStorage.getItem(key)),
    ),
  );

/** Waits until the page's last change is written and confirmed (saves follow the change on screen). */
const settled = (page) => page.waitForFunction(() => !window.UlmaCadDiagnostics.savePending(), null, SLOW);

/** Hides the page as a switch to another tab does (the page's own visibility handler runs). */
const hide = (page) =>
  page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });

test("una pestaña que otra sobrescribió deja de guardar, lo dice y ofrece recargar", async () => {
  const a = await openCad(app);
  await showEntities(a, [], { zoom: 40 });
  const b = await secondTab();

  await typeOnCanvas(a, "L");
  await clickAt(a, P(0, 0));
  await clickAt(a, P(3, 0));
  await b.waitForSelector("#cad-other-tab");
  assert.match(await b.locator("#cad-other-tab").textContent(), /^El dibujo se abrió en otra pestaña/);
  assert.equal(await a.locator("#cad-other-tab").count(), 0, "la pestaña que escribió sigue como siempre");

  await settled(a);
  const before = await localCopy(a);
  await typeOnCanvas(b, "C");
  await clickAt(b, P(10, 10));
  await clickAt(b, P(11, 10));
  assert.equal((await objects(b)).length, 1, "la pestaña sigue editando en memoria");
  const [download] = await Promise.all([b.waitForEvent("download"), b.click("#cad-other-tab-download")]);
  assert.match(download.suggestedFilename(), /^ulmacad-respaldo-.+\.json$/);
  const copy = JSON.parse(await streamText(await download.createReadStream()));
  assert.deepEqual(
    copy.shapes.map((e) => e.type),
    ["circle"],
    "la copia descargada guarda lo dibujado en esta pestaña",
  );
  await hide(b);
  await b.close({ runBeforeUnload: true });
  assert.equal(await localCopy(a), before, "nada de la pestaña vieja llegó al almacenamiento");

  await clickAt(a, P(0, 2));
  await clickAt(a, P(3, 2));
  await settled(a);
  assert.equal((await storedDrawing(a)).length, 2, "la pestaña que edita sigue guardando");

  const c = await secondTab();
  await typeOnCanvas(a, "L");
  await clickAt(a, P(0, 4));
  await clickAt(a, P(3, 4));
  await c.waitForSelector("#cad-other-tab");
  // the notice comes as soon as the other tab changes; its write follows once the change is painted
  await settled(a);
  await Promise.all([c.waitForEvent("load"), c.click("#cad-other-tab-reload")]);
  await c.waitForFunction(() => window.UlmaCadCivilAPI?.getObjects().length === 3);
  assert.equal(await c.locator("#cad-other-tab").count(), 0);
  await a.close();
  await c.close();
});

test("una pestaña que no cambió nada no escribe al ocultarse ni al cerrarse", async () => {
  const a = await openCad(app);
  await showEntities(a, [], { zoom: 40 });
  await typeOnCanvas(a, "L");
  await clickAt(a, P(0, 0));
  await clickAt(a, P(3, 0));
  await settled(a);
  const b = await secondTab(countWrites);
  const before = await localCopy(a);
  await hide(b);
  assert.deepEqual(await b.evaluate(() => window.__writes), { local: 0, indexedDb: 0 });
  await b.close({ runBeforeUnload: true });
  assert.equal(await localCopy(a), before);
  await clickAt(a, P(0, 2));
  await clickAt(a, P(3, 2));
  await settled(a);
  assert.equal((await storedDrawing(a)).length, 2);
  assert.equal(await a.locator("#cad-other-tab").count(), 0, "la pestaña quieta no quitó nada a la que edita");
  await a.close();
});

test("Inicio trae al frente el editor 3D abierto en vez de abrir otro", async () => {
  const home = await app.context.newPage();
  await home.goto(app.origin + "/", { waitUntil: "load", ...SLOW });
  await waitForFrame(home);
  // the 3D editor names its window and its launch button opens the 2D editor under the 2D name
  assert.equal(await home.evaluate(() => window.name), "korvadelo-3d");
  await home.evaluate(() => {
    window.__sinceStart = true;
  });
  const [cad] = await Promise.all([app.context.waitForEvent("page"), home.click("#cad-open71")]);
  await cad.waitForFunction(() => !!window.UlmaCadCivilAPI, null, SLOW);
  await waitForPaintedFrame(cad);
  assert.equal(await cad.evaluate(() => window.name), "korvadelo-2d");
  await cad.evaluate(() => {
    const open = window.open;
    window.__opened = [];
    window.open = (...args) => {
      const w = open.apply(window, args);
      window.__opened.push(w === window.opener ? "3D abierto" : w ? "otra ventana" : "ninguna");
      return w;
    };
  });
  const pages = app.context.pages().length;
  await cad.click("a.cad-home");
  await cad.waitForFunction(() => window.__opened.length === 1);
  assert.deepEqual(await cad.evaluate(() => window.__opened), ["3D abierto"]);
  assert.equal(await home.evaluate(() => window.__sinceStart), true, "el editor 3D no se recargó");
  assert.equal(app.context.pages().length, pages, "no se abrió otra ventana");
  await cad.close();
  await home.close();
});

test("sin editor 3D abierto, Inicio lo abre en su propia ventana", async () => {
  const cad = await openCad(app);
  const [home] = await Promise.all([app.context.waitForEvent("page"), cad.click("a.cad-home")]);
  // the new window is blank first, then sent to the 3D editor
  await home.waitForURL((url) => url.origin === app.origin && ["/", "/index.html"].includes(url.pathname), SLOW);
  await home.waitForLoadState("load", SLOW);
  assert.equal(await home.evaluate(() => window.name), "korvadelo-3d");
  await waitForFrame(home);
  assert.equal(new URL(cad.url()).pathname, CAD_PATH, "el editor 2D sigue donde estaba");
  await home.close();
  await cad.close();
});
