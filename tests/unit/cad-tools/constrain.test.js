import assert from "node:assert/strict";
import { test } from "node:test";
import { constrain, gridSnap } from "../../../web/ulmacad/editor/src/snap/constrain.js";
import { defaultDrafting } from "../../../web/ulmacad/editor/src/snap/drafting-preferences.js";
import { createDriver } from "./driver.js";

const base = { x: 1, y: 1 };
const run = (p, prefs, extra = {}) =>
  constrain(p, { base, prefs: { ...defaultDrafting(), ...prefs }, pixelsPerUnit: 35, parallelAllowed: true, ...extra })
    .point;

test("ORTHO deja la componente mayor (horizontal en empate)", () => {
  const rows = [
    [
      { x: 5, y: 2 },
      { x: 5, y: 1 },
    ],
    [
      { x: 2, y: -6 },
      { x: 1, y: -6 },
    ],
    [
      { x: 4, y: 4 },
      { x: 4, y: 1 },
    ],
    [
      { x: -3, y: 0 },
      { x: -3, y: 1 },
    ],
  ];
  for (const [p, expected] of rows) assert.deepEqual(run(p, { orthoOn: true }), expected, JSON.stringify(p));
});

test("POLAR redondea el ángulo al incremento y conserva la longitud", () => {
  const rows = [
    // [cursor offset from the base, polar step, expected angle in degrees]
    [[10, 2], 15, 15],
    [[10, 1], 15, 0],
    [[-3, 3.2], 15, 135],
    [[0, -5], 15, 270],
    [[4, 2], 45, 45],
    [[4, 2], 90, 0],
  ];
  for (const [[dx, dy], step, angle] of rows) {
    const p = run({ x: base.x + dx, y: base.y + dy }, { polarOn: true, polarStep: step });
    const len = Math.hypot(dx, dy);
    const rad = (angle * Math.PI) / 180;
    const expected = { x: base.x + len * Math.cos(rad), y: base.y + len * Math.sin(rad) };
    assert.ok(Math.abs(p.x - expected.x) <= 0.0005 && Math.abs(p.y - expected.y) <= 0.0005, `${dx},${dy} @ ${step}`);
  }
});

test("ORTHO gana a POLAR; sin punto base no se toca el punto", () => {
  assert.deepEqual(run({ x: 5, y: 3 }, { orthoOn: true, polarOn: true }), { x: 5, y: 1 });
  const raw = { x: 1.23456789, y: 2 };
  assert.deepEqual(constrain(raw, { base: null, prefs: defaultDrafting(), pixelsPerUnit: 35 }).point, raw);
});

test("paralelo: proyecta dentro de 5° y conserva la dirección de referencia", () => {
  const direction = { x: 1, y: 0 };
  const prefs = { ...defaultDrafting(), osParallel: true };
  const ctx = {
    base,
    prefs,
    pixelsPerUnit: 35,
    parallelAllowed: true,
    findParallel: () => null,
    parallelDirection: direction,
  };
  const within = constrain({ x: 11, y: 1.5 }, ctx);
  assert.equal(within.parallel, true);
  assert.deepEqual(within.point, { x: 11, y: 1 });
  const outside = constrain({ x: 11, y: 3 }, ctx);
  assert.equal(outside.parallel, false);
  assert.deepEqual(outside.point, { x: 11, y: 3 });
  assert.equal(constrain({ x: 11, y: 1.5 }, { ...ctx, parallelAllowed: false }).parallel, false);
});

test("rejilla: redondea al paso guardado sin ruido decimal", () => {
  assert.deepEqual(gridSnap({ x: 0.29, y: -0.31 }, 0.1), { x: 0.3, y: -0.3 });
  assert.deepEqual(gridSnap({ x: 2.4, y: 2.6 }, 1), { x: 2, y: 3 });
  assert.deepEqual(gridSnap({ x: -0.2, y: 0.2 }, 1), { x: 0, y: 0 });
});

test("sesión: punto final con cinco decimales se guarda con tres y ORTHO corrige un extremo fuera del eje", () => {
  const d = createDriver({
    pixelsPerUnit: 35,
    objects: [{ type: "line", a: { x: 3.12345, y: 2.98765 }, b: { x: 9, y: 9 } }],
  });
  d.run(["L", [0, 5], [3.13, 2.99]]);
  assert.deepEqual(d.objects[1].a, { x: 0, y: 5 });
  assert.deepEqual(d.objects[1].b, { x: 3.123, y: 2.988 });

  const fine = createDriver({
    pixelsPerUnit: 600,
    objects: [{ type: "line", a: { x: 3.12345, y: 2.98765 }, b: { x: 9, y: 9 } }],
  });
  fine.run(["L", [3.1, 2.9], [3.1234, 2.9876]]);
  assert.deepEqual(fine.objects[1].b, { x: 3.12345, y: 2.98765 });

  const ortho = createDriver({
    pixelsPerUnit: 35,
    prefs: { orthoOn: true },
    objects: [{ type: "line", a: { x: 6, y: 2 }, b: { x: 9, y: 9 } }],
  });
  ortho.run(["L", [0, -1], [6.1, 2.1]]);
  assert.deepEqual(ortho.objects[1].b, { x: 6, y: -1 });
});

test("sesión: la rejilla solo actúa cuando no hay referencia a objeto", () => {
  const d = createDriver({
    pixelsPerUnit: 35,
    prefs: { snapOn: true, gridStep: 0.5 },
    objects: [{ type: "line", a: { x: 0.1, y: 0.1 }, b: { x: 9, y: 9 } }],
  });
  d.run(["L", [0.12, 0.15], [3.3, 1.1]]);
  assert.deepEqual(d.objects[1].a, { x: 0.1, y: 0.1 });
  assert.deepEqual(d.objects[1].b, { x: 3.5, y: 1 });
});
