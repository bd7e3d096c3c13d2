import assert from "node:assert/strict";
import { test } from "node:test";
import { dimensionText } from "../../../web/ulmacad/editor/src/render/paint-basic.js";
import { drawOrderIndices } from "../../../web/ulmacad/editor/src/core/draw-order.js";
import { loadStoredDrawing } from "../../../web/ulmacad/editor/src/core/startup.js";
import { line, memoryStorage, memoryStore, settle, settleLocal, testCore } from "./helpers.js";

test("the 101st checkpoint drops the oldest step; a new checkpoint empties redo", () => {
  const { core } = testCore();
  for (let i = 0; i < 101; i++) core.addEntity(line(i, 0, i, 1));
  assert.equal(core.history.undo.length, 100);
  // the oldest step kept is the drawing with one line: the empty drawing was dropped
  assert.equal(core.history.undo[0].records.length, 1);
  while (core.history.undo.length) core.undo();
  assert.equal(core.doc.objects.length, 1, "undo stops at the oldest step kept");
  assert.equal(core.undo(), false);

  core.redo();
  core.redo();
  assert.equal(core.history.redo.length, 98);
  core.addEntity(line(0, 5, 1, 5));
  assert.equal(core.history.redo.length, 0);
});

test("undo steps are copies: later edits of a live record do not reach them", () => {
  const { core } = testCore();
  core.addEntity(line(0, 0, 1, 0, { civilTag: { id: 7 } }));
  core.transaction("Línea editada", (objects) => {
    objects[0].b.x = 9;
    objects[0].civilTag.id = 8;
  });
  core.doc.objects[0].b.x = 50; // a module changing the live record without a checkpoint
  core.undo();
  assert.deepEqual(core.doc.objects[0], line(0, 0, 1, 0, { civilTag: { id: 7 } }));
  core.doc.objects[0].a.x = -1; // restored records are mutable and independent of the steps
  assert.equal(core.history.redo.at(-1).records[0].a.x, 0);
  core.redo();
  assert.deepEqual([core.doc.objects[0].a.x, core.doc.objects[0].b.x], [0, 50]);
});

test("a change that throws leaves the drawing and both stacks as they were", () => {
  const { core } = testCore();
  core.addEntity(line(0, 0, 1, 0));
  core.addEntity(line(0, 1, 1, 1));
  core.undo();
  const before = JSON.stringify(core.doc.objects);
  const undo = core.history.undo.length;
  assert.throws(
    () =>
      core.transaction("Cambio fallido", (objects) => {
        objects[0].a.x = 99;
        objects.push(line(5, 5, 6, 6));
        throw new Error("Geometría no válida");
      }),
    /Geometría no válida/,
  );
  assert.equal(JSON.stringify(core.doc.objects), before);
  assert.equal(core.history.undo.length, undo);
  assert.equal(core.history.redo.length, 1);
});

test("undo after Nuevo restores the entities while the layouts stay at the single default", async () => {
  const { core, log, timers } = testCore();
  core.doc.layouts = [
    { name: "A", paperWidth: 594, paperHeight: 420 },
    { name: "B", paperWidth: 297, paperHeight: 210 },
  ];
  core.addEntity(line(0, 0, 3, 4));
  core.addEntity(line(1, 1, 2, 2));
  assert.equal(await core.newDrawing(), true);
  settleLocal({ timers });
  assert.equal(log.confirms.length, 1);
  assert.deepEqual(core.doc.objects, []);
  assert.deepEqual(
    core.doc.layouts.map((l) => l.name),
    ["Presentación 1"],
  );
  assert.equal(core.status, "Dibujo nuevo creado · plano anterior respaldado");
  assert.deepEqual([core.view.zoom, core.view.offset.x, core.view.offset.y], [35, 0, 0]);
  core.undo();
  assert.equal(core.doc.objects.length, 2);
  assert.deepEqual(
    core.doc.layouts.map((l) => l.name),
    ["Presentación 1"],
  );
});

test("selecting one group member selects only the visible, unlocked members", () => {
  const { core } = testCore();
  const g = "bloque-x-1";
  core.doc.objects = [
    line(0, 0, 1, 0, { groupId: g, layer: "Muros" }),
    line(0, 1, 1, 1, { groupId: g, layer: "Cotas" }),
    line(0, 2, 1, 2, { groupId: g, layer: "Detalles" }),
    line(0, 3, 1, 3, { groupId: g }),
    line(0, 4, 1, 4, { layer: "Muros" }),
  ];
  core.toggleLayerHidden("Cotas");
  core.toggleLayerLocked("Detalles");
  assert.deepEqual(core.applySelection([0]), [0, 3]);
  assert.equal(core.selection.selected, 3);
  assert.deepEqual(core.applySelection([4], true), [0, 3, 4]);
  core.selection.editingBlockId = g;
  assert.deepEqual(core.applySelection([0]), [0], "inside the block being edited only the pick counts");
});

test("hiding or locking a layer drops its entities from the selection", () => {
  const { core } = testCore();
  core.doc.objects = [line(0, 0, 1, 0, { layer: "Muros" }), line(0, 1, 1, 1)];
  core.applySelection([0, 1]);
  core.chooseLayer("Muros");
  assert.equal(core.style.color, "#56b7e8");
  assert.equal(core.toggleLayerLocked(), "Capa Muros bloqueada");
  assert.deepEqual(core.selectedItems(), [1]);
  assert.equal(core.toggleLayerLocked(), "Capa Muros desbloqueada");
  assert.equal(core.currentLayerLocked(), false);
});

test("changing the units from m to mm keeps every coordinate and relabels lengths", () => {
  const { core, storage, timers } = testCore();
  const dim = { type: "dim", a: { x: 0, y: 0 }, b: { x: 2.5, y: 0 } };
  core.addEntity(dim);
  assert.equal(dimensionText(core.doc.objects[0], core.doc.units), "2.50 m");
  const before = JSON.stringify(core.doc.objects);
  core.setUnits("mm");
  assert.equal(JSON.stringify(core.doc.objects), before);
  assert.equal(dimensionText(core.doc.objects[0], core.doc.units), "2.50 mm");
  assert.equal(core.formatLength(2.5), "2.50 mm");
  settleLocal({ timers });
  assert.equal(storage.getItem("ulmacad-units"), "mm");
  assert.throws(() => core.setUnits("km"), /Unidad no válida/);
});

test("current style: the picker's default colour gives way to the layer colour off General", () => {
  const { core } = testCore();
  assert.deepEqual(core.currentStyle("General"), {
    layer: "General",
    color: "#dce8f5",
    lineweight: 0.25,
    linetype: "CONTINUOUS",
  });
  assert.equal(core.currentStyle("Vialidad").color, "#ff9b6b");
  core.style.color = "#AA0000";
  core.style.lineweight = 0.5;
  core.style.linetype = "DASHED";
  assert.deepEqual(core.currentStyle("Vialidad"), {
    layer: "Vialidad",
    color: "#aa0000",
    lineweight: 0.5,
    linetype: "DASHED",
  });
});

test("deleting the selection is one step with the count in the status, pending until saved", () => {
  const t = testCore();
  const { core } = t;
  core.doc.objects = [line(0, 0, 1, 0), line(0, 1, 1, 1), line(0, 2, 1, 2)];
  core.applySelection([0, 2]);
  core.deleteSelection();
  assert.deepEqual(core.doc.objects, [line(0, 1, 1, 1)]);
  assert.equal(core.status, "2 objetos eliminados · guardado local pendiente");
  settleLocal(t);
  assert.equal(core.status, "2 objetos eliminados");
  core.applySelection([0]);
  core.deleteSelection();
  settleLocal(t);
  assert.equal(core.status, "Objeto eliminado");
  core.undo();
  core.undo();
  assert.equal(core.doc.objects.length, 3);
});

test("draw order: explicit ranks, then imported background fills, ties by index", () => {
  const objects = [
    { type: "line" },
    { type: "polygon", importedHatch: true },
    { type: "line", cadDrawOrder: -5 },
    { type: "line" },
  ];
  assert.deepEqual(drawOrderIndices(objects), [1, 2, 0, 3]);
  assert.deepEqual(drawOrderIndices([{ cadDrawOrder: 1 }, { cadDrawOrder: 1 }, { cadDrawOrder: 0 }]), [2, 0, 1]);
});

test("start-up restores drawing, units and layout state and ignores what does not parse", () => {
  const cases = [
    {
      name: "stored session",
      data: {
        "ulmacad-drawing": JSON.stringify([line(0, 0, 1, 1), 5, null]),
        "ulmacad-units": "cm",
        "ulmacad-layout-state": JSON.stringify({
          layouts: [{ name: "Hoja A" }, { name: "Model" }],
          viewports: [{ layout: "Hoja A", id: 2 }],
          activeLayout: "Hoja A",
          hideModelAnnotations: true,
        }),
      },
      expect: { count: 1, units: "cm", layouts: ["Hoja A"], active: "Hoja A", hide: true, viewports: 1 },
    },
    {
      name: "broken values",
      data: { "ulmacad-drawing": "{no", "ulmacad-units": "km", "ulmacad-layout-state": "[1" },
      expect: { count: 0, units: "m", layouts: ["Presentación 1"], active: "Model", hide: false, viewports: 0 },
    },
    {
      name: "active layout that does not exist",
      data: { "ulmacad-layout-state": JSON.stringify({ layouts: [], activeLayout: "Fantasma" }) },
      expect: { count: 0, units: "m", layouts: ["Presentación 1"], active: "Model", hide: false, viewports: 0 },
    },
  ];
  for (const c of cases) {
    const storage = memoryStorage();
    for (const [k, v] of Object.entries(c.data)) storage.setItem(k, v);
    const { core } = testCore({ storage });
    const original = console.warn;
    console.warn = () => {};
    try {
      assert.equal(loadStoredDrawing(core), c.expect.count, c.name);
    } finally {
      console.warn = original;
    }
    const d = core.doc;
    assert.deepEqual(
      { units: d.units, layouts: d.layouts.map((l) => l.name), active: d.activeLayout, hide: d.hideModelAnnotations },
      { units: c.expect.units, layouts: c.expect.layouts, active: c.expect.active, hide: c.expect.hide },
      c.name,
    );
    assert.equal(d.layoutViewportRecords.length, c.expect.viewports, c.name);
  }
});

test("a save that neither local storage nor the drawing store takes alerts once and stays pending", async () => {
  const t = testCore({ storage: memoryStorage(10), store: memoryStore({ available: false }) });
  const { core, log } = t;
  core.addEntity(line(0, 0, 1, 0), "Línea creada");
  await settle(t);
  assert.equal(core.status, "Línea creada · guardado local pendiente");
  core.addEntity(line(0, 0, 2, 0));
  await settle(t);
  assert.equal(log.alerts.length, 1);
  assert.match(log.alerts[0], /^No se pudo guardar la copia local/);
  assert.equal(core.save(), false, "the last save failed");
  assert.equal(core.savePending, true);
  assert.equal(core.doc.objects.length, 2, "editing goes on");
});

test("a drawing that local storage refuses goes to the drawing store, and the status says so once confirmed", async () => {
  const t = testCore({ storage: memoryStorage(10) });
  const { core, log, store } = t;
  core.addEntity(line(0, 0, 1, 0), "Línea creada");
  assert.equal(core.status, "Línea creada · guardado local pendiente");
  assert.equal(await core.flushDrawing(), true);
  assert.equal(core.status, "Línea creada");
  assert.deepEqual(log.alerts, []);
  assert.equal(store.drawing.get("manifest").count, 1);
  assert.equal(core.savePending, false);
});
