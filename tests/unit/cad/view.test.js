import assert from "node:assert/strict";
import { test } from "node:test";
import {
  MAX_MODEL_ZOOM,
  WHEEL_ZOOM_IN,
  createView,
  fitBox,
  toDrawing,
  toScreen,
  viewCenter,
  visibleRect,
  zoomAboutCenter,
  zoomAt,
} from "../../../web/ulmacad/editor/src/core/view-state.js";
import { coordinateText } from "../../../web/ulmacad/editor/src/view/navigation.js";

const close = (a, b, tol = 1e-9) => Math.abs(a - b) <= tol * Math.max(1, Math.abs(a), Math.abs(b));

test("screen and drawing conversions are inverse, y up in the drawing", () => {
  const view = createView(800, 600);
  view.zoom = 20;
  view.offset = { x: 30, y: -10 };
  assert.deepEqual(toScreen(view, 0, 0), { x: 430, y: 290 });
  assert.deepEqual(toScreen(view, 1, 1), { x: 450, y: 270 });
  const p = toDrawing(view, 123.5, 456.25);
  const s = toScreen(view, p.x, p.y);
  assert.ok(close(s.x, 123.5) && close(s.y, 456.25));
  assert.deepEqual(viewCenter(view), { x: -1.5, y: -0.5 });
  const r = visibleRect(view);
  assert.deepEqual([r.minX, r.minY, r.maxX, r.maxY], [-21.5, -15.5, 18.5, 14.5]);
});

test("wheel zoom keeps the point under the pointer and stops at the maximum", () => {
  const view = createView(1000, 700);
  const pointer = [123, 456];
  const before = toDrawing(view, ...pointer);
  for (let i = 0; i < 200; i++) {
    zoomAt(view, ...pointer, WHEEL_ZOOM_IN);
    const now = toDrawing(view, ...pointer);
    assert.ok(close(now.x, before.x, 1e-6) && close(now.y, before.y, 1e-6), `step ${i}`);
  }
  assert.equal(view.zoom, MAX_MODEL_ZOOM);
  for (let i = 0; i < 400; i++) zoomAt(view, 10, 10, 0.89);
  assert.equal(view.zoom, 0.000001);
});

test("zoom buttons scale about the centre of the view, wherever the drawing lies", () => {
  const view = createView(800, 600);
  view.offset = { x: -35 * 5000, y: 35 * 3000 };
  const centre = viewCenter(view);
  zoomAboutCenter(view, 1.2);
  assert.ok(close(view.zoom, 42));
  const after = viewCenter(view);
  assert.ok(close(after.x, centre.x) && close(after.y, centre.y), JSON.stringify(after));
});

test("zoom to extents: centred with a 40-pixel margin; an empty drawing resets to 35 px per unit", () => {
  const view = createView(880, 680);
  fitBox(view, { minX: 10, minY: 0, maxX: 90, maxY: 20 });
  assert.equal(view.zoom, 10);
  assert.deepEqual(viewCenter(view), { x: 50, y: 10 });
  fitBox(view, { minX: 5, minY: 5, maxX: 5, maxY: 5 });
  assert.equal(view.zoom, 600, "a zero extent counts as 1");
  fitBox(view, null);
  assert.deepEqual([view.zoom, view.offset.x, view.offset.y], [35, 0, 0]);
  const tiny = createView(50, 50);
  fitBox(tiny, { minX: 0, minY: 0, maxX: 1, maxY: 1 });
  assert.equal(tiny.zoom, 20, "the available size is at least 20 pixels");
  fitBox(tiny, { minX: 0, minY: 0, maxX: 1e9, maxY: 1 });
  assert.equal(tiny.zoom, 0.001);
});

test("coordinate read-out with 3 decimals, 6 above 500 pixels per unit", () => {
  assert.equal(coordinateText({ x: 1.5, y: -2 }, "m", 35), "X 1.500 m · Y -2.000 m · Z 0.000");
  assert.equal(coordinateText({ x: 1.5, y: 0 }, "mm", 501), "X 1.500000 mm · Y 0.000000 mm · Z 0.000");
});
