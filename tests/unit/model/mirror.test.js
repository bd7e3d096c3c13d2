import assert from "node:assert/strict";
import { test } from "node:test";
import {
  captureState,
  changedObjects,
  jsonCopy,
  ProjectModel,
  restoreState,
  sameJson,
  stateText,
} from "../../../web/src/model/index.js";
import { docWith, obj, opening, wall } from "./fixtures.js";

const odd = () => ({
  korvadelo: 2,
  name: "Casa",
  skip: undefined,
  fn() {},
  objects: [
    obj("box", "a", {}, { extra: [1, undefined, NaN, -0, Infinity, () => 1] }),
    { id: 7, loose: true },
    wall("w", [opening("v", 0)]),
  ],
  layers: [{ id: "base" }],
  collaboration70: { projectId: "p", revision: 0, events: [{ label: "x" }], nested: { deep: [[1, 2]] } },
});

test("a captured state writes exactly the document's JSON text", () => {
  for (const doc of [odd(), docWith(), { objects: "not a list", collaboration70: null }, { objects: [] }]) {
    assert.equal(stateText(captureState(doc)), JSON.stringify(doc));
    assert.equal(JSON.stringify(jsonCopy(doc)), JSON.stringify(doc));
  }
});

test("jsonCopy refuses values JSON cannot hold", () => {
  assert.throws(() => jsonCopy({ n: 1n }), { message: "Valor no representable en el proyecto." });
});

test("sameJson never calls different contents equal", () => {
  const base = { a: [1, { b: "x" }], c: null, d: { e: 1 } };
  const rows = [
    [{ a: [1, { b: "y" }], c: null, d: { e: 1 } }, false],
    [{ a: [1, { b: "x" }, 3], c: null, d: { e: 1 } }, false],
    [{ a: [1, { b: "x" }], c: null }, false],
    [{ a: [1, { b: "x" }], c: null, d: { e: 1 }, f: 0 }, false],
    [{ a: [1, { b: "x" }], c: 0, d: { e: 1 } }, false],
    [{ a: { 0: 1, 1: { b: "x" } }, c: null, d: { e: 1 } }, false],
    [{ d: { e: 1 }, c: null, a: [1, { b: "x" }] }, true],
    [{ a: [1, { b: "x" }], c: null, d: { e: 1 } }, true],
  ];
  const shadow = jsonCopy(base);
  for (const [live, same] of rows) assert.equal(sameJson(live, shadow), same, JSON.stringify(live));
});

test("unchanged pieces are shared between states and the touched objects are found", () => {
  const doc = odd();
  const first = captureState(doc);
  assert.equal(captureState(doc, first), first);
  doc.objects[2].params.openings[0].width = 1.5;
  doc.objects.splice(1, 1);
  doc.objects.unshift(obj("box", "new"));
  const second = captureState(doc, first);
  assert.equal(stateText(second), JSON.stringify(doc));
  const touched = changedObjects(first, second);
  assert.deepEqual(
    touched.before.map((leaf) => leaf.shadow.id),
    [7, "w"],
  );
  assert.deepEqual(
    touched.after.map((leaf) => leaf.shadow.id),
    ["new", "w"],
  );
});

test("restoring a state gives back its document, reusing live values that still match", () => {
  const doc = odd();
  const first = captureState(doc);
  const kept = doc.objects[0];
  doc.objects[2].pos = [9, 9, 9];
  doc.name = "Otra";
  const restored = restoreState(first, doc);
  assert.equal(JSON.stringify(restored), stateText(first));
  assert.equal(restored.objects[0], kept);
  restored.objects[2].pos[0] = 5;
  restored.collaboration70.nested.deep[0][0] = 5;
  assert.equal(stateText(first), JSON.stringify(odd()));
});

/** A small seeded generator so the random walk below is the same on every run. */
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

test("a long random walk of changes, undos and redos matches plain JSON snapshots", () => {
  const next = random(42);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const model = new ProjectModel(docWith([wall("w0", [opening("v0", 0)]), obj("box", "b0")]));
  const withoutLog = (doc) => JSON.stringify({ ...doc, collaboration70: undefined });
  const undo = [];
  const redo = [];
  let counter = 0;
  const changes = [
    (doc) => doc.objects.push(obj(pick(["box", "cylinder", "line"]), "n" + ++counter)),
    (doc) => doc.objects.length > 1 && doc.objects.splice(Math.floor(next() * doc.objects.length), 1),
    (doc) => doc.objects.length && (pick(doc.objects).pos = [next(), next(), next()]),
    (doc) => doc.objects.reverse(),
    (doc) => (doc.settings.grid = Math.round(next() * 10) / 10 + 0.1),
    (doc) => {
      const w = doc.objects.find((o) => o.type === "wall");
      if (w) w.params.openings.push(opening("v" + ++counter, 0, 0.1, { offset: next() * 3 }));
    },
    (doc) => doc.objects.length && (pick(doc.objects).material = pick(["white", "wood", "brick"])),
    () => {},
  ];
  let undone = 0;
  for (let step = 0; step < 400; step++) {
    const roll = next();
    if (roll < 0.6) {
      const before = JSON.stringify(model.doc);
      if (model.transact("Paso " + step, pick(changes))) {
        assert.equal(model.undoStack.at(-1).data, before);
        undo.push(withoutLog(JSON.parse(before)));
        if (undo.length > 50) undo.shift();
        redo.length = 0;
      } else {
        assert.equal(JSON.stringify(model.doc), before);
      }
    } else if (roll < 0.85) {
      const now = withoutLog(model.doc);
      const text = JSON.stringify(model.doc);
      if (model.undo() !== false) {
        assert.equal(withoutLog(model.doc), undo.pop());
        assert.equal(model.redoStack.at(-1).data, text);
        undone++;
        redo.push(now);
      }
    } else {
      const now = withoutLog(model.doc);
      if (model.redo() !== false) {
        assert.equal(withoutLog(model.doc), redo.pop());
        undo.push(now);
      }
    }
    assert.equal(model.undoStack.length, undo.length);
    assert.equal(model.redoStack.length, redo.length);
    assert.equal(model.doc.collaboration70.revision, model.revision);
  }
  assert.ok(undone > 50 && model.revision > 200, `${undone} undos, revision ${model.revision}`);
});
