import assert from "node:assert/strict";
import { test } from "node:test";
import {
  parseDirectDistance,
  parseNumber,
  parseRectangleSides,
  parseTypedPoint,
} from "../../../web/ulmacad/editor/src/commands/typed-input.js";
import { roundPoint, roundValue } from "../../../web/ulmacad/editor/src/snap/rounding.js";

const c30 = Math.cos(Math.PI / 6);
const s30 = Math.sin(Math.PI / 6);
const r3 = (v) => Math.round(v * 1000) / 1000;

test("puntos escritos: absolutos, relativos, polares y coma decimal", () => {
  const base = { x: 1, y: 1 };
  const rows = [
    ["3,4", base, { x: 3, y: 4 }],
    ["-2.5,7", base, { x: -2.5, y: 7 }],
    ["1,5,2", base, { x: 1.5, y: 2 }],
    ["1,5,2,5", base, { x: 1.5, y: 2.5 }],
    ["1.5,2,5", base, { x: 1.5, y: 2.5 }],
    ["12,5", base, { x: 12, y: 5 }],
    ["@3,4", base, { x: 4, y: 5 }],
    ["@-1,-1", base, { x: 0, y: 0 }],
    [" @ 3 , 4 ", base, { x: 4, y: 5 }],
    ["@5<30", base, { x: r3(1 + 5 * c30), y: r3(1 + 5 * s30) }],
    ["5<30", base, { x: r3(1 + 5 * c30), y: r3(1 + 5 * s30) }],
    ["2,5<90", base, { x: 1, y: 3.5 }],
    ["@3,4", null, { x: 3, y: 4 }],
    ["10<180", null, { x: -10, y: 0 }],
    ["0.12345,1", null, { x: 0.123, y: 1 }],
    // ";" separates the two numbers too (the dynamic panel's field switch), each with a decimal comma
    ["1;2", base, { x: 1, y: 2 }],
    ["1,5;-2,5", base, { x: 1.5, y: -2.5 }],
    ["@3;4", base, { x: 4, y: 5 }],
    ["#3,4", base, { x: 3, y: 4 }],
    ["#10<180", base, { x: -10, y: 0 }],
  ];
  for (const [text, anchor, expected] of rows) {
    assert.deepEqual(parseTypedPoint(text, anchor), expected, text);
  }
  // the line tools in relative entry: a bare pair counts from the anchor, # makes it absolute
  const relativePairs = true;
  assert.deepEqual(parseTypedPoint("3,4", base, { relativePairs }), { x: 4, y: 5 });
  assert.deepEqual(parseTypedPoint("#3,4", base, { relativePairs }), { x: 3, y: 4 });
  assert.deepEqual(parseTypedPoint("3,4", null, { relativePairs }), { x: 3, y: 4 });
});

test("puntos escritos: la precisión fina se aplica por encima de 500 px por unidad", () => {
  assert.deepEqual(parseTypedPoint("0.1234567,0", null, { pixelsPerUnit: 500 }), { x: 0.123, y: 0 });
  assert.deepEqual(parseTypedPoint("0.1234567,0", null, { pixelsPerUnit: 501 }), { x: 0.1234567, y: 0 });
});

test("puntos escritos: entradas malas explican la forma esperada", () => {
  for (const text of ["3", "3,", ",4", "a,b", "@", "3<", "<30", "3<4<5", "1;2;3", "1;", "3,4,5,6,7", "--3,4", "#"]) {
    assert.throws(
      () => parseTypedPoint(text, null),
      /Coordenadas no válidas .*usa x,y · @dx,dy · distancia<ángulo/,
      text,
    );
  }
});

test("puntos escritos: más allá de 100 000 m se rechaza, según la unidad", () => {
  assert.deepEqual(parseTypedPoint("100000,0", null), { x: 100000, y: 0 });
  assert.throws(() => parseTypedPoint("100001,0", null), /fuera de rango/);
  assert.deepEqual(parseTypedPoint("100000000,0", null, { units: "mm" }), { x: 100000000, y: 0 });
  assert.throws(() => parseTypedPoint("0,100000001", null, { units: "mm" }), /fuera de rango/);
});

test("números, distancia directa y lados del rectángulo", () => {
  assert.equal(parseNumber("2,5"), 2.5);
  assert.equal(parseNumber("-.5"), -0.5);
  assert.ok(Number.isNaN(parseNumber("2,5,1")));
  assert.ok(Number.isNaN(parseNumber("")));

  assert.equal(parseDirectDistance("5"), 5);
  assert.equal(parseDirectDistance("+2.25"), 2.25);
  assert.equal(parseDirectDistance("2,5"), null, "la distancia directa solo admite punto decimal");
  assert.equal(parseDirectDistance("-5"), null);
  assert.equal(parseDirectDistance("L"), null);
  assert.throws(() => parseDirectDistance("0"), { message: "La distancia debe ser mayor que cero" });

  assert.deepEqual(parseRectangleSides("5;3"), { width: 5, height: 3 });
  assert.deepEqual(parseRectangleSides("@-2,5;3"), { width: -2.5, height: 3 });
  for (const bad of ["5;0", "5", "5;3;1", "a;3", "0;0"]) {
    assert.throws(() => parseRectangleSides(bad), { message: "Rectángulo: usa ancho;alto, por ejemplo 5;3" }, bad);
  }
});

test("redondeo a 0.001 unidades, simétrico y sin -0", () => {
  const rows = [
    [1.23456, 35, 1.235],
    [-1.23456, 35, -1.235],
    [2.0005, 35, 2.001],
    [-2.0005, 35, -2.001],
    [0.1 + 0.2, 35, 0.3],
    [1.23456789012, 600, 1.23456789],
    [1.2345678904, 600, 1.23456789],
  ];
  for (const [value, ppu, expected] of rows) assert.equal(roundValue(value, ppu), expected, `${value} @ ${ppu}`);
  assert.ok(Object.is(roundPoint({ x: -0.0001, y: 0 }, 35).x, 0));
});
