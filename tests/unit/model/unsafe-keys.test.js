// Outside data (files, stored copies, assistant calls) is parsed JSON, where "__proto__" is an
// ordinary member name. Copying it by assignment would replace the copy's prototype: the record
// under that name would lend its fields to the copy, pass validation, and vanish when saved.
import assert from "node:assert/strict";
import { test } from "node:test";
import { captureState, jsonCopy, makeObject, restoreState, validate } from "../../../web/src/model/index.js";
import { docWith, obj, throwsMessage } from "./fixtures.js";

const boxJson = JSON.stringify(obj("box", "b1"));
const outside = (text) => JSON.parse(text);

/** Every record in `value` has the ordinary prototype and none holds an unsafe member. */
function assertPlain(value, where = "documento") {
  if (value === null || typeof value !== "object") return;
  if (!Array.isArray(value)) {
    assert.equal(Object.getPrototypeOf(value), Object.prototype, where + ": prototipo cambiado");
    for (const key of ["__proto__", "constructor", "prototype"]) {
      assert.ok(!Object.hasOwn(value, key), where + ": conserva " + key);
    }
  }
  for (const key of Object.keys(value)) assertPlain(value[key], where + "." + key);
}

test("an object hidden under __proto__ is no object at all", () => {
  const text = JSON.stringify(docWith([])).replace('"objects":[]', `"objects":[{"__proto__":${boxJson}}]`);
  throwsMessage(assert, () => validate(outside(text)), "Objeto no válido.");
});

test("unsafe member names anywhere in a document leave every prototype alone", () => {
  const rows = [
    ["params", (d) => d.replace('"params":{', '"params":{"__proto__":{"w":99,"polluted":1},')],
    ["settings", (d) => d.replace('"settings":{', '"settings":{"__proto__":{"snap":false},')],
    ["bim", (d) => d.replace('"params":{', '"bim":{"__proto__":{"code":"X"}},"params":{')],
    ["constructor chain", (d) => d.replace('"params":{', '"params":{"constructor":{"prototype":{"polluted":1}},')],
    ["document", (d) => d.replace('{"korvadelo"', '{"__proto__":{"name":"Falso"},"korvadelo"')],
  ];
  for (const [name, edit] of rows) {
    const text = edit(JSON.stringify(docWith([obj("box", "b1")])));
    const out = validate(outside(text));
    assertPlain(out, name);
    assert.equal(out.objects[0].params.w, 3, name);
    assert.equal(out.settings.snap, true, name);
    assert.notEqual(out.name, "Falso", name);
    assert.ok(!JSON.stringify(out).includes("polluted"), name);
    assert.equal({}.polluted, undefined, name);
  }
});

test("copies and new objects made from outside data keep ordinary records", () => {
  const params = outside('{"w":2,"__proto__":{"d":7},"constructor":{"prototype":{"polluted":1}}}');
  const box = makeObject("box", params, outside('{"__proto__":{"locked":true},"name":"Caja"}'));
  assertPlain(box, "makeObject");
  assert.equal(box.params.w, 2);
  assert.equal(box.params.d, 3);
  assert.equal(box.locked, false);
  assert.equal(box.name, "Caja");
  assertPlain(jsonCopy(outside('{"a":[{"__proto__":{"x":1}}]}')), "jsonCopy");
});

test("a state captured from a live document with a __proto__ member restores ordinary records", () => {
  const doc = outside(JSON.stringify(docWith([obj("box", "b1")])).replace("{", '{"__proto__":{"x":5},'));
  doc.objects[0].params = outside('{"w":1,"d":1,"h":1,"__proto__":{"x":5}}');
  const restored = restoreState(captureState(doc), null);
  assertPlain(restored, "restaurado");
  assert.equal(restored.x, undefined);
  assert.equal(restored.objects[0].params.x, undefined);
});
