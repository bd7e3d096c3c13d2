// Resizing a wall by pulling one of its faces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject } from "../../../web/src/model/index.js";
import { resizeWallFace, wallFaceTarget, assemblyPreset } from "../../../web/src/geometry/index.js";

const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} ≠ ${b}`);
const withWindow = () =>
  makeObject(
    "wall",
    {
      length: 4,
      h: 2.8,
      thickness: 0.18,
      openings: [{ id: "v", kind: "window", offset: 0.5, width: 1, height: 1, sill: 1 }],
    },
    { pos: [10, 0, 0], rot: [0, 0, Math.PI / 2] },
  );

test("tirar de la cara inicial hacia fuera 1 m: largo + 1, el origen retrocede y las aberturas conservan su sitio", () => {
  const wall = withWindow();
  const { wall: next, dimension, delta } = resizeWallFace(wall, [-1, 0, 0], 1);
  assert.equal(dimension, "length");
  near(delta, 1, "delta");
  near(next.params.length, 5, "largo");
  near(next.params.openings[0].offset, 1.5, "offset");
  // Local −X of a wall turned 90° is world −Y.
  near(next.pos[0], 10, "x");
  near(next.pos[1], -1, "y");
  assert.equal(wall.params.length, 4, "el original no cambia");
});

test("empujar la cara inicial hacia dentro se limita a la distancia hasta la primera abertura", () => {
  const { wall: next, delta } = resizeWallFace(withWindow(), [-1, 0, 0], -3);
  near(delta, -0.5, "delta");
  near(next.params.length, 3.5, "largo");
  near(next.params.openings[0].offset, 0, "offset");
});

test("la cara superior de un muro de 2.8 m con una puerta de 2.1 m no baja de 2.11 m", () => {
  const wall = makeObject("wall", {
    openings: [{ id: "d", kind: "door", offset: 1, width: 0.9, height: 2.1, sill: 0 }],
  });
  const { wall: next } = resizeWallFace(wall, [0, 0, 1], -2);
  near(next.params.h, 2.11, "alto");
  assert.deepEqual(next.pos, [0, 0, 0]);
  // The base face: the door sits on the base, so the base cannot rise at all.
  near(resizeWallFace(wall, [0, 0, -1], -1).wall.params.h, 2.8, "base");
  const lowered = resizeWallFace(wall, [0, 0, -1], 0.5).wall;
  near(lowered.params.h, 3.3, "alto");
  near(lowered.pos[2], -0.5, "z");
  near(lowered.params.openings[0].sill, 0.5, "antepecho");
});

test("espesor de un muro por capas: escala proporcional, límites por capa y eje desplazado la mitad", () => {
  const wall = makeObject("wall", { thickness: 0.18, layers: assemblyPreset("wall") });
  const { wall: next } = resizeWallFace(wall, [0, 1, 0], 0.18);
  near(next.params.thickness, 0.36, "espesor");
  near(next.params.layers[0].thickness, 0.03, "capa 0");
  near(
    next.params.layers.reduce((s, l) => s + l.thickness, 0),
    0.36,
    "suma",
  );
  near(next.pos[1], 0.09, "eje");
  // The thinnest layer (15 mm) may shrink to 1 mm: total ≥ 0.18 × 0.001 / 0.015 = 0.012.
  const thin = resizeWallFace(wall, [0, -1, 0], -1).wall;
  near(thin.params.thickness, 0.012, "mínimo");
  near(thin.pos[1], 0.084, "eje hacia +Y");
  // The core (0.15) may grow to 10 m: total ≤ 0.18 × 10 / 0.15 = 12.
  near(resizeWallFace(wall, [0, 1, 0], 100).wall.params.thickness, 12, "máximo");
});

test("límites generales: 5 mm de mínimo y 100 000 m de máximo; un valor ya menor no se agranda solo", () => {
  near(resizeWallFace(makeObject("wall"), [1, 0, 0], -10).wall.params.length, 0.005, "mínimo");
  near(resizeWallFace(makeObject("wall"), [1, 0, 0], 1e6).wall.params.length, 100000, "máximo");
  const tiny = makeObject("wall", { thickness: 0.002 });
  near(resizeWallFace(tiny, [0, 1, 0], -0.001).wall.params.thickness, 0.002, "ya bajo el mínimo");
});

test("la escala del muro entra en el desplazamiento del origen", () => {
  const wall = makeObject("wall", {}, { scale: [2, 1, 1] });
  near(resizeWallFace(wall, [-1, 0, 0], 1).wall.pos[0], -2, "x");
});

test("caras de marcos, hojas o no alineadas van a la edición libre", () => {
  assert.equal(wallFaceTarget([0, 1, 0], "opening-v-header"), null);
  assert.equal(wallFaceTarget([0.7, 0.7, 0], "body"), null);
  assert.equal(resizeWallFace(makeObject("wall"), [0.7, 0.7, 0], 1), null);
  assert.deepEqual(wallFaceTarget([0, 0, -1], "layer-1"), { axis: 2, dimension: "h", side: -1 });
});
