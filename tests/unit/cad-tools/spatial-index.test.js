import assert from "node:assert/strict";
import { test } from "node:test";
import { SnapIndex } from "../../../web/ulmacad/editor/src/snap/spatial-index.js";
import { entitySnapBounds as entityBounds } from "../../../web/ulmacad/editor/src/core/entity-kinds.js";
import { makeDrawing } from "../../../bench/cad-snap/drawing.js";

function brute(objects, x, y, r) {
  const out = [];
  objects.forEach((e, i) => {
    const b = entityBounds(e);
    if (b && b[0] - r <= x && x <= b[2] + r && b[1] - r <= y && y <= b[3] + r) out.push(i);
  });
  return out;
}

test("el índice devuelve lo mismo que recorrer todo el dibujo, en orden de lista", () => {
  const { objects, side } = makeDrawing(3000, 3);
  objects.push(
    { type: "line", a: { x: -500, y: 0 }, b: { x: 500, y: 1 } },
    { type: "text", a: { x: 1, y: 1 }, text: "x" },
  );
  const index = new SnapIndex();
  index.sync(objects, 1);
  let seed = 5;
  const r = () => (seed = (seed * 1664525 + 1013904223) >>> 0) / 4294967296;
  for (let q = 0; q < 300; q++) {
    const x = r() * side * 1.2 - side * 0.1;
    const y = r() * side * 1.2 - side * 0.1;
    const radius = q % 10 === 0 ? side : r() * 3;
    assert.deepEqual(Array.from(index.near(x, y, radius)), brute(objects, x, y, radius));
  }
});

test("entidades añadidas al final entran sin reconstruir; otros cambios piden reconstrucción", () => {
  const { objects } = makeDrawing(500, 9);
  const index = new SnapIndex();
  index.sync(objects, 1);
  const cells = index.cellStart;
  objects.push({ type: "line", a: { x: 1000, y: 1000 }, b: { x: 1001, y: 1000 } });
  index.append(objects, 2);
  assert.equal(index.cellStart, cells, "sin reconstrucción");
  assert.deepEqual(Array.from(index.near(1001, 1000, 0.5)), [500]);
  assert.equal(index.lineIndex.at(-1), 500);
  index.sync(objects, 2);
  assert.equal(index.cellStart, cells, "la revisión ya está al día");

  objects[0].a = { x: 5000, y: 5000 };
  index.sync(objects, 3);
  assert.notEqual(index.cellStart, cells, "otra revisión reconstruye");
  assert.ok(Array.from(index.near(5000, 5000, 0.1)).includes(0));

  const empty = new SnapIndex();
  const list = [];
  empty.sync(list, 0);
  list.push({ type: "circle", a: { x: 0, y: 0 }, b: { x: 1, y: 0 } });
  empty.append(list, 1);
  assert.deepEqual(Array.from(empty.near(1, 0, 0.1)), [0]);
});
