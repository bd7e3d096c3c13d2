import assert from "node:assert/strict";
import { test } from "node:test";
import { normaliseProfile, signedArea } from "../../../web/src/model/index.js";
import { anyProperCrossing, hasCrossing, properlyCross } from "../../../web/src/model/profile-crossing.js";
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

// A comb whose teeth all span the same width: every edge overlaps every other in X, the worst
// case for a test of edges by X ranges. 4·teeth points.
function comb(teeth, width = 50) {
  const points = [[-1, 0]];
  for (let k = 0; k < teeth; k++) {
    points.push([width, 2 * k], [width, 2 * k + 1]);
    if (k < teeth - 1) points.push([0, 2 * k + 1], [0, 2 * k + 2]);
  }
  points.push([-1, 2 * teeth - 1]);
  return points;
}

function bruteForceCrossing(segments) {
  return segments.some(([a, b], i) => segments.some(([c, d], j) => j > i && properlyCross(a, b, c, d)));
}

function lcg(seed) {
  return (k) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % k;
  };
}

// Small integer grids give every degenerate case often: vertical and collinear edges, end points
// resting on segments, several segments through one point. Integer coordinates keep the orientation
// products whole numbers, so the tolerance never decides.
test("the sweep finds exactly the crossings that testing every pair finds", () => {
  const random = lcg(7);
  const randomPoint = (grid) => [random(grid), random(grid)];
  let crossing = 0;
  for (let round = 0; round < 20000; round++) {
    const grid = 3 + random(4);
    const segments = [];
    for (let n = 2 + random(5); segments.length < n;) {
      const a = randomPoint(grid);
      const b = randomPoint(grid);
      if (a[0] !== b[0] || a[1] !== b[1]) segments.push([a, b]);
    }
    const expected = bruteForceCrossing(segments);
    crossing += expected ? 1 : 0;
    assert.equal(anyProperCrossing(segments), expected, JSON.stringify(segments));
  }
  assert.ok(crossing > 2000 && crossing < 18000, "the cases must mix crossing and non-crossing sets");
});

test("closed outlines: the sweep agrees with testing every pair of edges", () => {
  const random = lcg(11);
  for (let round = 0; round < 4000; round++) {
    const n = 3 + random(10);
    const grid = 2 + random(5);
    const points = [];
    while (points.length < n) {
      const p = [random(grid), random(grid)];
      const last = points[points.length - 1];
      if (!last || last[0] !== p[0] || last[1] !== p[1]) points.push(p);
    }
    if (points[0][0] === points[n - 1][0] && points[0][1] === points[n - 1][1]) continue;
    const edges = points.map((p, i) => [p, points[(i + 1) % n]]);
    assert.equal(hasCrossing(points), bruteForceCrossing(edges), JSON.stringify(points));
  }
});

test("a comb of 10,000 points is simple; moving one tooth across its neighbour makes it cross", () => {
  const points = comb(2500);
  assert.equal(points.length, 10000);
  assert.equal(hasCrossing(points), false);
  assert.equal(normaliseProfile(points).length, 10000);
  // The last tooth's outer corner pulled down through the tooth below it.
  const crossed = points.map((p) => p.slice());
  crossed[crossed.length - 2] = [50, 2 * 2500 - 4.5];
  assert.equal(hasCrossing(crossed), true);
  throwsMessage(assert, () => normaliseProfile(crossed), CROSS);
});

test("a long run of coincident points is dropped in one pass", () => {
  const points = [[0, 0], ...Array.from({ length: 20000 }, () => [4, 0]), [4, 4], [0, 4]];
  assert.deepEqual(normaliseProfile(points), [
    [0, 0],
    [4, 0],
    [4, 4],
    [0, 4],
  ]);
});
