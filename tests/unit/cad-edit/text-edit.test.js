import test from "node:test";
import assert from "node:assert/strict";
import { TEXT_BLANK, TEXT_INVALID, textForm } from "../../../web/ulmacad/editor/src/modify/text-edit.js";
import { runTextEdit } from "../../../web/ulmacad/editor/src/tools/utility-tools.js";
import { createEditDriver } from "./edit-driver.js";

const P = (x, y) => ({ x, y });
const text = (content, rotation, extra = {}) => ({
  type: "text",
  a: P(0, 0),
  text: content,
  textRotation: rotation,
  textHeightWorld: 0.5,
  ...extra,
});

test("batch-editing three texts keeps each one's content and rotation", () => {
  const d = createEditDriver({ objects: [text("uno", 0), text("dos", 30), text("tres", 90)] });
  d.core.selectExactly([0, 1, 2]);
  const form = { ...textForm(d.objects[0]), content: "otro", rotation: 45, height: 1.25, bold: true, font: "arial" };
  runTextEdit(d.session, form);
  assert.deepEqual(
    d.objects.map((e) => [e.text, e.textRotation, e.textHeightWorld, e.textFontBold]),
    [
      ["uno", 0, 1.25, true],
      ["dos", 30, 1.25, true],
      ["tres", 90, 1.25, true],
    ],
  );
  assert.match(d.status, /^Formato aplicado a 3 textos · .* · altura 1.25 m$/);
  assert.equal(d.core.history.undo.length, 1);
});

test("a single text: content, paragraph form, pixel height dropped; bad values refused", () => {
  const d = createEditDriver({ objects: [{ type: "text", a: P(1, 1), text: "a", textHeight: 20 }] });
  d.core.selectExactly([0]);
  const form = textForm(d.objects[0], { zoom: 40 });
  assert.equal(form.height, 0.5);
  const rows = [
    [{ content: "  " }, TEXT_BLANK],
    [{ height: 0 }, TEXT_INVALID],
    [{ widthFactor: 25 }, TEXT_INVALID],
    [{ oblique: -85 }, TEXT_INVALID],
    [{ lineSpacing: 0.2 }, TEXT_INVALID],
  ];
  for (const [change, message] of rows) {
    assert.throws(() => runTextEdit(d.session, { ...form, ...change }), { message });
    assert.equal(d.core.history.undo.length, 0);
  }
  runTextEdit(d.session, { ...form, content: "línea 1\nlínea 2" });
  const e = d.objects[0];
  assert.equal(e.isMText, true);
  assert.equal(e.mtextPlain, "línea 1\nlínea 2");
  assert.equal("textHeight" in e, false);
  assert.equal(e.textHeightWorld, 0.5);
  assert.equal(d.status.startsWith("Texto actualizado"), true);
});

test("ED without a selected text says how to choose one", () => {
  const d = createEditDriver({ objects: [] });
  d.type("ED");
  assert.equal(d.core.status, "Selecciona un texto o haz doble clic sobre él");
});
