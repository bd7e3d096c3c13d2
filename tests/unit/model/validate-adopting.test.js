import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate, validateAdopting } from "../../../web/src/model/index.js";

function importedDocument() {
  const mesh = makeObject("mesh", { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0], indices: [0, 1, 2] });
  const group = makeObject("group", { children: [mesh] }, { name: "", bim: { category: "Muro" } });
  const doc = newDocument();
  doc.objects = [group, makeObject("box", { w: 2 })];
  doc.settings.levels23 = [{ name: "Planta baja", z: 0 }];
  return doc;
}

test("adopting gives what validate gives, keeping the objects themselves", () => {
  const input = importedDocument();
  const expected = validate(importedDocument());
  const objects = input.objects.slice();
  const doc = validateAdopting(input);
  // Same content, normalisations included (the empty group name becomes the type).
  assert.deepEqual({ ...doc, id: "" }, { ...expected, id: "", objects: doc.objects });
  assert.deepEqual(
    doc.objects.map((o) => o.name),
    ["group", "Volumen"],
  );
  assert.equal(doc.objects[0], objects[0]);
  assert.equal(doc.objects[0].params.children[0].params.positions, objects[0].params.children[0].params.positions);
  // The list and every other member are the document's own.
  assert.notEqual(doc.objects, input.objects);
  assert.notEqual(doc.settings, input.settings);
  assert.notEqual(doc.settings.levels23, input.settings.levels23);
});

test("adopted objects get every check validate makes, with the same message", () => {
  const faults = [
    ["index past the last vertex", (doc) => (doc.objects[0].params.children[0].params.indices = [0, 1, 3])],
    ["coordinate beyond the limit", (doc) => (doc.objects[0].params.children[0].params.positions[0] = 2e6)],
    ["coordinate not a number", (doc) => (doc.objects[0].params.children[0].params.positions[4] = NaN)],
    ["repeated identifier", (doc) => (doc.objects[1].id = doc.objects[0].params.children[0].id)],
    ["BIM text too long", (doc) => (doc.objects[0].bim.level = "x".repeat(81))],
    ["zero scale", (doc) => (doc.objects[1].scale = [1, 0, 1])],
    ["too many objects", (doc) => (doc.objects = Array.from({ length: 20001 }, () => makeObject("box")))],
    ["not a document", (doc) => (doc.korvadelo = 1)],
  ];
  for (const [name, spoil] of faults) {
    const expected = importedDocument();
    spoil(expected);
    const input = structuredClone(expected);
    let message = null;
    try {
      validate(expected);
    } catch (err) {
      message = err.message;
    }
    assert.ok(message, name + ": validate refuses it");
    assert.throws(() => validateAdopting(input), { message }, name);
  }
});
