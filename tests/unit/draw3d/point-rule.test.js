// The point rule of the 3D drawing tools, as tables of cases: grid snap, the working planes, the
// face plane, object snaps, axis lock, ortho and polygon closing.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  axisLock,
  orthoConstrain,
  pickPoint,
  polygonClick,
  snapToGrid,
  NO_POINT_MESSAGE,
} from "../../../web/src/geometry/planar/point-rule.js";
import {
  facePlane,
  fixedPlane,
  planeLabel,
  rayGround,
  toPlane,
} from "../../../web/src/geometry/planar/working-plane.js";

const near = (a, b, what, eps = 1e-9) =>
  a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) <= eps, `${what}: [${a}] ≠ [${b}]`));
const down = (x, y, z = 10) => ({ origin: [x, y, z], direction: [0, 0, -1] });
const settings = { snap: true, grid: 0.1, elevation: 0 };

test("imán de rejilla: 1.234 / 5.66 con paso 0.1 da 1.2 / 5.7 en la elevación de trabajo", () => {
  const cases = [
    [1.234, 0.1, 1.2],
    [5.66, 0.1, 5.7],
    [-0.05000001, 0.1, -0.1],
    [2.49, 0.5, 2.5],
    [7.3, Number.NaN, 7.3],
    [7.34, undefined, 7.3],
  ];
  for (const [value, step, expected] of cases) assert.equal(snapToGrid(value, step), expected, `${value} / ${step}`);
  const r = pickPoint({
    tool: "line",
    ray: down(1.234, 5.66),
    choice: "xy",
    pending: [],
    settings: { ...settings, elevation: 0.5 },
  });
  assert.deepEqual(r.point, [1.2, 5.7, 0.5]);
  assert.equal(r.snap, null);
});

test("sin imán el punto es el del rayo; sin punto (rayo paralelo o lejano) el mensaje del plano", () => {
  const r = pickPoint({
    tool: "wall",
    ray: down(1.234, 5.66),
    choice: "auto",
    pending: [],
    settings: { ...settings, snap: false },
  });
  near(r.point, [1.234, 5.66, 0], "punto");
  const parallel = pickPoint({
    tool: "wall",
    ray: { origin: [0, 0, 1], direction: [1, 0, 0] },
    choice: "auto",
    pending: [],
    settings,
  });
  assert.equal(parallel.point, null);
  assert.equal(parallel.message, NO_POINT_MESSAGE);
  assert.equal(rayGround({ origin: [0, 0, 1], direction: [1, 0, -1e-9] }, 0), null, "más de 100 000 m");
});

test("una referencia a objeto en la elevación sustituye al punto de la rejilla", () => {
  const calls = [];
  const objectSnap = (filter) => {
    calls.push(filter);
    return { point: [1.23, 5.61, 0], kind: "endpoint" };
  };
  const r = pickPoint({ tool: "wall", ray: down(1.234, 5.66), choice: "auto", pending: [], settings, objectSnap });
  assert.deepEqual(r.point, [1.23, 5.61, 0]);
  assert.deepEqual(r.snap, { kind: "endpoint" });
  assert.deepEqual(calls, [{ z: 0 }], "la consulta se limita a la elevación de trabajo");
});

test("línea y rectángulo en automático toman el plano de la cara tocada y su punto", () => {
  const faceHit = { point: [1, -1.5, 2], normal: [0, -1, 0] };
  const r = pickPoint({ tool: "rect", ray: down(1, -1.5), choice: "auto", pending: [], settings, faceHit });
  assert.deepEqual(r.point, [1, -1.5, 2]);
  assert.equal(r.plane.name, "face");
  near(r.plane.n, [0, -1, 0], "normal");
  // u = Z × n = (1, 0, 0); v = n × u = (0, 0, 1)
  near(r.plane.u, [1, 0, 0], "u");
  near(r.plane.v, [0, 0, 1], "v");
  near(r.plane.rot, [Math.PI / 2, 0, 0], "rotación");
  // The second point lies on that vertical plane, snapped relative to the first point.
  const ray = { origin: [2.26, -10, 3.33], direction: [0, 1, 0] };
  const second = pickPoint({ tool: "rect", ray, choice: "auto", plane: r.plane, pending: [r.point], settings });
  near(second.point, [2.3, -1.5, 3.3], "segundo punto", 1e-9);
  // Other tools ignore the face: the wall stays on the ground.
  const wall = pickPoint({ tool: "wall", ray: down(1, -1.5), choice: "auto", pending: [], settings, faceHit });
  assert.deepEqual(wall.point, [1, -1.5, 0]);
});

test("plano de una cara horizontal: u = X, v = Y; una cara inclinada: u = Z × n", () => {
  const top = facePlane([0, 0, 1], [0, 0, 3]);
  near(top.u, [1, 0, 0], "u");
  near(top.v, [0, 1, 0], "v");
  near(top.rot, [0, 0, 0], "rot");
  const s = Math.SQRT1_2;
  const slope = facePlane([s, 0, s], [0, 0, 0]);
  near(slope.u, [0, 1, 0], "u");
  near(slope.v, [-s, 0, s], "v");
});

test("planos fijos xz e yz: ejes y rotaciones; su etiqueta", () => {
  const xz = fixedPlane("xz");
  near(xz.u, [1, 0, 0], "u");
  near(xz.v, [0, 0, 1], "v");
  near(xz.n, [0, -1, 0], "n");
  const yz = fixedPlane("yz");
  assert.deepEqual(yz.rot, [Math.PI / 2, Math.PI / 2, 0]);
  near(toPlane(yz, [5, 2, 3]), [2, 3], "coordenadas yz");
  const r = pickPoint({
    tool: "line",
    ray: { origin: [0.44, -5, 1.26], direction: [0, 1, 0] },
    choice: "xz",
    pending: [],
    settings,
  });
  near(r.point, [0.4, 0, 1.3], "línea en xz");
  assert.equal(planeLabel("auto"), "Plano automático");
  assert.equal(planeLabel("yz"), "Plano de dibujo YZ");
});

test("bloqueo de eje: una línea casi según X (desvío < 1,5 %) queda en X; con más desvío no", () => {
  const cases = [
    [[0, 0, 0], [5, 0.07, 0], [5, 0, 0], 0],
    [[1, 1, 1], [1.05, 4, 1], [1, 4, 1], 1],
    [[0, 0, 0], [0.01, 0.02, 3], [0, 0, 3], 2],
    [[0, 0, 0], [5, 1, 0], [5, 1, 0], null],
  ];
  for (const [last, p, expected, axis] of cases) {
    const r = axisLock(last, p);
    assert.deepEqual(r.point, expected, `${p}`);
    assert.equal(r.axis, axis);
  }
  const r = pickPoint({
    tool: "line",
    ray: down(5, 0.07),
    choice: "xy",
    pending: [[0, 0, 0]],
    settings: { ...settings, snap: false },
  });
  assert.deepEqual(r.point, [5, 0, 0]);
  assert.equal(r.axis, 0);
});

test("orto: muro de (0,0) a (3, 0.4) termina en (3, 0); ejes fijos; Z solo para línea y cinta", () => {
  const ortho = { enabled: true, axis: "auto" };
  const r = pickPoint({ tool: "wall", ray: down(3, 0.4), choice: "auto", pending: [[0, 0, 0]], settings, ortho });
  assert.deepEqual(r.point, [3, 0, 0]);
  const cases = [
    ["wall", "auto", [0, 0, 0], [1, 2, 9], [0, 2, 0]],
    ["line", "auto", [0, 0, 0], [1, 2, 9], [0, 0, 9]],
    ["tape42", "auto", [0, 0, 0], [1, 2, 9], [0, 0, 9]],
    ["polygon", "x", [1, 1, 0], [3, 9, 0], [3, 1, 0]],
    ["measure", "y", [1, 1, 0], [3, 9, 0], [1, 9, 0]],
  ];
  for (const [tool, axis, last, p, expected] of cases) {
    assert.deepEqual(orthoConstrain(last, p, axis, tool).point, expected, `${tool} ${axis}`);
  }
  // Ortho leaves tools outside its list alone (a rectangle's second corner).
  const rect = pickPoint({ tool: "rect", ray: down(3, 0.4), choice: "xy", pending: [[0, 0, 0]], settings, ortho });
  assert.deepEqual(rect.point, [3, 0.4, 0]);
});

test("polígono: tocar a 0.15 m del primer vértice con tres puntos cierra; con dos añade", () => {
  const three = [
    [0, 0, 0],
    [4, 0, 0],
    [4, 3, 0],
  ];
  const cases = [
    [three, [0.1, 0.1, 0], "close"],
    [three, [0.15, 0, 0], "close"],
    [three, [0.16, 0, 0], "add"],
    [three.slice(0, 2), [0.05, 0, 0], "add"],
  ];
  for (const [pending, point, expected] of cases)
    assert.equal(polygonClick(pending, point), expected, `${pending.length} / ${point}`);
});
