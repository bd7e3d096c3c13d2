// The automatic copy is written after the change is on screen, yet nothing is lost: a reload right
// after a change, before the deferred write has run, brings the change back.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, expectToast, openEditor, projectMenu, waitForFrame } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const PENDING = "Copia local pendiente de confirmar";
const storedName = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("korvadelo-pro-document") ?? "null")?.name ?? null);

test("a reload right after a change, before the deferred copy runs, brings the change back", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await expectToast(page, "Casa Miravel: interpretación editable. Oculta Cubierta plana para explorar el interior.");
  // Idle time never comes from here on: the deferred copy cannot run by itself.
  await page.evaluate(() => {
    window.requestIdleCallback = () => 0;
    window.setTimeout = () => 0;
  });
  await projectMenu(page, "Renombrar proyecto");
  await page.fill("#rename-name", "Cambio sin copia todavía");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("project-title").textContent === "Cambio sin copia todavía");
  assert.equal(await page.textContent("#copy-status"), PENDING, "the status does not claim a copy that is not there");
  assert.equal(await storedName(page), "Casa Miravel", "the change was not written on the input path");

  await page.reload({ waitUntil: "load", ...SLOW });
  await expectToast(page, "Sesión recuperada del dispositivo.");
  await waitForFrame(page);
  assert.equal(await page.textContent("#project-title"), "Cambio sin copia todavía");
  assert.notEqual(await page.textContent("#copy-status"), PENDING);
  await page.close();
});

test("a change is confirmed in idle time without any other action of the user", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await projectMenu(page, "Renombrar proyecto");
  await page.fill("#rename-name", "Copia en reposo");
  await page.keyboard.press("Enter");
  await page.waitForFunction(
    () => JSON.parse(localStorage.getItem("korvadelo-pro-document") ?? "null")?.name === "Copia en reposo",
    null,
    SLOW,
  );
  assert.equal(await page.textContent("#copy-status"), "Copia local confirmada");
  await page.close();
});

test("a project too large for local storage survives a reload through the browser database", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  // 20,000 top-level objects in one change, about 5.7 million characters of JSON: beyond Chromium's
  // local storage (10 MiB an origin, two bytes a character).
  const added = await page.evaluate(() => {
    const editor = window.korvadelo;
    const count = 20000 - editor.model.doc.objects.length;
    editor.mutate("Crear cajas", (doc) => {
      for (let i = 0; i < count; i++) {
        doc.objects.push({
          id: "caja" + i.toString(36).padStart(6, "0"),
          type: "box",
          name: `Caja de prueba ${i} de la urbanización, bloque ${i % 40}, parcela ${i % 97}, lote norte`,
          pos: [(i % 150) * 2, Math.floor(i / 150) * 2, 0],
          rot: [0, 0, 0],
          scale: [1, 1, 1],
          material: "white",
          color: null,
          layer: "base",
          visible: true,
          locked: false,
          params: { w: 1, d: 1, h: 1 },
        });
      }
    });
    return { count, chars: JSON.stringify(editor.model.doc).length };
  });
  assert.ok(added.chars > 5_300_000, `the project is large: ${added.chars} characters`);
  await page.waitForFunction(
    () => document.getElementById("copy-status").textContent === "Copia local confirmada",
    null,
    SLOW,
  );
  const before = await page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    return {
      count: doc.objects.length,
      last: doc.objects.at(-1),
      local: localStorage.getItem("korvadelo-pro-document") !== null,
    };
  });
  assert.equal(before.count, 20000);
  assert.equal(before.local, false, "local storage does not hold it");

  await page.reload({ waitUntil: "load", ...SLOW });
  await expectToast(page, "Sesión recuperada del dispositivo.");
  await waitForFrame(page);
  const after = await page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    return { count: doc.objects.length, last: doc.objects.at(-1) };
  });
  assert.equal(after.count, 20000);
  assert.deepEqual(after.last, before.last);
  await page.close();
});
