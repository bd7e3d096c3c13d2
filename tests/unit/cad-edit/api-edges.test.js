import test from "node:test";
import assert from "node:assert/strict";
import { createDriver } from "../cad-tools/driver.js";
import { MODEL_SPACE } from "../../../web/ulmacad/editor/src/core/layouts.js";

const line = (x) => ({ type: "line", a: { x, y: 0 }, b: { x: x + 1, y: 0 } });

test("setView in paper space switches to model space first and keeps the layout record", () => {
  const d = createDriver({ paper: true });
  const api = d.api();
  assert.notEqual(d.core.doc.activeLayout, MODEL_SPACE);
  assert.equal(api.setView({ x: NaN, y: 0 }, 10), false);
  assert.notEqual(d.core.doc.activeLayout, MODEL_SPACE, "a refused call changes nothing");
  assert.equal(api.setView({ x: 5, y: 6 }, 20), true);
  assert.equal(d.core.doc.activeLayout, MODEL_SPACE);
  assert.equal(api.coordinationState71().layout, MODEL_SPACE);
  assert.equal(JSON.parse(d.storage.getItem("ulmacad-layout-state")).activeLayout, MODEL_SPACE);
  const view = api.getView();
  assert.ok(Math.abs(view.center.x - 5) < 1e-9 && Math.abs(view.center.y - 6) < 1e-9);
  assert.equal(view.pixelsPerUnit, 20);
});

test("startDrawingTool in paper space answers false and leaves the select tool", () => {
  const d = createDriver({ paper: true });
  const api = d.api();
  assert.equal(api.startDrawingTool("line"), false);
  assert.equal(api.getActiveTool(), "select");
  assert.equal(api.startDrawingTool("select"), true);
  assert.equal(api.coordinationState71().busy, true, "paper space counts as busy for coordination");
});

test("coordination busy while a modify tool holds a base point or an insertion runs", async () => {
  const d = createDriver({ objects: [line(0)] });
  const api = d.api();
  d.session.setTool("select");
  assert.equal(api.coordinationState71().busy, false);
  d.core.selectExactly([0]);
  d.run(["M", [0, 0]]);
  assert.equal(api.coordinationState71().busy, true);
  d.esc();
  assert.equal(api.coordinationState71().busy, false);
});

test("empty and useless lists add no undo step; a predicate that matches nothing removes nothing", () => {
  const d = createDriver({ objects: [line(0), line(5)] });
  const api = d.api();
  const rows = [
    () => api.addObjects([], "x"),
    () => api.addObjects([null, 3, "a", [1]], "x"),
    () => api.addObjects("no", "x"),
    () => api.removeObjects((e) => e.a.x === 99),
    () => api.removeObjects("no"),
    () => api.replaceObjects(null, [line(3)]),
  ];
  for (const call of rows) assert.equal(call(), false, call.toString());
  assert.equal(d.core.history.undo.length, 0);
  assert.equal(d.objects.length, 2);
  assert.equal(api.updateSelected({ color: "#ff0000" }), 0);
});
