import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";
import { installKeyRouting } from "../../../web/ulmacad/editor/src/commands/keyboard-routing.js";
import { chordOf } from "../../../web/ulmacad/editor/src/core/key-chords.js";
import {
  crosshairArm,
  crosshairColor,
  displayedGridSpacing,
  gridLines,
  pickboxHalf,
} from "../../../web/ulmacad/editor/src/snap/grid.js";

/** A session behind the page's key routing, with the command field as a plain value. */
function keyboard(options) {
  const d = createDriver({
    objects: [{ type: "line", a: { x: 20, y: 0 }, b: { x: 21, y: 0 } }],
    ...options,
  });
  const field = { value: "" };
  Object.defineProperty(d.session, "commandText", {
    get: () => field.value,
    set: (v) => {
      field.value = v;
    },
  });
  const panel = { fieldIndex: () => -1, inputs: [], focusField() {} };
  installKeyRouting(d.core, d.session, {
    commandField: field,
    panel,
    selectAll() {},
    closeMenu() {},
    focusCanvas() {},
  });
  const press = (key, mods = {}) => {
    const event = { key, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods, preventDefault() {} };
    return d.core.emit("keydown", event, { chord: chordOf(event), field: null });
  };
  const type = (text) => [...text].forEach((k) => press(k));
  return { d, field, press, type };
}

test("teclas en el lienzo: letras a la línea de comandos, cifras al panel cuando lo toma", () => {
  const { d, field, press, type } = keyboard();
  type("l");
  assert.equal(field.value, "l");
  press("Backspace");
  assert.equal(field.value, "");
  type("L");
  press(" ");
  assert.equal(d.state.tool, "line", "Espacio ejecuta como Enter");
  d.move(2.25, 7.5);
  type("5");
  assert.equal(field.value, "", "la cifra fue al campo X");
  press("Enter");
  assert.deepEqual(d.tool.start, { x: 5, y: 7.5 });
  type("@3,4");
  assert.equal(field.value, "@3,4", "con @ delante todo va a la línea de comandos");
  press("Enter");
  assert.deepEqual(d.objects[1].b, { x: 8, y: 11.5 });
});

test("teclas de función, Escape y borrar la selección con Retroceso", () => {
  const { d, press, type } = keyboard();
  press("F8");
  assert.equal(d.session.prefs.orthoOn, true);
  press("F12");
  assert.equal(d.state.dynamicInputOn, false);
  type("REC");
  press("Enter");
  d.click(0, 0);
  press("Escape");
  assert.equal(d.state.tool, "select");
  assert.equal(d.session.toolState("rect").start, null);
  d.core.applySelection([0]);
  press("Backspace");
  assert.deepEqual(d.objects, [], "Retroceso borró la selección");
  assert.equal(d.core.history.undo.length, 1);
  assert.equal(press("z", { ctrlKey: true }), false, "los atajos con Ctrl quedan para sus dueños");
});

test("rejilla visible: paso doblado o partido hasta 18–80 px; cruceta", () => {
  const rows = [
    [1, 35, 35],
    [1, 10, 20],
    [1, 2, 32],
    [1, 100, 50],
    [0.001, 35, 17.92 * 2],
    [10, 35, 43.75],
  ];
  for (const [step, ppu, px] of rows)
    assert.ok(Math.abs(displayedGridSpacing(step, ppu) - px) < 1e-9, `${step} @ ${ppu}`);
  assert.equal(displayedGridSpacing(0, 35), null);
  assert.deepEqual(gridLines(25, 10, 40), [5, 15, 25, 35]);
  assert.deepEqual(gridLines(-12, 10, 20), [8, 18]);
  assert.equal(crosshairArm(12, 1000, 600), 36);
  assert.equal(crosshairArm(1, 1000, 600), 12);
  assert.ok(crosshairArm(100, 1000, 600) >= 1000);
  assert.equal(pickboxHalf(10), 6);
  assert.equal(pickboxHalf(30), 15);
  assert.equal(crosshairColor({ mode: "auto", color: "#ff0000" }, true), "#1a1a1a");
  assert.equal(crosshairColor({ mode: "auto", color: "#ff0000" }, false), "#ffffff");
  assert.equal(crosshairColor({ mode: "custom", color: "#ff0000" }, true), "#ff0000");
});
