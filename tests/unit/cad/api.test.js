import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "../cad-tools/driver.js";
import { line, settleLocal } from "./helpers.js";

function setup() {
  const d = createDriver();
  return { ...d, api: d.api() };
}

test("addObjects keeps records only and adds nothing for an empty or useless list", () => {
  const { core, api } = setup();
  assert.equal(api.addObjects([], "x"), false);
  assert.equal(api.addObjects([1, null, [], "a"]), false);
  assert.equal(core.history.undo.length, 0);
  assert.equal(api.addObjects([line(0, 0, 1, 1), 7]), true);
  assert.equal(core.status, "Añadidas 1 entidades Civil");
  assert.equal(core.history.undo.length, 1);
});

test("removeObjects and replaceObjects: predicate checks and one undo step each", () => {
  const { core, api } = setup();
  api.addObjects([line(0, 0, 1, 1, { civilTin: true }), line(0, 0, 2, 2)]);
  assert.equal(
    api.removeObjects(() => false),
    false,
  );
  assert.equal(api.removeObjects("no"), false);
  assert.equal(core.history.undo.length, 1);
  assert.equal(
    api.replaceObjects((e) => e.civilTin, [line(5, 5, 6, 6, { civilTin: true })], "TIN"),
    true,
  );
  assert.deepEqual(
    core.doc.objects.map((e) => e.b.x),
    [2, 6],
  );
  assert.equal(core.status, "TIN");
  assert.equal(
    api.removeObjects((e) => e.civilTin),
    true,
  );
  assert.equal(core.status, "Elementos Civil eliminados");
  assert.equal(core.history.undo.length, 3);
});

test("updateSelected patches the selection in one step", () => {
  const { core, api } = setup();
  api.addObjects([line(0, 0, 1, 1), line(0, 0, 2, 2)]);
  assert.equal(api.updateSelected({ color: "#ff0000" }), 0);
  core.applySelection([1]);
  assert.equal(api.updateSelected({ color: "#ff0000", civilTag: { n: 1 } }), 1);
  assert.equal(core.doc.objects[1].color, "#ff0000");
  assert.deepEqual(api.getSelectedObjects(), [core.doc.objects[1]]);
});

test("a cancelled animated insertion leaves the drawing, the undo history and storage as they were", async () => {
  const { core, api, timers, storage } = setup();
  api.addObjects([line(0, 0, 1, 1)]);
  const stored = new Map(storage.data);
  const overlaysBefore = core.overlays.length;
  const controller = new AbortController();
  const items = Array.from({ length: 30 }, (_, i) => line(i, 0, i, 1));
  let progress = 0;
  const run = api.addObjectsAnimated(items, {
    batchSize: 5,
    delayMs: 10,
    signal: controller.signal,
    onProgress: (done) => {
      progress = done;
      if (done === 10) controller.abort();
    },
  });
  const outcome = run.then(
    () => null,
    (err) => err,
  );
  assert.equal(api.coordinationState71().busy, true);
  await assert.rejects(api.addObjectsAnimated(items), /Ya hay un dibujo IA en ejecución\./);
  for (let i = 0; i < 5; i++) {
    timers.advance(10);
    await new Promise((r) => setImmediate(r));
  }
  assert.equal((await outcome)?.message, "Dibujo cancelado por el usuario.");
  assert.equal(progress, 10);
  assert.deepEqual(core.doc.objects, [line(0, 0, 1, 1)]);
  assert.equal(core.history.undo.length, 1, "no undo step for what never was stored");
  assert.deepEqual(new Map(storage.data), stored, "storage untouched");
  assert.equal(core.overlays.length, overlaysBefore);
  assert.equal(core.status, "Dibujo cancelado por el usuario.");
  assert.equal(api.coordinationState71().busy, false);
  await assert.rejects(api.addObjectsAnimated([]), /No hay entidades para dibujar\./);
  await assert.rejects(api.addObjectsAnimated(Array(4001).fill(line(0, 0, 1, 1))), /límite seguro/);
});

test("an animated insertion completes as one undo step", async () => {
  const { core, api, timers } = setup();
  const run = api.addObjectsAnimated([line(0, 0, 1, 1), line(0, 0, 2, 2), line(0, 0, 3, 3)], {
    batchSize: 2,
    delayMs: 0,
  });
  timers.advance(1);
  assert.deepEqual(await run, { count: 3, saved: true });
  assert.equal(core.status, "El Planero IA · 3 entidades CAD editables · respaldo local pendiente");
  settleLocal({ timers });
  assert.equal(core.status, "El Planero IA · 3 entidades CAD editables");
  core.undo();
  assert.equal(core.doc.objects.length, 0);
});

test("replaceLinked70 keeps a linked entity on a locked layer only when the new list carries it unchanged", () => {
  const { core, api, timers } = setup();
  const linked = line(0, 0, 1, 1, { layer: "Muros", link70: { elementId: "o1" } });
  api.addObjects([linked, line(5, 5, 6, 6)]);
  core.toggleLayerLocked("Muros");
  const before = JSON.stringify(core.doc.objects);
  assert.throws(() => api.replaceLinked70([line(9, 9, 8, 8)], "Sincronizado"), /Capa vinculada bloqueada\./);
  assert.equal(JSON.stringify(core.doc.objects), before);
  assert.throws(() => api.replaceLinked70("x"), /Entidades inválidas\./);
  assert.deepEqual(api.replaceLinked70([structuredClone(linked), line(7, 7, 8, 8)], "Sincronizado"), { saved: true });
  settleLocal({ timers });
  assert.equal(core.status, "Sincronizado");
  api.selectLinked70(["o1"]);
  assert.deepEqual(core.selectedItems(), [0]);
  core.doc.activeLayout = "Presentación 1";
  assert.throws(() => api.replaceLinked70([]), /Vuelve a Modelo antes de coordinar\./);
  assert.equal(api.coordinationState71().busy, true);
});

test("setView refuses values that are not finite or a scale not above 0, and clamps the scale", () => {
  const { api } = setup();
  assert.equal(api.setView({ x: NaN, y: 0 }, 10), false);
  assert.equal(api.setView({ x: 0, y: 0 }, 0), false);
  assert.equal(api.setView({ x: 0, y: 0 }, -3), false);
  assert.equal(api.setView({ x: 4, y: -2 }, 1e12), true);
  assert.deepEqual(api.getView(), { center: { x: 4, y: -2 }, pixelsPerUnit: 10_000_000 });
  assert.equal(api.setView({ x: 1, y: 1 }), true, "the scale stays when not given");
  assert.equal(api.getView().pixelsPerUnit, 10_000_000);
});

test("an animated insertion shows a preview between batches and stores the whole list once", async () => {
  const { core, api, timers, stage } = setup();
  const items = Array.from({ length: 6 }, (_, i) => line(i, 0, i, 1));
  const seen = [];
  const paintOverlays = () => {
    const before = stage.painted;
    for (const { paint } of core.overlays) paint({}, {});
    return stage.painted - before;
  };
  const run = api.addObjectsAnimated(items, {
    batchSize: 2,
    delayMs: 10,
    onProgress: (done) => seen.push([done, core.doc.objects.length, paintOverlays()]),
  });
  // the user goes on drawing while the insertion runs
  core.addEntity(line(9, 9, 8, 8), "Línea creada");
  for (let i = 0; i < 3; i++) {
    timers.advance(10);
    await new Promise((r) => setImmediate(r));
  }
  assert.deepEqual(await run, { count: 6, saved: true });
  assert.deepEqual(seen, [
    [2, 0, 2],
    [4, 1, 4],
    [6, 1, 6],
  ]);
  assert.equal(paintOverlays(), 0, "the preview is gone once stored");
  assert.equal(core.doc.objects.length, 7);
  assert.equal(core.history.undo.length, 2, "the user's line and the insertion");
  core.undo();
  assert.deepEqual(core.doc.objects, [line(9, 9, 8, 8)]);
});
