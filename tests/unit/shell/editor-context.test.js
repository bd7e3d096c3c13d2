import assert from "node:assert/strict";
import { test } from "node:test";
import { CONTEXT_MEMBERS, assembleContext } from "../../../web/src/shell/editor-context.js";

const services = () => Object.fromEntries(CONTEXT_MEMBERS.map((name) => [name, { name }]));

test("the context is closed: a late, misspelled or replaced member throws", () => {
  const editor = assembleContext(services());
  assert.ok(Object.isFrozen(editor));
  const attempts = [
    ["a new member", () => (editor.rebuild = () => {})],
    ["a misspelled one", () => (editor.mutatte = () => {})],
    ["a replaced one", () => (editor.mutate = () => {})],
    ["a removed one", () => delete editor.model],
    ["a defined one", () => Object.defineProperty(editor, "gizmoBusy", { value: () => false })],
  ];
  for (const [what, attach] of attempts) assert.throws(attach, TypeError, what);
  assert.deepEqual(Object.keys(editor), [...CONTEXT_MEMBERS]);
});

test("assembling names every missing and unknown member", () => {
  const partial = services();
  delete partial.files;
  delete partial.pointer;
  partial.session = {};
  assert.throws(() => assembleContext(partial), {
    message: "Contexto del editor mal formado: falta files, pointer; sobra session.",
  });
});
