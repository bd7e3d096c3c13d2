import assert from "node:assert/strict";
import { test } from "node:test";
import {
  ENTITY_TYPES,
  defineKind,
  entitySegments,
  entitySnapBounds,
  kindOf,
} from "../../../web/ulmacad/editor/src/core/entity-kinds.js";

const P = (x, y) => ({ x, y });
const SNAP_KINDS = ["end", "mid", "center", "quadrant", "geom", "insertion"];

// One record of each kind, placed away from the origin and with sweeps that cross an axis.
const SAMPLES = [
  { type: "point", a: P(3, -2) },
  { type: "line", a: P(-3, -2), b: P(5, 4) },
  { type: "leader", a: P(1, 1), b: P(4, 3), text: "Nota" },
  { type: "poly", pts: [P(-4, 0), P(-2, 2), P(0, 0), P(2, 2)] },
  { type: "polygon", pts: [P(0, 0), P(4, 0), P(4, 3), P(0, 3)] },
  {
    type: "polygon",
    pts: [P(0, 0), P(6, 0), P(6, 6)],
    hatchLoops: [
      [P(0, 0), P(6, 0), P(6, 6)],
      [P(3, 1), P(5, 1), P(5, 3)],
    ],
  },
  { type: "rect", a: P(2, 5), b: P(-1, 1) },
  { type: "hatch", a: P(-2, -1), b: P(2, 1) },
  { type: "circle", a: P(1, 2), b: P(4, 6) },
  { type: "arc", pts: [P(3, 0), P(0, 3), P(-3, 0)] },
  { type: "arc", pts: [P(-1, 0), P(0, -1), P(1, 0)] },
  { type: "ellipse", a: P(0, 0), b: P(3, 1.5) },
  { type: "text", a: P(7, 7), text: "HOLA" },
  { type: "dim", a: P(-2, 0), b: P(2, 0), dimOffset: 3 },
  { type: "dimaligned", a: P(0, 0), b: P(3, 3), dimOffset: -1 },
];

const inside = (b, p) => p.x >= b[0] - 1e-9 && p.x <= b[2] + 1e-9 && p.y >= b[1] - 1e-9 && p.y <= b[3] + 1e-9;

test("every kind declares its geometry, and all it can snap to lies within its snap bounds", () => {
  // The snap search only looks at entities whose bounds reach the cursor: a snap point outside
  // them could never be found.
  assert.deepEqual([...new Set(SAMPLES.map((e) => e.type))].sort(), [...ENTITY_TYPES].sort());
  for (const e of SAMPLES) {
    const kind = kindOf(e.type);
    for (const trait of ["segments", "snapPoints", "snapBounds"]) assert.equal(typeof kind[trait], "function");
    const box = entitySnapBounds(e);
    assert.ok(box, e.type);
    const points = SNAP_KINDS.flatMap((k) => kind.snapPoints(e, k)).filter(Boolean);
    for (const [p, q] of entitySegments(e)) points.push(p, q);
    for (const p of points) assert.ok(inside(box, p), `${e.type}: ${JSON.stringify(p)} outside ${box}`);
    const edges = kind.snapEdges || kind.nearestEdges;
    if (edges) assert.ok(edges(e).length > 0, `${e.type}: edges`);
  }
});

test("malformed records give no geometry instead of failing", () => {
  for (const type of ENTITY_TYPES) {
    for (const e of [{ type }, { type, a: P(NaN, 0), b: "x", pts: [null, 3] }]) {
      const kind = kindOf(type);
      assert.deepEqual(entitySegments(e), [], type);
      // what is not a point among snap points is skipped by the search; none may throw
      for (const k of SNAP_KINDS) assert.ok(Array.isArray(kind.snapPoints(e, k)), type);
      assert.equal(entitySnapBounds(e), null, type);
    }
  }
  assert.deepEqual(entitySegments(null), []);
  assert.deepEqual(entitySnapBounds({ type: "desconocido", a: P(1, 2) }), [1, 2, 1, 2]);
});

test("a kind refuses a trait it does not know", () => {
  assert.throws(() => defineKind("line", { snapPoint: () => [] }), /Rasgo de entidad desconocido: snapPoint/);
});
