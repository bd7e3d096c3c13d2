import { test } from "node:test";
import assert from "node:assert/strict";
import { readDrawingFile, projectFileText } from "../../../web/ulmacad/editor/src/io/drawing-files.js";
import { line, memoryStore, testCore } from "../cad/helpers.js";

const bytes = (s) => new TextEncoder().encode(s);

test("opening a project file applies its units, replaces layouts and is one undo step", async () => {
  const t = testCore();
  const { core } = t;
  core.addEntities([line(0, 0, 1, 1), line(1, 1, 2, 2)], "prueba");
  assert.equal(core.doc.units, "m");
  const text = projectFileText({ objects: [line(0, 0, 1000, 0)], units: "mm", layouts: [{ name: "Hoja mm", paperWidth: 297, paperHeight: 210 }], layoutViewportRecords: [] }); // prettier-ignore
  await core.importDrawing(readDrawingFile("plano.json", bytes(text)), "Abrir plano.json");
  assert.equal(core.doc.units, "mm");
  assert.deepEqual(
    core.doc.objects.map((e) => e.b.x),
    [1000],
  );
  assert.deepEqual(
    core.doc.layouts.map((l) => l.name),
    ["Hoja mm"],
  );
  core.undo();
  assert.equal(core.doc.objects.length, 2);
});

test("a refused replacement guard leaves the drawing exactly as it was", async () => {
  // no recovery store, a full local storage and a declined confirmation: the guard says no
  const t = testCore({ store: memoryStore({ available: false }), confirm: () => false, download: () => false });
  const { core } = t;
  core.addEntities([line(0, 0, 1, 1)], "prueba");
  const before = JSON.stringify(core.doc.objects);
  t.storage.setItem = () => {
    throw Object.assign(new Error("lleno"), { name: "QuotaExceededError" });
  };
  const payload = readDrawingFile("a.json", bytes(JSON.stringify([line(5, 5, 6, 6)])));
  await assert.rejects(
    core.importDrawing(payload),
    /Importación cancelada: conserva o descarga una copia del dibujo anterior\./,
  );
  assert.equal(JSON.stringify(core.doc.objects), before);
  assert.equal(core.doc.units, "m");
});
