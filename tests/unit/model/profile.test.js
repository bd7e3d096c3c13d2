import assert from "node:assert/strict";
import { test } from "node:test";
import { normaliseProfile, signedArea } from "../../../web/src/model/index.js";
import { throwsMessage } from "./fixtures.js";

const AREA = "El perfil necesita al menos tres puntos y un área mayor que cero.";
const CROSS = "El perfil se cruza. Dibuja un contorno simple.";

test("a clockwise outline is stored counter-clockwise, points as number pairs", () => {
  const cw = [
    [0, 0],
    [0, 3],
    [3, 3],
    [3, 0],
  ];
  const out = normaliseProfile(cw);
  assert.deepEqual(out, [
    [3, 0],
    [3, 3],
    [0, 3],
    [0, 0],
  ]);
  assert.ok(signedArea(out) > 0);
  assert.deepEqual(normaliseProfile([["1", "0"], { x: 2, y: 0 }, [2, 1]]), [
    [1, 0],
    [2, 0],
    [2, 1],
  ]);
});

test("a repeated closing point and coincident points are dropped", () => {
  const square = [
    [0, 0],
    [3, 0],
    [3, 3],
    [0, 3],
  ];
  assert.deepEqual(normaliseProfile([...square, [0, 0]]), square);
  assert.deepEqual(
    normaliseProfile([
      [0, 0],
      [3, 0],
      [3, 5e-8],
      [3, 3],
      [0, 3],
      [0, 3 + 5e-8],
    ]),
    [
      [0, 0],
      [3, 5e-8],
      [3, 3],
      [0, 3 + 5e-8],
    ],
  );
});

test("degenerate, crossing and out-of-range outlines are refused", () => {
  const rows = [
    [
      [
        [0, 0],
        [1, 1],
      ],
      AREA,
    ],
    [
      [
        [0, 0],
        [1, 1],
        [2, 2],
      ],
      AREA,
    ],
    [
      [
        [0, 0],
        [0, 0],
        [0, 1e-9],
        [1, 0],
      ],
      AREA,
    ],
    [[0, 2, 4, 1, 3].map((k) => [Math.cos((2 * Math.PI * k) / 5), Math.sin((2 * Math.PI * k) / 5)]), CROSS],
    [
      [
        [0, 0],
        [NaN, 0],
        [1, 1],
      ],
      "Coordenadas inválidas.",
    ],
    [
      [
        [0, 0],
        [100001, 0],
        [1, 1],
      ],
      "Coordenadas inválidas.",
    ],
    ["cuadro", "Coordenadas inválidas."],
  ];
  for (const [points, message] of rows) throwsMessage(assert, () => normaliseProfile(points), message);
});

test("edges that only touch are not a crossing", () => {
  // The notch's tip rests on the bottom edge: touching, not crossing.
  const touching = [
    [0, 0],
    [4, 0],
    [4, 4],
    [2, 0],
    [0, 4],
  ];
  assert.equal(normaliseProfile(touching).length, 5);
  const notch = [
    [0, 0],
    [4, 0],
    [4, 4],
    [2, 1],
    [0, 4],
  ];
  assert.equal(normaliseProfile(notch).length, 5);
});

test("a large simple outline normalises quickly", () => {
  const n = 10000;
  const circle = Array.from({ length: n }, (_, i) => [
    Math.cos((2 * Math.PI * i) / n) * 50,
    Math.sin((2 * Math.PI * i) / n) * 50,
  ]);
  const start = performance.now();
  assert.equal(normaliseProfile(circle.reverse()).length, n);
  assert.ok(performance.now() - start < 5000);
});
