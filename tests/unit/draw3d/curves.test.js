// Curves of lines (`curve16`): the record, its validator in the model, the tools' objects.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { makeObject, newDocument, validate, splinePoints } from "../../../web/src/model/index.js";
import { arcLine, arcThroughPoints, smoothCurve } from "../../../web/src/geometry/planar/draw-objects.js";
import { facePlane, fixedPlane } from "../../../web/src/geometry/planar/working-plane.js";

const check = (object) => {
  const doc = newDocument();
  doc.objects = [object];
  return validate(doc).objects[0];
};
const near = (a, b, what, eps = 1e-9) =>
  a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) <= eps, `${what}: ${a} ≠ ${b}`));

test("la curva suave muestrea como la curva Catmull-Rom de three.js y la valida el modelo", () => {
  const controls = [
    [0, 0, 0],
    [2, 1, 0],
    [4, -1, 0.5],
    [6, 0, 0],
  ];
  const three = new THREE.CatmullRomCurve3(
    controls.map((p) => new THREE.Vector3(...p)),
    false,
    "catmullrom",
    0.5,
  ).getPoints(48);
  splinePoints(controls, 48, 0.5).forEach((p, i) => near(p, three[i].toArray(), "punto " + i, 1e-12));
  const curve = check(smoothCurve(controls));
  assert.equal(curve.name, "Curva suave");
  assert.deepEqual(curve.params.curve16.segments, 48);
  assert.equal(curve.params.points.length, 49);
});

test("el validador del modelo: tipo, puntos de control, segmentos, tensión, arcos y coincidencia", () => {
  const line = (curve16, points) => makeObject("line", { points, curve16 });
  const ok = smoothCurve([
    [0, 0, 0],
    [1, 1, 0],
    [2, 0, 0],
  ]);
  const cases = [
    [{ kind: "bezier" }, ok.params.points, "Curva desconocida."],
    [
      {
        kind: "spline",
        controls: [
          [0, 0, 0],
          [1, 1, 0],
        ],
      },
      ok.params.points,
      "Una curva necesita entre 3 y 64 puntos válidos.",
    ],
    [
      { kind: "spline", controls: Array.from({ length: 65 }, (_, i) => [i, 0, 0]) },
      ok.params.points,
      "Una curva necesita entre 3 y 64 puntos válidos.",
    ],
    [
      {
        kind: "spline",
        controls: [
          [0, 0, 0],
          [0, 0, 0],
          [2, 0, 0],
        ],
      },
      ok.params.points,
      "Separa los puntos consecutivos de la curva.",
    ],
    [{ ...ok.params.curve16, segments: 7 }, ok.params.points, "Usa 8–256 segmentos y tensión entre 0 y 1."],
    [{ ...ok.params.curve16, tension: 1.5 }, ok.params.points, "Usa 8–256 segmentos y tensión entre 0 y 1."],
    [{ kind: "arc", angle: 400 }, ok.params.points, "Revisa radio, ángulo (hasta 360°) y segmentos (8–256)."],
    [{ kind: "arc", radius: 0 }, ok.params.points, "Revisa radio, ángulo (hasta 360°) y segmentos (8–256)."],
    [
      ok.params.curve16,
      ok.params.points.map(([x, y, z]) => [x + 2e-5, y, z]),
      "La curva no coincide con sus parámetros.",
    ],
  ];
  for (const [record, points, message] of cases) assert.throws(() => check(line(record, points)), { message }, message);
  // Defaults are filled in: an arc of radius 3, 90°, 48 segments.
  const arc = check(arcLine([1, 2, 0]));
  assert.deepEqual(arc.params.curve16, { kind: "arc", radius: 3, start: 0, angle: 90, segments: 48 });
  near(arc.params.points[48], [0, 3, 0], "fin del arco", 1e-12);
  assert.deepEqual(arc.pos, [1, 2, 0]);
  // Points within 1e-5 still match.
  check(
    line(
      ok.params.curve16,
      ok.params.points.map(([x, y, z]) => [x + 5e-6, y, z]),
    ),
  );
});

test("arco por tres puntos: colineales fallan, los extremos son los tocados, el barrido pasa por el medio", () => {
  const xy = fixedPlane("xy");
  assert.throws(
    () => arcThroughPoints(xy, [0, 0, 0], [1, 1, 0], [2, 2, 0]),
    /Los puntos son colineales; cambia el punto intermedio\./,
  );
  const arc = arcThroughPoints(xy, [1, 0, 0], [0, 1, 0], [-1, 0, 0]);
  assert.equal(arc.params.points.length, 49);
  assert.deepEqual(arc.params.points[0], [1, 0, 0]);
  assert.deepEqual(arc.params.points[48], [-1, 0, 0]);
  near(arc.params.points[24], [0, 1, 0], "punto medio", 1e-12);
  // The long way round when the middle point is on the other side.
  const long = arcThroughPoints(xy, [1, 0, 0], [0, -1, 0], [0, 1, 0]);
  near(long.params.points[16], [0, -1, 0], "pasa por abajo", 1e-12);
  // On a vertical plane; a point off the plane fails.
  const side = facePlane([0, -1, 0], [0, 0, 0]);
  const up = arcThroughPoints(side, [0, 0, 0], [1, 0, 1], [2, 0, 0]);
  assert.ok(up.params.points.every((p) => Math.abs(p[1]) < 1e-12));
  assert.throws(() => arcThroughPoints(side, [0, 0, 0], [1, 0.1, 1], [2, 0, 0]), /mismo plano horizontal/);
  check(up);
});
