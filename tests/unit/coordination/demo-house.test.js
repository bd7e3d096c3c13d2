// The built-in example house through both sides: what has a 2D form is drawn, the rest is
// reported, and a wall with its openings moved in 2D comes back into the 3D document.
import assert from "node:assert/strict";
import { test } from "node:test";
import { casaMiravel } from "../../../web/src/shell/demo-house.js";
import { cadChanges70, createDelta70 } from "../../../web/common/coordination/index.js";
import { PROJECT, Pair } from "./fixtures.js";

test("the example house is drawn in 2D, and a 2D move of a wall with openings reaches 3D", () => {
  const doc = { ...casaMiravel(), collaboration70: { projectId: PROJECT, revision: 0 } };
  const pair = new Pair(doc);
  const first = pair.send3D();
  const figure = doc.objects.filter((o) => o.creator09).map((o) => o.id);
  const noForm = doc.objects.filter((o) => ["furniture", "dimension", "group"].includes(o.type) && !o.creator09);
  assert.equal(first.warnings.length, noForm.length);
  assert.ok(first.warnings.every((w) => w.startsWith("Sin representación editable 2D para ")));
  const shown = new Set(pair.drawing.map((e) => e.link70.elementId));
  for (const o of doc.objects) {
    assert.equal(shown.has(o.id), ["wall", "slab", "roof"].includes(o.type), o.id + " " + o.type);
  }
  assert.ok(figure.every((id) => !shown.has(id)));

  const host = doc.objects.find((o) => o.type === "wall" && o.params.openings.length > 0);
  pair.drawing = pair.drawing.map((e) =>
    e.link70.elementId !== host.id
      ? e
      : { ...e, a: { x: e.a.x + 0.25, y: e.a.y - 0.5 }, b: { x: e.b.x + 0.25, y: e.b.y - 0.5 } },
  );
  pair.cycle();
  const moved = pair.object(host.id);
  assert.ok(Math.abs(moved.pos[0] - host.pos[0] - 0.25) < 1e-9 && Math.abs(moved.pos[1] - host.pos[1] + 0.5) < 1e-9);
  assert.deepEqual(moved.params.openings, host.params.openings);
  assert.deepEqual(cadChanges70(pair.drawing, PROJECT, pair.baseline()).changes, []);
  const left = createDelta70(pair.doc, pair.revision, pair.baseline()).packet.changes;
  assert.deepEqual(left.map((c) => c.id).sort(), noForm.map((o) => o.id).sort());
});
