import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";
import { canvasKeys } from "./canvas-keys.js";
import { describeDynamic, setDynamicField } from "../../../web/ulmacad/editor/src/commands/dynamic-input.js";

test("línea en modo absoluto: 5 escrito en el lienzo se ve en X y Enter fija (5, y del cursor)", () => {
  const { d, field, type } = canvasKeys();
  d.move(2.25, 7.5);
  type("5");
  assert.equal(field.value, "5");
  const panel = describeDynamic(d.session);
  assert.deepEqual(panel.labels, ["X (m)", "Y (m)"]);
  assert.deepEqual(panel.values, ["5", "7.500"]);
  assert.deepEqual(panel.typed, [true, false]);
  assert.equal(panel.hint, "Primer punto · Tab / ;: cambiar campo · Enter: fijar");
  type("\n");
  assert.deepEqual(d.tool.start, { x: 5, y: 7.5 });
  assert.equal(d.core.prompt, "Extremo · X/Y junto al cursor · Tab / ;: cambiar campo · Enter: fijar");
  d.move(9, 9);
  type("8;-1");
  assert.deepEqual(describeDynamic(d.session).values, ["8", "-1"]);
  assert.deepEqual(d.state.preview.b, { x: 8, y: -1 }, "la goma termina donde Enter pondrá el punto");
  type("\n");
  assert.deepEqual(d.objects[0].b, { x: 8, y: -1 });
  assert.equal(d.status, "Línea creada");
});

test("polilínea en modo relativo: lo escrito cuenta desde el último vértice; un clic completa los ejes fijados", () => {
  const { d, type, focused } = canvasKeys();
  d.session.state.lineCoordinateMode = "relative";
  d.run(["PL", [1, 1], { move: [4, 4] }]);
  assert.deepEqual(describeDynamic(d.session).labels, ["ΔX (m)", "ΔY (m)"]);
  type("3\t0");
  assert.deepEqual(describeDynamic(d.session).values, ["3", "0"], "Tab escribió la coma entre ΔX y ΔY");
  type("\n");
  assert.equal(d.status, "Polilínea: vértice añadido · Enter para terminar");
  type("\t");
  assert.deepEqual(focused, [0], "Tab con la línea vacía lleva el teclado al panel");
  setDynamicField(d.session, 1, "2");
  d.click(6, 9);
  type("\n");
  assert.deepEqual(d.objects[0].pts, [
    { x: 1, y: 1 },
    { x: 4, y: 1 },
    { x: 6, y: 3 },
  ]);
});

test("valores no válidos en los campos del panel se rechazan sin tocar el dibujo", () => {
  const d = createDriver();
  d.run(["L", { move: [0, 0] }]);
  setDynamicField(d.session, 0, "abc");
  d.enter();
  assert.equal(d.status, "Ingresa X e Y válidos");
  assert.equal(d.tool.start, null);
});

test("rectángulo: lados escritos con el signo del lado del cursor, vistos en ANCHO y ALTO", () => {
  const rows = [
    [[-2, -2], "5;3", { x: -5, y: -3 }],
    [[2, 2], "5\t3", { x: 5, y: 3 }],
    [[3, -1], "-5;3", { x: -5, y: -3 }],
    [[3, 1], "-5;3", { x: -5, y: 3 }],
    [[-2, -1.5], "4", { x: -4, y: -1.5 }],
  ];
  for (const [cursor, typed, corner] of rows) {
    const { d, type } = canvasKeys();
    d.run(["REC", [0, 0], { move: cursor }]);
    type(typed);
    const panel = describeDynamic(d.session);
    assert.deepEqual(panel.labels, ["ANCHO (m)", "ALTO (m)"]);
    assert.equal(panel.values[0], typed.split(/[;\t]/)[0], JSON.stringify(typed));
    assert.deepEqual(d.state.preview.b, corner, `goma: ${JSON.stringify(typed)}`);
    type("\n");
    assert.deepEqual(d.objects[0].b, corner, `${JSON.stringify(typed)} con el cursor en ${cursor}`);
  }
  const zero = canvasKeys();
  zero.d.run(["REC", [0, 0], { move: [1, 1] }]);
  zero.type("0;3\n");
  assert.equal(zero.d.status, "Rectángulo: usa ancho;alto, por ejemplo 5;3");
  assert.equal(zero.d.objects.length, 0);
});

test("longitud y ángulo: radio escrito para el círculo, con su etiqueta", () => {
  const { d, type } = canvasKeys();
  d.run(["C", [1, 1], { move: [1, 4] }]);
  const panel = describeDynamic(d.session);
  assert.deepEqual(panel.labels, ["LONGITUD (m)", "ÁNGULO"]);
  assert.deepEqual(panel.values, ["3.000", "90.0"]);
  assert.equal(d.session.tool().label(d.session, d.tool, d.state.cursor), "R 3.000m");
  type("2.5");
  assert.deepEqual(describeDynamic(d.session).values, ["2.5", "90.0"]);
  type("\n");
  assert.deepEqual(d.objects[0].b, { x: 1, y: 3.5 });

  const neg = createDriver();
  neg.run(["EL", [0, 0], { move: [1, 1] }]);
  setDynamicField(neg.session, 0, "-2");
  neg.enter();
  assert.equal(neg.status, "La longitud no puede ser negativa");
  setDynamicField(neg.session, 0, "4");
  setDynamicField(neg.session, 1, "30");
  neg.enter();
  assert.deepEqual(neg.objects[0].b, { x: 3.464, y: 2 });
});

test("modo polar antes del primer punto y entrada dinámica apagada", () => {
  const { d, type } = canvasKeys();
  d.session.state.lineCoordinateMode = "polar";
  d.run(["L"]);
  const panel = describeDynamic(d.session);
  assert.deepEqual(panel.labels, ["LONGITUD (m)", "ÁNGULO"]);
  assert.deepEqual(panel.values, ["", ""]);
  type("2\t90");
  assert.deepEqual(describeDynamic(d.session).values, ["2", "90"]);
  type("\n");
  assert.deepEqual(d.tool.start, { x: 0, y: 2 });

  const off = createDriver();
  off.run(["F12", "L", { move: [1, 1] }]);
  assert.equal(describeDynamic(off.session), null);
});
