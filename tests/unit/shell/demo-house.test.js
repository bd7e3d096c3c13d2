import assert from "node:assert/strict";
import { test } from "node:test";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { validate } from "../../../web/src/model/index.js";
import { casaMiravel } from "../../../web/src/shell/demo-house.js";
import { scaleFigurePieces } from "../../../web/src/shell/scale-figure.js";

test("Casa Miravel is a valid, editable house whose roof lies on «Cubierta plana»", () => {
  const doc = validate(casaMiravel());
  assert.equal(doc.name, "Casa Miravel");
  const types = new Set(doc.objects.map((o) => o.type));
  for (const type of ["wall", "slab", "roof", "furniture"]) assert.ok(types.has(type), type);
  const openings = doc.objects.filter((o) => o.type === "wall").flatMap((w) => w.params.openings);
  assert.ok(openings.some((o) => o.kind === "door") && openings.some((o) => o.kind === "window"));
  const roofLayer = doc.layers.find((l) => l.name === "Cubierta plana");
  assert.ok(roofLayer);
  assert.deepEqual(
    doc.objects.filter((o) => o.layer === roofLayer.id).map((o) => o.type),
    ["roof"],
  );
  assert.equal(doc.settings.creatorObject09, true, "the figure is placed by the example itself");
  assert.equal(doc.objects.filter((o) => o.creator09).length, 1);
  for (const object of doc.objects) assert.doesNotThrow(() => buildObjectMesh(object), object.name);
});

test("two examples share no ids", () => {
  const ids = (doc) => doc.objects.flatMap((o) => [o.id, ...(o.params.openings || []).map((x) => x.id)]);
  const a = ids(casaMiravel());
  const b = ids(casaMiravel());
  assert.equal(new Set([...a, ...b]).size, a.length + b.length);
});

test("the scale figure is 1.72 m tall, flat and made of pieces named «Ilustración»", () => {
  const pieces = scaleFigurePieces();
  let top = 0;
  for (const piece of pieces) {
    assert.equal(piece.name, "Ilustración");
    const p = piece.params.positions;
    assert.equal(p.length % 9, 0);
    for (let i = 2; i < p.length; i += 3) top = Math.max(top, p[i]);
  }
  assert.ok(Math.abs(top - 1.72) < 1e-9);
});
