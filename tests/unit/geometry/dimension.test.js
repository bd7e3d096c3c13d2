// Dimensions: offset vector, segments and ticks, label text in the project unit, style defaults.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject } from "../../../web/src/model/index.js";
import * as THREE from "three";
import { buildObjectMesh, dimensionLayout, dimensionStyle, labelScale } from "../../../web/src/geometry/index.js";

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

// On-screen height in pixels of a label sprite drawn by `camera` into a view `viewPixels` high,
// found by projecting the sprite's top and bottom as the sprite shader places them.
function screenHeight(camera, scaleY, viewPixels) {
  const depth = 10;
  camera.position.set(0, 0, depth);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  camera.updateProjectionMatrix();
  // Without size attenuation a perspective camera multiplies the sprite by its view depth.
  const height = camera.isPerspectiveCamera ? scaleY * depth : scaleY;
  const top = new THREE.Vector3(0, height, 0).project(camera);
  const bottom = new THREE.Vector3(0, 0, 0).project(camera);
  return ((top.y - bottom.y) / 2) * viewPixels;
}

test("una etiqueta mide en pantalla sus píxeles de texto, en perspectiva y en vistas paralelas", () => {
  const textPixels = 19;
  const cameras = [
    ["perspectiva 42°", new THREE.PerspectiveCamera(42, 1.6, 0.1, 1000)],
    ["gran angular 70°", new THREE.PerspectiveCamera(70, 1.6, 0.1, 1000)],
    ["planta de 30 m", new THREE.OrthographicCamera(-24, 24, 15, -15, 0.1, 1000)],
    ["alzado de 8 m", new THREE.OrthographicCamera(-6, 6, 4, -4, 0.1, 1000)],
    ["isométrica ampliada ×5", Object.assign(new THREE.OrthographicCamera(-80, 80, 50, -50, 0.1, 1000), { zoom: 5 })],
  ];
  for (const [name, camera] of cameras) {
    for (const view of [700, 1400]) {
      const [sx, sy] = labelScale(camera, 2 * textPixels, textPixels, view);
      assert.ok(Math.abs(sx - 2 * sy) < 1e-12, name);
      const shown = screenHeight(camera, sy, view);
      assert.ok(Math.abs(shown - textPixels) < 0.01, `${name}, vista de ${view}: ${shown}`);
    }
  }
});
