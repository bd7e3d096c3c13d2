import assert from "node:assert/strict";
import { test } from "node:test";
import { canvasKeys } from "./canvas-keys.js";
import { describeDynamic } from "../../../web/ulmacad/editor/src/commands/dynamic-input.js";
import {
  crosshairArm,
  crosshairColor,
  displayedGridSpacing,
  gridLines,
  pickboxHalf,
} from "../../../web/ulmacad/editor/src/snap/grid.js";

const keyboard = (options) =>
  canvasKeys({ objects: [{ type: "line", a: { x: 20, y: 0 }, b: { x: 21, y: 0 } }], ...options });

test("teclas en el lienzo: todo va a la línea de comandos, y el panel dinámico lo muestra", () => {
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
  assert.equal(field.value, "5", "la cifra va a la línea de comandos");
  assert.deepEqual(describeDynamic(d.session).values, ["5", "7.500"], "el panel la muestra en X");
  press("Enter");
  assert.deepEqual(d.tool.start, { x: 5, y: 7.5 });
  type("@3,4");
  assert.equal(field.value, "@3,4");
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
