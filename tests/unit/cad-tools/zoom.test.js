import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";

const near = (a, b) => Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(a), Math.abs(b));

test("Z y los botones de zoom escalan sobre el centro de la vista: un dibujo lejos del origen no se va", () => {
  const far = { x: 250000, y: -180000 };
  const rows = [
    ["Z", (d) => d.type("Z"), 1.25],
    ["ZOOM", (d) => d.type("ZOOM"), 1.25],
    ["＋ Zoom", (d) => d.core.zoomIn(), 1.2],
    ["－ Zoom", (d) => d.core.zoomOut(), 1 / 1.2],
  ];
  for (const [name, act, factor] of rows) {
    const d = createDriver({ objects: [{ type: "circle", a: far, b: { x: far.x + 1, y: far.y } }], units: "mm" });
    d.core.setView(far, 35);
    act(d);
    assert.ok(near(d.core.view.zoom, 35 * factor), `${name}: escala ${d.core.view.zoom}`);
    const centre = d.core.viewCenter();
    assert.ok(near(centre.x, far.x) && near(centre.y, far.y), `${name}: centro ${JSON.stringify(centre)}`);
  }
});
