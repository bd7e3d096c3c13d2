// Walls: pieces laid out around openings, layers across the wall, frames and door leaves.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { makeObject } from "../../../web/src/model/index.js";
import {
  buildObjectMesh,
  wallSolidSpans,
  wallBreaks,
  openingSpecs,
  assemblyPreset,
  FRAME,
} from "../../../web/src/geometry/index.js";

const door = (id, offset, width = 0.9, extra = {}) => ({
  id,
  kind: "door",
  offset,
  width,
  height: 2.1,
  sill: 0,
  ...extra,
});
const win = (id, offset, width, sill, height) => ({ id, kind: "window", offset, width, height, sill });

function wall(openings, extra = {}) {
  return makeObject("wall", { length: 5, thickness: 0.18, h: 2.8, openings, ...extra });
}

/** Boxes of the solid pieces (body and layers) in the wall frame. */
function solidBoxes(root) {
  return root.children
    .filter((c) => /^(body|layer-\d+)$/.test(c.userData.surfacePart || ""))
    .map((c) => {
      c.geometry.computeBoundingBox();
      return c.geometry.boundingBox;
    });
}

/** Fails when a solid piece reaches into the inside of an opening (touching its edge is fine). */
function assertNothingInsideOpenings(root, openings) {
  for (const box of solidBoxes(root)) {
    for (const o of openings) {
      const along = Math.min(box.max.x, o.offset + o.width) - Math.max(box.min.x, o.offset);
      const up = Math.min(box.max.z, o.sill + o.height) - Math.max(box.min.z, o.sill);
      assert.ok(!(along > 1e-6 && up > 1e-6), `una pieza ocupa la abertura ${o.id}`);
    }
  }
}

/** Elevation area of the solid spans; with the openings' areas it must cover the whole wall. */
function spanArea(spans) {
  return spans.reduce((sum, s) => sum + (s.x1 - s.x0) * (s.z1 - s.z0), 0);
}

test("un muro con una puerta y una ventana da las piezas esperadas y ninguna dentro de una abertura", () => {
  const openings = [door("d", 0.5), win("v", 2.5, 1.2, 0.9, 1.2)];
  const object = wall(openings);
  const spans = wallSolidSpans(object.params).map((s) => Object.values(s).map((v) => +v.toFixed(9)));
  assert.deepEqual(spans, [
    [0, 0.5, 0, 2.8],
    [0.5, 1.4, 2.1, 2.8],
    [1.4, 2.5, 0, 2.8],
    [2.5, 3.7, 0, 0.9],
    [2.5, 3.7, 2.1, 2.8],
    [3.7, 5, 0, 2.8],
  ]);
  const root = buildObjectMesh(object);
  assert.equal(solidBoxes(root).length, 6);
  assertNothingInsideOpenings(root, openings);
  const holes = 0.9 * 2.1 + 1.2 * 1.2;
  assert.ok(
    Math.abs(spanArea(wallSolidSpans(object.params)) + holes - 5 * 2.8) < 1e-9,
    "el muro tiene huecos o solapes",
  );
  const parts = root.children.map((c) => c.userData.surfacePart).filter((p) => p?.startsWith("opening-"));
  assert.deepEqual(parts, [
    "opening-d-jamb--1",
    "opening-d-jamb-1",
    "opening-d-header",
    "opening-v-jamb--1",
    "opening-v-jamb-1",
    "opening-v-header",
    "opening-v-sill",
    "opening-v-glass",
    "opening-v-mullion",
  ]);
  const pivot = root.children.find((c) => c.name === "pivot-d");
  assert.equal(pivot.children[0].userData.surfacePart, "opening-d-leaf");
});

const LAYOUT_CASES = [
  ["sin aberturas: una pieza", [], [[0, 5, 0, 2.8]]],
  [
    "ventanas que se tocan: nada entre ellas",
    [win("a", 1, 1, 1, 1), win("b", 2, 1, 1, 1)],
    [
      [0, 1, 0, 2.8],
      [1, 2, 0, 1],
      [1, 2, 2, 2.8],
      [2, 3, 0, 1],
      [2, 3, 2, 2.8],
      [3, 5, 0, 2.8],
    ],
  ],
  [
    "puerta con antepecho 0: nada debajo",
    [door("d", 0, 1)],
    [
      [0, 1, 2.1, 2.8],
      [1, 5, 0, 2.8],
    ],
  ],
  [
    "ventana a 0.9 en muro de 2.8: pieza de 0 a 0.9 y de su dintel a 2.8",
    [win("v", 1, 1, 0.9, 1.2)],
    [
      [0, 1, 0, 2.8],
      [1, 2, 0, 0.9],
      [1, 2, 2.1, 2.8],
      [2, 5, 0, 2.8],
    ],
  ],
  [
    "abertura hasta el final del muro",
    [win("v", 4, 1, 1, 1)],
    [
      [0, 4, 0, 2.8],
      [4, 5, 0, 1],
      [4, 5, 2, 2.8],
    ],
  ],
  [
    "abertura a 1e-8 del inicio: sin astilla",
    [win("v", 1e-8, 1, 1, 1)],
    [
      [0, 1.00000001, 0, 1],
      [0, 1.00000001, 2, 2.8],
      [1.00000001, 5, 0, 2.8],
    ],
  ],
  [
    "abertura 5e-6 antes del inicio: nada fuera del muro",
    [door("d", -5e-6, 1)],
    [
      [0, 0.999995, 2.1, 2.8],
      [0.999995, 5, 0, 2.8],
    ],
  ],
  [
    "abertura de todo el alto",
    [{ id: "p", kind: "door", offset: 2, width: 1, height: 2.8, sill: 0 }],
    [
      [0, 2, 0, 2.8],
      [3, 5, 0, 2.8],
    ],
  ],
];

for (const [name, openings, expected] of LAYOUT_CASES) {
  test(`piezas del muro: ${name}`, () => {
    const object = wall(openings);
    const spans = wallSolidSpans(object.params).map((s) => [s.x0, s.x1, s.z0, s.z1]);
    assert.equal(spans.length, expected.length, JSON.stringify(spans));
    spans.forEach((s, i) => s.forEach((v, k) => assert.ok(Math.abs(v - expected[i][k]) < 1e-9, JSON.stringify(spans))));
    for (const s of spans) assert.ok(s[0] >= 0 && s[1] <= 5 && s[1] > s[0] && s[3] > s[2]);
    assertNothingInsideOpenings(buildObjectMesh(object), openings);
  });
}

test("aberturas que se solapan hasta 1 mm: ninguna pieza vuelve a bajar dentro de la primera", () => {
  // Both cover [0.9995, 1]; walking them by sill must not restart below the top of the taller one.
  const openings = [
    { id: "alta", kind: "door", offset: 0, width: 1, height: 2, sill: 0 },
    { id: "baja", kind: "door", offset: 0.9995, width: 1, height: 1, sill: 0 },
  ];
  const root = buildObjectMesh(wall(openings));
  assertNothingInsideOpenings(root, openings);
});

test("los cortes a menos de 1e-7 se funden", () => {
  const breaks = wallBreaks({ length: 4, openings: [win("a", 1, 1, 0, 1), win("b", 2 + 5e-8, 1, 0, 1)] });
  assert.deepEqual(breaks, [0, 1, 2, 3 + 5e-8, 4]);
});

test("muro por capas: una caja por capa, apiladas de −Y a +Y, con su material y color de corte", () => {
  const layers = assemblyPreset("wall");
  const object = wall([win("v", 1, 1, 1, 1)], { layers });
  const root = buildObjectMesh(object);
  const pieces = root.children.filter((c) => c.userData.surfacePart?.startsWith("layer-"));
  assert.equal(pieces.length, 4 * 3); // four solid spans, three layers each
  const ys = [
    [-0.09, -0.075],
    [-0.075, 0.075],
    [0.075, 0.09],
  ];
  for (const piece of pieces) {
    const i = piece.userData.layerIndex;
    assert.equal(piece.userData.surfacePart, `layer-${i}`);
    assert.equal(piece.userData.cutColor, layers[i].color);
    assert.equal("#" + piece.material.color.getHexString(), layers[i].color);
    piece.geometry.computeBoundingBox();
    const b = piece.geometry.boundingBox;
    assert.ok(Math.abs(b.min.y - ys[i][0]) < 1e-6 && Math.abs(b.max.y - ys[i][1]) < 1e-6);
  }
  assertNothingInsideOpenings(root, object.params.openings);
});

test("marco, vidrio y parteluz de una ventana con las medidas del marco de 4.5 cm", () => {
  const specs = Object.fromEntries(openingSpecs(win("v", 1, 1.2, 0.9, 1.2), 0.18).map((s) => [s.part.slice(10), s]));
  const f = FRAME;
  const r = (v) => v.map((x) => +x.toFixed(9));
  assert.deepEqual(r(specs["jamb--1"].size), [f, 0.2, 1.2]);
  assert.deepEqual(r(specs["jamb--1"].centre), r([1 + f / 2, 0, 1.5]));
  assert.deepEqual(r(specs["jamb-1"].centre), r([2.2 - f / 2, 0, 1.5]));
  assert.deepEqual(r(specs.header.centre), r([1.6, 0, 2.1 - f / 2]));
  assert.deepEqual(r(specs.sill.centre), r([1.6, 0, 0.9 + f / 2]));
  assert.deepEqual(
    specs.glass.size.map((v) => +v.toFixed(9)),
    [1.11, 0.018, 1.11],
  );
  assert.deepEqual(r(specs.mullion.size), [f, 0.19, 1.2]);
  assert.equal(specs.leaf, undefined);
});

function leafBox(angle) {
  const extra = angle === undefined ? {} : { angle };
  const root = buildObjectMesh(wall([door("d", 1, 1, extra)]));
  root.updateMatrixWorld(true);
  const leaf = root.getObjectByName("opening-d-leaf");
  return new THREE.Box3().setFromObject(leaf, true);
}

test("la hoja de la puerta: 0° en el plano del muro, 90° perpendicular hacia −Y, 45° sin ángulo", () => {
  const closed = leafBox(0);
  assert.ok(Math.abs(closed.min.y + 0.0175) < 1e-6 && Math.abs(closed.max.y - 0.0175) < 1e-6);
  assert.ok(Math.abs(closed.max.x - 1.955) < 1e-6 && Math.abs(closed.min.x - 1.055) < 1e-6);
  const open = leafBox(90);
  assert.ok(Math.abs(open.min.y + 0.9) < 1e-6, `min y ${open.min.y}`);
  assert.ok(open.max.y < 0.02 && open.max.x < 1.99);
  const standard = leafBox(undefined);
  const s = 0.9 * Math.SQRT1_2;
  assert.ok(Math.abs(standard.min.y + s + 0.0175 * Math.SQRT1_2) < 1e-6, `min y ${standard.min.y}`);
});

test("materiales de las aberturas: marco propio o metal oscuro, hoja de madera, vidrio", () => {
  const root = buildObjectMesh(wall([door("d", 0.5), { ...win("v", 3, 1, 1, 1), material: "steel" }]));
  const material = (part) => root.getObjectByName(part).material;
  assert.equal(material("opening-d-jamb-1").color.getHexString(), "465567");
  assert.equal(material("opening-d-leaf").userData.materialId, "wood");
  assert.equal(material("opening-v-header").userData.materialId, "steel");
  assert.equal(material("opening-v-glass").userData.materialId, "glass");
});

test("una abertura muy estrecha no genera piezas invertidas", () => {
  const specs = [...openingSpecs(win("v", 1, 0.05, 1, 0.05), 0.18), ...openingSpecs(door("d", 2, 0.08), 0.18)];
  assert.ok(specs.every((s) => s.size.every((v) => v > 0)));
  assert.ok(!specs.some((s) => s.part.endsWith("-glass") || s.part.endsWith("-leaf")));
});
