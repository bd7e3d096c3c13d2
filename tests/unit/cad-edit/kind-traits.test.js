import test from "node:test";
import assert from "node:assert/strict";
import {
  UNSUPPORTED_TRANSFORM,
  entityGrips,
  moveEntityGrip,
  reflection,
  rotation,
  scaling,
  transformEntity,
} from "../../../web/ulmacad/editor/src/core/entity-transforms.js";
import { dimensionLine } from "../../../web/ulmacad/editor/src/core/entity-geometry.js";

const P = (x, y) => ({ x, y });

test("every kind has grips, and dragging each grip changes what the kind says", () => {
  const rows = [
    [{ type: "line", a: P(0, 0), b: P(2, 0) }, "b", P(3, 1), (e) => assert.deepEqual(e.b, P(3, 1))],
    [{ type: "leader", a: P(0, 0), b: P(2, 0), text: "x" }, "a", P(-1, 0), (e) => assert.deepEqual(e.a, P(-1, 0))],
    [{ type: "point", a: P(0, 0) }, "a", P(1, 1), (e) => assert.deepEqual(e.a, P(1, 1))],
    [
      { type: "text", a: P(0, 0), text: "t", textAlignmentPoint: P(2, 0) },
      "a",
      P(1, 1),
      (e) => assert.deepEqual(e.textAlignmentPoint, P(3, 1)),
    ],
    [{ type: "poly", pts: [P(0, 0), P(1, 0), P(1, 1)] }, "v1", P(2, 0), (e) => assert.deepEqual(e.pts[1], P(2, 0))],
    [{ type: "arc", pts: [P(1, 0), P(0, 1), P(-1, 0)] }, "v1", P(0, 2), (e) => assert.deepEqual(e.pts[1], P(0, 2))],
    [
      { type: "rect", a: P(0, 0), b: P(4, 2) },
      "c1",
      P(5, -1),
      (e) => assert.deepEqual([e.a, e.b], [P(0, -1), P(5, 2)]),
    ],
    [
      { type: "rect", a: P(0, 0), b: P(4, 2) },
      "c3",
      P(-1, 3),
      (e) => assert.deepEqual([e.a, e.b], [P(-1, 0), P(4, 3)]),
    ],
    [{ type: "hatch", a: P(0, 0), b: P(4, 2) }, "c2", P(5, 5), (e) => assert.deepEqual(e.b, P(5, 5))],
    [
      {
        type: "polygon",
        pts: [P(0, 0), P(4, 0), P(4, 4)],
        hatchLoops: [
          [P(0, 0), P(4, 0), P(4, 4)],
          [P(2, 1), P(3, 1), P(3, 2)],
        ],
      },
      "l0:1",
      P(5, 0),
      (e) => assert.deepEqual([e.hatchLoops[0][1], e.pts[1]], [P(5, 0), P(5, 0)]),
    ],
    [{ type: "circle", a: P(0, 0), b: P(2, 0) }, "a", P(1, 1), (e) => assert.deepEqual([e.a, e.b], [P(1, 1), P(3, 1)])],
    [{ type: "circle", a: P(0, 0), b: P(2, 0) }, "r1", P(0, 5), (e) => assert.deepEqual(e.b, P(0, 5))],
    [{ type: "ellipse", a: P(0, 0), b: P(4, 2) }, "rx-", P(-6, 3), (e) => assert.deepEqual(e.b, P(6, 2))],
    [{ type: "ellipse", a: P(0, 0), b: P(4, 2) }, "ry+", P(9, -3), (e) => assert.deepEqual(e.b, P(4, 3))],
    [{ type: "dim", a: P(0, 0), b: P(4, 0) }, "dimOffset", P(2, 1.5), (e) => assert.equal(e.dimOffset, 1.5)],
    [
      { type: "dimaligned", a: P(0, 0), b: P(4, 0), dimOffset: 1 },
      "dimOffset",
      P(2, -2),
      (e) => assert.equal(e.dimOffset, -2),
    ],
  ];
  for (const [e, key, p, check] of rows) {
    const keys = entityGrips(e).map((g) => g.key);
    assert.ok(keys.includes(key), `${e.type} has grip ${key}: ${keys}`);
    const before = JSON.stringify(e);
    check(moveEntityGrip(e, key, p));
    assert.equal(JSON.stringify(e), before, `${e.type}: the record itself is untouched`);
  }
  assert.equal(
    entityGrips({ type: "dim", a: P(0, 0), b: P(4, 0), dimOffset: 1 }).find((g) => g.key === "dimOffset").p.y,
    1,
  );
});

test("transforms by kind: refusals, quarter turns exact, dimensions keep their side in a mirror", () => {
  const turn = (deg) => rotation((deg * Math.PI) / 180, P(0, 0));
  assert.throws(() => transformEntity({ type: "hatch", a: P(0, 0), b: P(1, 1), hatchPattern: "ANSI31" }, turn(90)), {
    message: UNSUPPORTED_TRANSFORM,
  });
  assert.deepEqual(
    transformEntity({ type: "hatch", a: P(0, 0), b: P(1, 1), hatchPattern: "SOLID" }, turn(90)).b,
    P(-1, 1),
  );
  assert.throws(() => transformEntity({ type: "ellipse", a: P(0, 0), b: P(2, 1) }, reflection(P(0, 0), Math.PI / 6)), {
    message: UNSUPPORTED_TRANSFORM,
  });
  assert.deepEqual(
    transformEntity({ type: "ellipse", a: P(0, 0), b: P(2, 1) }, reflection(P(0, 0), Math.PI / 4)).b,
    P(1, 2),
  );
  const line = transformEntity({ type: "line", a: P(1, 0), b: P(2, 0) }, turn(90));
  assert.deepEqual([line.a, line.b], [P(0, 1), P(0, 2)], "exactly, no 6e-17");
  const dim = { type: "dim", a: P(0, 0), b: P(4, 0), dimOffset: 1 };
  const mirrored = transformEntity(dim, reflection(P(0, 5), 0));
  const before = dimensionLine(dim);
  const after = dimensionLine(mirrored);
  assert.deepEqual(
    [after.a.y, after.b.y],
    [10 - before.a.y, 10 - before.b.y],
    "the dimension line is mirrored with it",
  );
  const scaled = transformEntity({ type: "dim", a: P(0, 0), b: P(4, 0), dimOffset: 1 }, scaling(3, P(0, 0)));
  assert.equal(scaled.dimOffset, 3);
  const text = transformEntity({ type: "text", a: P(0, 0), text: "t", mtextWidthWorld: 2 }, scaling(2, P(0, 0)));
  assert.deepEqual([text.textHeightWorld, text.mtextWidthWorld], [0.8, 4], "0.4 when the height was absent");
  const tagged = transformEntity(
    { type: "line", a: P(0, 0, 0), b: P(1, 0), civilRoad: "R1", link70: { elementId: "o1" } },
    turn(180),
  );
  assert.equal(tagged.civilRoad, "R1", "module tags are carried along");
});
