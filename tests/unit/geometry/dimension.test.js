// Dimensions: offset vector, segments and ticks, label text in the project unit, style defaults.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject } from "../../../web/src/model/index.js";
import { buildObjectMesh, dimensionLayout, dimensionStyle } from "../../../web/src/geometry/index.js";

const vec = (v) => v.toArray().map((x) => +x.toFixed(9));

const OFFSET_CASES = [
  ["a lo largo de X: desplazamiento hacia +Y", { a: [0, 0, 0], b: [3, 0, 0], offset: 0.4 }, [0, 0.4, 0]],
  ["a lo largo de Y: desplazamiento hacia −X", { a: [1, 1, 0], b: [1, 5, 0], offset: 0.5 }, [-0.5, 0, 0]],
  ["desplazamiento negativo: al otro lado", { a: [0, 0, 0], b: [3, 0, 0], offset: -1 }, [0, -1, 0]],
  ["diagonal 3-4-5", { a: [0, 0, 0], b: [3, 4, 2], offset: 1 }, [-0.8, 0.6, 0]],
  ["solo en Z: desplazamiento hacia +X", { a: [1, 1, 0], b: [1, 1, 2], offset: 0.3 }, [0.3, 0, 0]],
  ["sin offset: 0.4", { a: [0, 0, 0], b: [2, 0, 0] }, [0, 0.4, 0]],
];
for (const [name, params, expected] of OFFSET_CASES) {
  test(`vector de desplazamiento de la cota: ${name}`, () => {
    assert.deepEqual(vec(dimensionLayout(params).offset), expected);
  });
}

test("segmentos, marcas de ±0.07 y punto de la etiqueta", () => {
  const layout = dimensionLayout({ a: [0, 0, 1], b: [3, 0, 1], offset: 0.4 });
  const segments = layout.segments.map(([p, q]) => [vec(p), vec(q)]);
  assert.deepEqual(segments, [
    [
      [0, 0, 1],
      [0, 0.4, 1],
    ],
    [
      [3, 0, 1],
      [3, 0.4, 1],
    ],
    [
      [0, 0.4, 1],
      [3, 0.4, 1],
    ],
    [
      [-0.07, 0.33, 1],
      [0.07, 0.47, 1],
    ],
    [
      [2.93, 0.33, 1],
      [3.07, 0.47, 1],
    ],
  ]);
  assert.deepEqual(vec(layout.label), [1.5, 0.4, 1.035]);
});

const LABEL_CASES = [
  ["m", {}, "3.00 m"],
  ["cm", {}, "300.00 cm"],
  ["mm", { precision: 0 }, "3000 mm"],
  ["ft", { precision: 3 }, "9.843 ft"],
  ["in", { precision: 1 }, "118.1 in"],
  ["xx", {}, "3.00 m"],
];
for (const [units, extra, text] of LABEL_CASES) {
  test(`etiqueta de la cota en ${units}`, () => {
    const object = makeObject("dimension", extra);
    const root = buildObjectMesh(object, { units });
    const label = root.children.find((c) => c.userData.dimensionLabel);
    assert.equal(label.userData.labelText, text);
    assert.deepEqual(vec(label.position), [1.5, 0.4, 0.035]);
  });
}

test("la etiqueta mide la distancia 3D y el estilo toma sus valores por defecto si son inválidos", () => {
  const root = buildObjectMesh(makeObject("dimension", { a: [0, 0, 0], b: [3, 4, 12] }));
  assert.equal(root.children.find((c) => c.userData.dimensionLabel).userData.labelText, "13.00 m");
  assert.deepEqual(dimensionStyle(makeObject("dimension", { fontSize: 40, precision: 1.5 }, { color: "red" })), {
    colour: "#185be8",
    fontSize: 13,
    precision: 2,
  });
  assert.deepEqual(dimensionStyle(makeObject("dimension", { fontSize: 20, precision: 4 }, { color: "#00ff00" })), {
    colour: "#00ff00",
    fontSize: 20,
    precision: 4,
  });
  const lines = root.children.find((c) => c.isLineSegments);
  assert.equal(lines.material.depthTest, false, "la cota se dibuja sobre todo");
  assert.equal(lines.geometry.attributes.position.count, 10);
});
