// An embedding native host (`window.Android`) opening and saving files through `window.app`.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, projectMenu } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("the host opens a file in Base64 chunks and saves one in pieces", async () => {
  const page = await openEditor(app);
  await page.evaluate(() => {
    const doc = {
      korvadelo: 2,
      name: "Desde el anfitrión",
      objects: [
        {
          id: "a1",
          type: "box",
          name: "Caja",
          pos: [0, 0, 0],
          rot: [0, 0, 0],
          scale: [1, 1, 1],
          params: { w: 2, d: 2, h: 2 },
        },
      ],
      layers: [],
    };
    const bytes = new TextEncoder().encode(JSON.stringify(doc));
    const text = btoa(String.fromCharCode(...bytes));
    const chunks = text.match(/.{1,40}/g);
    window.hostLog = [];
    window.Android = {
      openFile: () => window.hostLog.push("openFile"),
      readOpenChunk: (i) => {
        window.hostLog.push("chunk " + i);
        return chunks[i] || "";
      },
      releaseOpenFile: () => window.hostLog.push("release"),
      beginSave: (name, type) => window.hostLog.push(`begin ${name} ${type}`),
      appendSaveChunk: (piece) => window.hostLog.push("append " + piece.length),
      finishSave: () => window.hostLog.push("finish"),
    };
    window.hostFile = { size: bytes.length, chunks: chunks.length };
  });
  await projectMenu(page, "Abrir archivo…");
  assert.deepEqual(await page.evaluate(() => window.hostLog), ["openFile"], "open goes to the host's picker");

  await page.evaluate(() => window.app.nativeOpen("anfitrion.kor", window.hostFile.size));
  await expectToast(page, "Abierto: anfitrion.kor");
  assert.equal(await page.textContent("#project-title"), "Desde el anfitrión");
  const log = await page.evaluate(() => window.hostLog);
  const chunks = await page.evaluate(() => window.hostFile.chunks);
  assert.equal(log.filter((l) => l.startsWith("chunk")).length, chunks + 1, "reads until an empty chunk");
  assert.equal(log.at(-1), "release");

  await page.evaluate(() => (window.hostLog = []));
  await page.keyboard.press("Control+s");
  await page.selectOption("#export-format", "kor");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await expectToast(page, "Elige dónde guardar el archivo.");
  const saved = await page.evaluate(() => window.hostLog);
  assert.equal(saved[0], "begin Desde el anfitrión.kor application/json");
  assert.equal(saved.at(-1), "finish");
  await page.evaluate(() => window.app.saveResult("Desde el anfitrión.kor", true, ""));
  assert.equal(await page.textContent("#status-text"), "Exportación confirmada: Desde el anfitrión.kor");
  await page.evaluate(() => window.app.saveResult("x.kor", false, ""));
  await expectToast(page, "Exportación cancelada.");

  await page.evaluate(() => window.app.nativeOpen("grande.kor", 40 * 1024 * 1024 + 1));
  await expectToast(page, "Archivo demasiado grande.");
  assert.equal(await page.textContent("#project-title"), "Desde el anfitrión");

  await projectMenu(page, "Renombrar proyecto");
  assert.equal(await page.evaluate(() => window.app.backNative()), true, "back closes the dialog");
  assert.ok(!(await page.locator("#dialog").isVisible()));
  assert.equal(await page.evaluate(() => window.app.backNative()), false, "nothing left to close");
  await page.close();
});
