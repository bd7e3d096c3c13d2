import assert from "node:assert/strict";
import { test } from "node:test";
import { validate } from "../../../web/src/model/validate.js";
import {
  applyDelta70,
  cadChanges70,
  createDelta70,
  linkedSelectionIds,
  previewCadDelta70,
  updateBaselineStore70,
} from "../../../web/common/coordination/index.js";
import { PROJECT, Pair, obj, opening, packet, project, throwsMessage, wall } from "./fixtures.js";

test("the 3D packet lists updates, deletes and additions since the baseline, never the scale figure", () => {
  const doc = project([wall("m1"), obj("slab", "l1"), obj("group", "fig", {}, { creator09: true }), obj("box", "c1")]);
  doc.settings.coordinates70 = { origin: [100, 200, 5], north: 12 };
  const baseline = { gone: wall("gone"), l1: obj("slab", "l1"), m1: wall("m1", { name: "Antes" }) };
  const { packet: out, baseline: next } = createDelta70(doc, 9, baseline);
  assert.deepEqual(
    out.changes.map((c) => [c.op, c.id, "before" in c, "after" in c]),
    [
      ["delete", "gone", true, false],
      ["update", "m1", true, true],
      ["add", "c1", false, true],
    ],
  );
  assert.equal(out.revision, 9);
  assert.deepEqual(out.coordinates, { origin: [100, 200, 5], north: 12 });
  assert.deepEqual(out.levels, []);
  assert.deepEqual(Object.keys(next), ["m1", "l1", "c1"]);
  next.m1.name = "cambiado";
  assert.notEqual(doc.objects[0].name, "cambiado");
});

test("a 2D packet that fails any check leaves the 3D document exactly as it was", () => {
  const doc = project([wall("m1"), wall("m2", { locked: true }), wall("m3", { layer: "cerrada" })]);
  doc.layers.push({ id: "cerrada", name: "Cerrada", visible: true, locked: true });
  const text = JSON.stringify(doc);
  const moved = (w, x) => ({ ...w, pos: [x, 0, 0] });
  const m1 = doc.objects[0];
  const rows = [
    [
      packet([{ id: "m1", op: "update", before: m1, after: moved(m1, 1) }], { projectId: "otro" }),
      "El intercambio corresponde a otro proyecto.",
    ],
    [
      packet([{ id: "m1", op: "update", before: { ...m1, name: "x" }, after: moved(m1, 1) }]),
      "Conflicto en m1: el elemento cambió desde la revisión de origen.",
    ],
    [
      packet([{ id: "m1", op: "add", after: moved(m1, 1) }]),
      "Conflicto en m1: el elemento cambió desde la revisión de origen.",
    ],
    [packet([{ id: "m2", op: "delete", before: doc.objects[1] }]), "Elemento bloqueado: m2"],
    [
      packet([{ id: "m3", op: "update", before: doc.objects[2], after: moved(doc.objects[2], 1) }]),
      "Elemento bloqueado: m3",
    ],
    // the first change is fine, the second breaks the document: neither is kept
    [
      packet([
        { id: "m1", op: "update", before: m1, after: moved(m1, 3) },
        { id: "n1", op: "add", after: wall("n1", {}, { length: -1 }) },
      ]),
      "Dimensiones inválidas.",
    ],
    [
      packet([{ id: "m1", op: "update", before: m1, after: moved(m1, 3) }], { units: "mm" }),
      "Intercambio no compatible.",
    ],
  ];
  for (const [input, message] of rows) {
    throwsMessage(assert, () => applyDelta70(doc, input, validate), message);
    assert.equal(JSON.stringify(doc), text);
  }
});

test("a 2D change the 3D document already holds is skipped, not reported as a conflict", () => {
  const before = wall("m1");
  const after = { ...before, pos: [2, 0, 0] };
  const doc = project([after]);
  const result = applyDelta70(doc, packet([{ id: "m1", op: "update", before, after }]), validate);
  assert.deepEqual(result.changed, []);
  const gone = applyDelta70(project([]), packet([{ id: "m1", op: "delete", before }]), validate);
  assert.deepEqual(gone.changed, []);
});

test("a 3D mesh or stair becomes a warning while the other changes are drawn", () => {
  const out = packet([
    { id: "x1", op: "add", after: obj("mesh", "x1") },
    { id: "m1", op: "add", after: wall("m1") },
    { id: "e1", op: "add", after: obj("stair", "e1") },
  ]);
  const result = previewCadDelta70([], out);
  assert.deepEqual(result.warnings, [
    "Sin representación editable 2D para mesh (x1).",
    "Sin representación editable 2D para stair (e1).",
  ]);
  assert.equal(result.changed, 1);
  assert.deepEqual(
    result.shapes.map((e) => e.link70.elementId),
    ["m1"],
  );
});

test("3D edits reach the drawing; a 2D edit of the same element between cycles is a conflict that keeps both", () => {
  const pair = new Pair(project([wall("m1"), wall("m2", { pos: [0, 5, 0] })]));
  pair.send3D();
  const untouched = { type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 0 } };
  pair.drawing.unshift(untouched);

  pair.doc.objects[1] = { ...pair.doc.objects[1], params: { ...pair.doc.objects[1].params, length: 7 } };
  pair.revision++;
  pair.send3D();
  assert.equal(pair.linked("m2", "wall").b.x, 7);
  assert.equal(pair.drawing[0], untouched);

  pair.doc.objects[0] = { ...pair.doc.objects[0], name: "Muro norte" };
  pair.revision++;
  const edited = pair.drawing.findIndex((e) => e.link70?.elementId === "m1");
  pair.drawing[edited] = { ...pair.drawing[edited], b: { x: 9, y: 0 } };
  const drawingText = JSON.stringify(pair.drawing);
  const docText = JSON.stringify(pair.doc);
  throwsMessage(assert, () => pair.cycle(), "Conflicto en m1: el elemento cambió desde la revisión de origen.");
  throwsMessage(assert, () => pair.send3D(), "Conflicto de edición en UlmaCAD: m1");
  assert.equal(JSON.stringify(pair.drawing), drawingText);
  assert.equal(JSON.stringify(pair.doc), docText);
});

test("the element coming back after a 2D edit is accepted as an acknowledgement", () => {
  const pair = new Pair(project([wall("m1", {}, { length: 5, openings: [opening("v1", 1)] }), obj("slab", "l1")]));
  pair.send3D();
  const axis = pair.drawing.findIndex((e) => e.link70.role === "wall");
  pair.drawing[axis] = { ...pair.drawing[axis], a: { x: 1, y: 1 }, b: { x: 1 + 3 * 0.6, y: 1 + 3 * 0.8 } };
  const footprint = pair.drawing.findIndex((e) => e.link70.role === "footprint");
  pair.drawing[footprint] = {
    ...pair.drawing[footprint],
    pts: pair.drawing[footprint].pts.map((p) => ({ x: p.x + 0.1, y: p.y - 0.2 })),
  };
  const result = pair.cycle();
  assert.equal(result.changed, 2);
  const wallNow = pair.object("m1");
  assert.ok(Math.abs(wallNow.params.length - 3) < 1e-9);
  assert.deepEqual(pair.object("l1").pos, [0.1, -0.2, 0]);
  // the drawing now carries the new records and no edit is pending on either side
  assert.equal(pair.linked("m1", "wall").link70.source.params.length, wallNow.params.length);
  assert.deepEqual(cadChanges70(pair.drawing, PROJECT, pair.baseline()).changes, []);
  assert.deepEqual(createDelta70(pair.doc, pair.revision, pair.baseline()).packet.changes, []);
});

test("a 3D packet names what the drawing must already hold", () => {
  const pair = new Pair(project([wall("m1")]));
  pair.send3D();
  const w = pair.object("m1");
  const moved = { ...w, pos: [1, 0, 0] };
  throwsMessage(
    assert,
    () => previewCadDelta70(pair.drawing, packet([{ id: "m1", op: "add", after: moved }])),
    "El elemento ya existe en UlmaCAD: m1",
  );
  throwsMessage(
    assert,
    () => previewCadDelta70([], packet([{ id: "m1", op: "update", before: w, after: moved }])),
    "Falta el elemento de origen en UlmaCAD: m1",
  );
  throwsMessage(
    assert,
    () =>
      previewCadDelta70(pair.drawing, packet([{ id: "m1", op: "update", before: { ...w, name: "x" }, after: moved }])),
    "Conflicto de edición en UlmaCAD: m1",
  );
  // a delete removes the element's entities and its baseline entry
  const del = packet([{ id: "m1", op: "delete", before: w }]);
  const result = previewCadDelta70(pair.drawing, del);
  assert.deepEqual(result.shapes, []);
  assert.deepEqual(updateBaselineStore70(pair.store, del, result.shapes), { [PROJECT]: {} });
});

test("the 2D selection names openings by their own id and elements by theirs", () => {
  const pair = new Pair(project([wall("m1", {}, { openings: [opening("v1", 1)] }), obj("slab", "l1")]));
  pair.send3D();
  const foreign = { ...pair.drawing[0], link70: { ...pair.drawing[0].link70, projectId: "otro", elementId: "zz" } };
  assert.deepEqual(linkedSelectionIds([...pair.drawing, pair.drawing[0], foreign, { type: "line" }], PROJECT), [
    "m1",
    "v1",
    "l1",
  ]);
});

test("a 3D update of a wall whose opening line was deleted in 2D is a conflict, not a silent undo", () => {
  const pair = new Pair(project([wall("m1", {}, { length: 6, openings: [opening("v1", 1), opening("v2", 3)] })]));
  pair.send3D();
  pair.drawing = pair.drawing.filter((e) => e.link70.role !== "opening:v1");
  const drawingText = JSON.stringify(pair.drawing);
  const w = pair.object("m1");
  pair.doc.objects[0] = { ...w, params: { ...w.params, length: 7 } };
  pair.revision++;
  throwsMessage(assert, () => pair.send3D(), "Conflicto de edición en UlmaCAD: m1");
  assert.equal(JSON.stringify(pair.drawing), drawingText);
});
