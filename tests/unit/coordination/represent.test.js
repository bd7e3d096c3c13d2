import assert from "node:assert/strict";
import { test } from "node:test";
import { represent70 } from "../../../web/common/coordination/index.js";
import { PROJECT, obj, opening, throwsMessage, wall, zone } from "./fixtures.js";

const close = (actual, expected, label) => {
  assert.ok(Math.abs(actual - expected) < 1e-9, `${label}: ${actual} ≠ ${expected}`);
};
const closePoint = (p, [x, y], label) => {
  close(p.x, x, label + ".x");
  close(p.y, y, label + ".y");
};

test("a turned wall becomes its axis and one line per opening, linked to its record", () => {
  const w = wall(
    "m1",
    { pos: [10, 5, 3], rot: [0, 0, Math.PI / 2], bim: { level: "Planta 1" } },
    {
      length: 6,
      openings: [opening("v1", 1, 1.5)],
    },
  );
  const entities = represent70(w, PROJECT, 7);
  assert.deepEqual(
    entities.map((e) => [e.type, e.link70.role]),
    [
      ["line", "wall"],
      ["line", "opening:v1"],
    ],
  );
  const [axis, win] = entities;
  closePoint(axis.a, [10, 5], "eje a");
  closePoint(axis.b, [10, 11], "eje b");
  closePoint(win.a, [10, 6], "ventana a");
  closePoint(win.b, [10, 7.5], "ventana b");
  for (const e of entities) {
    assert.equal(e.layer, "BIM · Planta 1");
    assert.equal(e.color, "#56b7e8");
    assert.equal(e.link70.projectId, PROJECT);
    assert.equal(e.link70.elementId, "m1");
    assert.equal(e.link70.revision, 7);
    assert.deepEqual(e.link70.source, w);
    assert.notEqual(e.link70.source, w);
    assert.deepEqual(e.link70.geometry, { type: "line", a: e.a, b: e.b });
  }
});

test("footprints, profiles with holes and zones take the forms of their table", () => {
  const slab = obj("slab", "l1", { w: 6, d: 4 }, { pos: [1, 2, 0], scale: [2, 1, 1] });
  const [footprint] = represent70(slab, PROJECT, 1);
  assert.equal(footprint.link70.role, "footprint");
  assert.equal(footprint.type, "poly");
  assert.deepEqual(footprint.pts, [
    { x: 1, y: 2 },
    { x: 13, y: 2 },
    { x: 13, y: 6 },
    { x: 1, y: 6 },
    { x: 1, y: 2 },
  ]);
  assert.equal(footprint.layer, "BIM · Sin nivel");

  const prof = obj("profile", "p1", {
    points: [
      [0, 0],
      [4, 0],
      [4, 4],
    ],
    holes: [
      [
        [1, 1],
        [2, 1],
        [2, 2],
      ],
    ],
  });
  const drawn = represent70(prof, PROJECT, 1);
  assert.deepEqual(
    drawn.map((e) => [e.link70.role, e.pts.length]),
    [
      ["profile", 4],
      ["hole:0", 4],
    ],
  );
  assert.deepEqual(drawn[0].pts[3], drawn[0].pts[0]);

  const [rect, label] = represent70(zone("z1", "Salón", { pos: [2, 2, 0] }), PROJECT, 1);
  assert.equal(rect.link70.role, "zone");
  assert.equal(label.link70.role, "zone-label");
  assert.equal(label.type, "text");
  assert.equal(label.text, "Salón");
  assert.equal(label.textHeightWorld, 0.2);
  closePoint(label.a, [4, 3.5], "etiqueta");
});

test("tilted, mirrored and unsupported elements have no 2D form", () => {
  const tilt = "Representación 2D no disponible para inclinaciones o escalas reflejadas: ";
  const rows = [
    [wall("m1", { rot: [1e-7, 0, 0] }), tilt + "m1"],
    [wall("m1", { rot: [0, -1e-7, 0] }), tilt + "m1"],
    [wall("m1", { scale: [-1, 1, 1] }), tilt + "m1"],
    [obj("slab", "l1", {}, { scale: [1, 0, 1] }), tilt + "l1"],
    [obj("mesh", "x1"), "Sin representación editable 2D para mesh (x1)."],
    [obj("stair", "e1"), "Sin representación editable 2D para stair (e1)."],
    [obj("group", "g1"), "Sin representación editable 2D para group (g1)."],
    [wall("m1", { pos: [0, "a", 0] }), "Elemento 3D inválido para 2D: m1"],
    [obj("slab", "l1", { w: Infinity }), "Elemento 3D inválido para 2D: l1"],
  ];
  for (const [object, message] of rows) throwsMessage(assert, () => represent70(object, PROJECT, 1), message);
  assert.equal(represent70(wall("m1", { rot: [1e-9, 0, 0] }), PROJECT, 1).length, 1);
});
