import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";
import {
  describeDynamic,
  dynamicTakesKeys,
  setDynamicField,
  typeIntoDynamic,
} from "../../../web/ulmacad/editor/src/commands/dynamic-input.js";

const keys = (d, text) => {
  for (const key of text) assert.ok(typeIntoDynamic(d.session, key), `tecla ${key}`);
};

test("línea en modo absoluto: 5 escrito en el lienzo va a X y Enter fija (5, y del cursor)", () => {
  const d = createDriver();
  d.run(["L", { move: [2.25, 7.5] }]);
  assert.equal(dynamicTakesKeys(d.session), true);
  keys(d, "5");
  const panel = describeDynamic(d.session);
  assert.deepEqual(panel.labels, ["X (m)", "Y (m)"]);
  assert.deepEqual(panel.values, ["5", "7.500"]);
  assert.equal(panel.hint, "Primer punto · Tab / ;: cambiar campo · Enter: fijar");
  assert.deepEqual(d.state.cursor, { x: 5, y: 7.5 }, "la goma conserva el eje escrito");
  d.enter();
  assert.deepEqual(d.tool.start, { x: 5, y: 7.5 });
  assert.equal(d.status, "Primer punto X/Y fijado · indica el extremo");
  assert.equal(d.core.prompt, "Extremo · X/Y junto al cursor · Tab / ;: cambiar campo · Enter: fijar");
  d.move(9, 9);
  keys(d, "8;-1");
  d.enter();
  assert.deepEqual(d.objects[0].b, { x: 8, y: -1 });
  assert.equal(d.status, "Línea creada");
});

test("polilínea en modo relativo: ΔX/ΔY desde el último vértice; un clic completa los ejes fijados", () => {
  const d = createDriver();
  d.session.state.lineCoordinateMode = "relative";
  d.run(["PL", [1, 1], { move: [4, 4] }]);
  assert.deepEqual(describeDynamic(d.session).labels, ["ΔX (m)", "ΔY (m)"]);
  keys(d, "3,0");
  d.enter();
  assert.equal(d.status, "Vértice por coordenadas · Enter para terminar");
  assert.ok(typeIntoDynamic(d.session, "Tab"));
  keys(d, "2");
  d.click(6, 9);
  d.enter();
  assert.deepEqual(d.objects[0].pts, [
    { x: 1, y: 1 },
    { x: 4, y: 1 },
    { x: 6, y: 3 },
  ]);
});

test("valores no válidos se rechazan sin tocar el dibujo", () => {
  const d = createDriver();
  d.run(["L", { move: [0, 0] }]);
  setDynamicField(d.session, 0, "abc");
  d.enter();
  assert.equal(d.status, "Ingresa X e Y válidos");
  assert.equal(d.tool.start, null);
});

test("rectángulo: lados escritos con el signo del lado del cursor", () => {
  const rows = [
    [[-2, -2], "5;3", { x: -5, y: -3 }],
    [[2, 2], "5;3", { x: 5, y: 3 }],
    [[3, -1], "-5;3", { x: -5, y: -3 }],
    [[3, 1], "-5;3", { x: -5, y: 3 }],
  ];
  for (const [cursor, typed, corner] of rows) {
    const d = createDriver();
    d.run(["REC", [0, 0], { move: cursor }]);
    assert.deepEqual(describeDynamic(d.session).labels, ["ANCHO (m)", "ALTO (m)"]);
    keys(d, typed);
    d.enter();
    assert.deepEqual(d.objects[0].b, corner, `${typed} con el cursor en ${cursor}`);
  }
  const zero = createDriver();
  zero.run(["REC", [0, 0], { move: [1, 1] }]);
  keys(zero, "0;3");
  zero.enter();
  assert.equal(zero.status, "Rectángulo: ancho y alto deben ser distintos de cero");
  assert.equal(zero.objects.length, 0);
});

test("longitud y ángulo: radio escrito para el círculo, con su etiqueta", () => {
  const d = createDriver();
  d.run(["C", [1, 1], { move: [1, 4] }]);
  const panel = describeDynamic(d.session);
  assert.deepEqual(panel.labels, ["LONGITUD (m)", "ÁNGULO"]);
  assert.deepEqual(panel.values, ["3.000", "90.0"]);
  assert.equal(dynamicTakesKeys(d.session), false, "en modo longitud las cifras van a la línea de comandos");
  assert.equal(d.session.tool().label(d.session, d.tool, d.state.cursor), "R 3.000m");
  setDynamicField(d.session, 0, "2,5");
  d.enter();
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
  const d = createDriver();
  d.session.state.lineCoordinateMode = "polar";
  d.run(["L"]);
  const panel = describeDynamic(d.session);
  assert.deepEqual(panel.labels, ["LONGITUD (m)", "ÁNGULO"]);
  assert.deepEqual(panel.values, ["", ""]);
  keys(d, "2;90");
  d.enter();
  assert.deepEqual(d.tool.start, { x: 0, y: 2 });

  const off = createDriver();
  off.run(["F12", "L", { move: [1, 1] }]);
  assert.equal(describeDynamic(off.session), null);
  assert.equal(dynamicTakesKeys(off.session), false);
});
