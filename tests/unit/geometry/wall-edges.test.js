// The outline of a wall is that of one solid: faces without seams where the pieces around an
// opening meet, and every real edge (ends, top, bottom, reveals, corners through the thickness).
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject } from "../../../web/src/model/index.js";
import { assemblyPreset, buildObjectMesh, wallEdgePositions } from "../../../web/src/geometry/index.js";

const T = 0.2;
const F = -T / 2; // front face
const B = T / 2; // back face

/** Segments as sorted text, each with its end points in a fixed order, to compare as sets. */
function segments(positions) {
  const out = [];
  const p = (i) => [0, 1, 2].map((k) => +positions[i + k].toFixed(4)).join(",");
  for (let i = 0; i < positions.length; i += 6) {
    const a = p(i);
    const b = p(i + 3);
    out.push(a < b ? a + " " + b : b + " " + a);
  }
  return out.sort();
}

/** The rectangle x0..x1 × z0..z1 drawn on both faces, and its corners through the thickness. */
function rectangle(x0, x1, z0, z1) {
  const out = [];
  for (const y of [F, B]) {
    out.push([x0, y, z0, x1, y, z0], [x0, y, z1, x1, y, z1], [x0, y, z0, x0, y, z1], [x1, y, z0, x1, y, z1]);
  }
  for (const [x, z] of [
    [x0, z0],
    [x1, z0],
    [x0, z1],
    [x1, z1],
  ])
    out.push([x, F, z, x, B, z]);
  return out;
}

const flat = (rows) => segments(new Float32Array(rows.flat()));
const params = (openings, extra = {}) => ({ length: 4, h: 2.8, thickness: T, openings, ...extra });
const win = (id, offset, width, sill, height) => ({ id, kind: "window", offset, width, sill, height });

const CASES = [
  ["a plain wall is its twelve box edges", params([]), rectangle(0, 4, 0, 2.8)],
  [
    "a window: the outer rectangle and the reveal, no seam beside, above or below it",
    params([win("v", 1, 1, 0.9, 1.2)]),
    [...rectangle(0, 4, 0, 2.8), ...rectangle(1, 2, 0.9, 2.1)],
  ],
  [
    "two windows side by side: one opening, no line where they touch",
    params([win("a", 1, 1, 0.9, 1.2), win("b", 2, 1, 0.9, 1.2)]),
    [...rectangle(0, 4, 0, 2.8), ...rectangle(1, 3, 0.9, 2.1)],
  ],
  [
    "a door: the bottom edge stops at the door, whose reveal reaches the floor",
    params([{ id: "p", kind: "door", offset: 1, width: 1, sill: 0, height: 2 }]),
    [
      ...[F, B].flatMap((y) => [
        [0, y, 0, 1, y, 0],
        [2, y, 0, 4, y, 0],
        [0, y, 2.8, 4, y, 2.8],
        [0, y, 0, 0, y, 2.8],
        [4, y, 0, 4, y, 2.8],
        [1, y, 0, 1, y, 2],
        [2, y, 0, 2, y, 2],
        [1, y, 2, 2, y, 2],
      ]),
      ...[
        [0, 0],
        [4, 0],
        [0, 2.8],
        [4, 2.8],
        [1, 0],
        [2, 0],
        [1, 2],
        [2, 2],
      ].map(([x, z]) => [x, F, z, x, B, z]),
    ],
  ],
];

for (const [name, wallParams, expected] of CASES) {
  test(`contorno del muro: ${name}`, () => {
    assert.deepEqual(segments(wallEdgePositions(wallParams)), flat(expected));
  });
}

test("a layered wall also draws its outline on the joints between layers", () => {
  const layers = assemblyPreset("wall");
  const thickness = layers.reduce((sum, layer) => sum + layer.thickness, 0);
  const out = segments(wallEdgePositions({ length: 4, h: 2.8, thickness, openings: [], layers }));
  // Four sides on each of four planes, four corners through the thickness.
  assert.equal(out.length, 4 * 4 + 4);
  const joint = +(-thickness / 2 + layers[0].thickness).toFixed(4);
  assert.ok(out.includes(`0,${joint},0 4,${joint},0`), "the joint shows along the bottom");
});

test("built wall: one outline for the body, none of its lines inside a face", () => {
  const wall = makeObject("wall", params([win("v", 1, 1, 0.9, 1.2)]));
  const root = buildObjectMesh(wall);
  const bodyOutlines = [];
  for (const piece of root.children) {
    if (piece.userData.surfacePart !== "body") continue;
    for (const child of piece.children) if (child.userData.outline) bodyOutlines.push(child);
  }
  assert.equal(bodyOutlines.length, 1);
  const lines = segments(bodyOutlines[0].geometry.attributes.position.array);
  // A seam would run on a face where solid lies on both sides: beside, above or below the window.
  for (const line of lines) {
    const [[x0, y0, z0], [x1, y1, z1]] = line.split(" ").map((p) => p.split(",").map(Number));
    if (y0 !== y1) continue; // through the thickness
    const vertical = x0 === x1;
    const onOuter = vertical ? x0 === 0 || x0 === 4 : z0 === 0 || z0 === 2.8;
    const onReveal = vertical
      ? (x0 === 1 || x0 === 2) && z0 >= 0.9 && z1 <= 2.1
      : (z0 === 0.9 || z0 === 2.1) && x0 >= 1 && x1 <= 2;
    assert.ok(onOuter || onReveal, "costura en la cara: " + line);
  }
});
