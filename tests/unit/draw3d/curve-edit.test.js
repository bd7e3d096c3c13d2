// Editing the control points of a smooth curve: the edited line passes the document's own curve
// check, the limits of 3 and 64 controls hold, and moved points go through the line's frame.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  insertControl,
  moveControl,
  NO_CONTROL,
  NOT_A_CURVE,
  removeControl,
  withArc,
  worldControls,
} from "../../../web/src/geometry/planar/curve-edit.js";
import { smoothCurve, arcLine } from "../../../web/src/geometry/planar/draw-objects.js";
import { validateCurve16 } from "../../../web/src/model/index.js";

const near = (a, b, what, eps = 1e-9) =>
  a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) <= eps, `${what}: [${a}] ≠ [${b}]`));

const fan = (n) => Array.from({ length: n }, (_, i) => [i, (i % 2) * 0.5, 0]);

/** The edited line must still be one the document accepts. */
function assertValid(line) {
  validateCurve16(line.params.curve16, { params: line.params });
}

test("mover un punto de control: la curva se vuelve a muestrear y pasa por el punto, también con el objeto movido y girado", () => {
  const line = smoothCurve(fan(4));
  const moved = moveControl(line, 1, [1, 2, 0.5]);
  assertValid(moved);
  near(moved.params.curve16.controls[1], [1, 2, 0.5], "control");
  // A Catmull-Rom curve passes through its controls: sample 16 of 48 is control 1 of 3 spans.
  near(moved.params.points[16], [1, 2, 0.5], "muestra", 1e-9);
  assert.deepEqual(line.params.curve16.controls[1], [1, 0.5, 0], "el original no cambia");

  const placed = structuredClone(line);
  placed.pos = [10, 0, 0];
  placed.rot = [0, 0, Math.PI / 2];
  near(worldControls(placed)[1], [9.5, 1, 0], "control en el mundo");
  const edited = moveControl(placed, 1, [10, 3, 0]);
  near(edited.params.curve16.controls[1], [3, 0, 0], "de vuelta al marco de la línea");
  near(worldControls(edited)[1], [10, 3, 0], "donde se soltó");
  assertValid(edited);
});

test("añadir y quitar puntos respeta los límites de 3 y 64; los errores dejan la curva como estaba", () => {
  const grown = insertControl(smoothCurve(fan(63)), 10);
  assert.equal(grown.params.curve16.controls.length, 64);
  near(grown.params.curve16.controls[11], [10.5, 0.25, 0], "a medio camino");
  assertValid(grown);
  near(insertControl(smoothCurve(fan(3)), 2).params.curve16.controls[2], [1.5, 0.25, 0], "antes del último");
  assert.equal(removeControl(smoothCurve(fan(4)), 0).params.curve16.controls.length, 3);

  const line = smoothCurve(fan(3));
  const before = JSON.stringify(line);
  const refusals = [
    [() => insertControl(grown, 5), "Una curva necesita entre 3 y 64 puntos válidos."],
    [() => removeControl(line, 1), "Una curva necesita entre 3 y 64 puntos válidos."],
    [() => moveControl(line, 1, [0, 0, 0]), "Separa los puntos consecutivos de la curva."],
    [() => moveControl(line, 1, [200000, 0, 0]), "Una curva necesita entre 3 y 64 puntos válidos."],
    [() => moveControl(line, 3, [5, 5, 0]), NO_CONTROL],
    [() => moveControl(line, -1, [5, 5, 0]), NO_CONTROL],
    [() => moveControl(arcLine([0, 0, 0]), 0, [5, 5, 0]), NOT_A_CURVE],
  ];
  for (const [edit, message] of refusals) assert.throws(edit, { message });
  assert.equal(JSON.stringify(line), before);
});

test("editar un arco: nuevos valores vuelven a muestrear la línea; valores fuera de límites se rechazan", () => {
  const arc = arcLine([1, 2, 0]);
  const edited = withArc(arc, { radius: 2, angle: 180, segments: 8 });
  assertValid(edited);
  assert.equal(edited.params.points.length, 9);
  near(edited.params.points[8], [-2, 0, 0], "final del arco", 1e-9);
  assert.deepEqual(edited.pos, [1, 2, 0], "el centro no se mueve");
  for (const values of [{ radius: 0 }, { angle: 400 }, { segments: 4 }, { angle: 0 }]) {
    assert.throws(() => withArc(arc, values), { message: "Revisa radio, ángulo (hasta 360°) y segmentos (8–256)." });
  }
  assert.throws(() => withArc(smoothCurve(fan(3)), { radius: 2 }), { message: "Selecciona un arco." });
});
