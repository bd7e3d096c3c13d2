import assert from "node:assert/strict";
import { test } from "node:test";
import { canvasKeys } from "./canvas-keys.js";

const P = (x, y) => ({ x, y });
const c30 = Math.cos(Math.PI / 6);
const s30 = Math.sin(Math.PI / 6);
const r3 = (v) => Math.round(v * 1000) / 1000;

/** The geometry of the last entity, or null. */
const lastShape = (d) => {
  const e = d.objects[d.objects.length - 1];
  if (!e) return null;
  const out = { type: e.type };
  for (const key of ["a", "b", "pts"]) if (key in e) out[key] = e[key];
  return out;
};

// Each row: what is done first (driver script), the text typed, and the entity it must give.
const ROWS = [
  ["absoluto, primer punto y extremo", ["L"], ["2,3", "6,3"], { type: "line", a: P(2, 3), b: P(6, 3) }],
  [
    "absoluto con el cursor en el lienzo",
    ["L", { move: [4, 4] }],
    ["5,3", "@1,0"],
    { type: "line", a: P(5, 3), b: P(6, 3) },
  ],
  ["coma decimal", ["L", { move: [4, 4] }], ["2,5;3", "1,5,2"], { type: "line", a: P(2.5, 3), b: P(1.5, 2) }],
  ["X sola antes del primer punto", ["L", { move: [4, 7] }], ["5", "@1,0"], { type: "line", a: P(5, 7), b: P(6, 7) }],
  ["absoluto con punto y coma", ["L", [1, 1]], ["4;5"], { type: "line", a: P(1, 1), b: P(4, 5) }],
  ["relativo @", ["L", [1, 1], { move: [9, 9] }], ["@3,4"], { type: "line", a: P(1, 1), b: P(4, 5) }],
  [
    "polar sin @",
    ["L", [1, 1], { move: [9, 9] }],
    ["5<30"],
    { type: "line", a: P(1, 1), b: P(r3(1 + 5 * c30), r3(1 + 5 * s30)) },
  ],
  [
    "polar con @",
    ["L", [1, 1], { move: [9, 9] }],
    ["@5<30"],
    { type: "line", a: P(1, 1), b: P(r3(1 + 5 * c30), r3(1 + 5 * s30)) },
  ],
  ["distancia directa en la línea", ["L", [1, 1], { move: [7, 9] }], ["5"], { type: "line", a: P(1, 1), b: P(4, 5) }],
  [
    "distancia directa en la polilínea",
    ["PL", [0, 0], { move: [0, 10] }],
    ["3", "@2,0", "ENTER"],
    { type: "poly", pts: [P(0, 0), P(0, 3), P(2, 3)] },
  ],
  ["radio del círculo", ["C", [2, 1], { move: [2, 4] }], ["2.5"], { type: "circle", a: P(2, 1), b: P(2, 3.5) }],
  ["rectángulo @ancho,alto", ["REC", [1, 1], { move: [-3, -3] }], ["@5,3"], { type: "rect", a: P(1, 1), b: P(6, 4) }],
  ["rectángulo ancho;alto", ["REC", [1, 1], { move: [-3, -3] }], ["5;3"], { type: "rect", a: P(1, 1), b: P(-4, -2) }],
  ["rectángulo punto absoluto", ["REC", [1, 1], { move: [-3, -3] }], ["5,3"], { type: "rect", a: P(1, 1), b: P(5, 3) }],
  ["arco por tres puntos escritos", ["A"], ["0,0", "@1,1", "2,0"], { type: "arc", pts: [P(0, 0), P(1, 1), P(2, 0)] }],
];

test("cada forma escrita da lo mismo en el lienzo que en el campo de comandos", () => {
  for (const [name, setup, texts, expected] of ROWS) {
    const results = [];
    for (const route of ["lienzo", "campo"]) {
      const k = canvasKeys();
      k.d.run(setup);
      for (const text of texts) {
        if (text === "ENTER") k.press("Enter");
        else if (route === "lienzo") k.type(`${text}\n`);
        else k.typeInField(text);
      }
      assert.equal(k.field.value, "", `${name} (${route}): la línea de comandos quedó vacía`);
      assert.deepEqual(lastShape(k.d), expected, `${name} (${route}) · ${k.d.status}`);
      results.push([k.d.objects.length, k.d.status]);
    }
    assert.deepEqual(results[0], results[1], `${name}: mismo resultado y mismo mensaje por las dos vías`);
  }
});

test("una forma mala deja el dibujo igual y da el mismo mensaje por las dos vías", () => {
  for (const text of ["5<", "@5,", "5;3;1", "abc"]) {
    const statuses = [];
    for (const route of ["lienzo", "campo"]) {
      const k = canvasKeys();
      k.d.run(["L", [1, 1], { move: [4, 4] }]);
      if (route === "lienzo") k.type(`${text}\n`);
      else k.typeInField(text);
      assert.equal(k.d.objects.length, 0, `${text} (${route})`);
      assert.deepEqual(k.d.tool.start, P(1, 1), `${text} (${route}): el primer punto sigue`);
      statuses.push(k.d.status);
    }
    assert.equal(statuses[0], statuses[1], text);
    assert.notEqual(statuses[0], "", text);
  }
});
