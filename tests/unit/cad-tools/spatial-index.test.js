import assert from "node:assert/strict";
import { test } from "node:test";
import { SnapIndex, snapParts } from "../../../web/ulmacad/editor/src/snap/spatial-index.js";
import { entitySnapBounds as entityBounds, kindOf } from "../../../web/ulmacad/editor/src/core/entity-kinds.js";
import { makeDrawing } from "../../../bench/cad-snap/drawing.js";

function brute(objects, x, y, r) {
  const out = [];
  objects.forEach((e, i) => {
    const b = entityBounds(e);
    if (b && b[0] - r <= x && x <= b[2] + r && b[1] - r <= y && y <= b[3] + r) out.push(i);
  });
  return out;
}

/** Entities with a snap part within r: a box near enough, and for a ring, the ring itself. */
function bruteParts(objects, x, y, r) {
  const out = [];
  objects.forEach((e, i) => {
    const curve = kindOf(e.type)?.curve?.(e) ?? null;
    const parts = snapParts(e, curve);
    if (!parts) return;
    for (let k = 0; k < parts.length; k += 4) {
      const [x0, y0, x1, y1] = parts.slice(k, k + 4);
      if (!(x0 - r <= x && x <= x1 + r && y0 - r <= y && y <= y1 + r)) continue;
      const ring = k === 0 && curve && (curve.kind === "circle" || curve.kind === "arc");
      if (ring && Math.abs(Math.hypot(x - curve.c.x, y - curve.c.y) - curve.r) > r) continue;
      out.push(i);
      return;
    }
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
    // every entity with a part that near, perhaps a few more whose bounds come that near, in list order
    const found = Array.from(index.near(x, y, radius));
    assert.deepEqual(
      found,
      [...found].sort((a, b) => a - b),
    );
    const wide = new Set(brute(objects, x, y, radius));
    const narrow = new Set(found);
    for (const i of found) assert.ok(wide.has(i), `${i} lejos de la consulta`);
    for (const i of bruteParts(objects, x, y, radius)) assert.ok(narrow.has(i), `${i} falta`);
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
