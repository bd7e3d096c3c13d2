// Moving objects: the typed displacement, the free displacement under the pointer and the edit of
// the document (locked objects, pieces inside turned or scaled groups, all-or-nothing).
import { test } from "node:test";
import assert from "node:assert/strict";
import { freeDisplacement, moveObjects, MOVE_MESSAGES, parseMoveText } from "../../../web/src/geometry/planar/move.js";

const near = (a, b, what, eps = 1e-9) =>
  a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) <= eps, `${what}: [${a}] ≠ [${b}]`));

test("texto de mover: X;Y;Z, una distancia por la dirección, unidades y mensajes", () => {
  const ok = [
    // text, context, expected
    ["1;2;3", { hasReference: true }, [1, 2, 3]],
    [" 1,5 ; -2 ; 0 ", { hasReference: true }, [1.5, -2, 0]],
    ["50 cm;0;1 m", { hasReference: true, units: "mm" }, [0.5, 0, 1]],
    ["250", { hasReference: true, units: "cm", direction: [0, 1, 0] }, [0, 2.5, 0]],
    ["2", { hasReference: true, direction: [3, 4, 0] }, [1.2, 1.6, 0]],
    ["-1", { hasReference: true, direction: [0, 0, 2] }, [0, 0, -1]],
    ["0;0;4", { hasReference: true, ortho: true }, [0, 0, 4]],
    ["3", { hasReference: true, ortho: true, direction: [1, 0, 0] }, [3, 0, 0]],
  ];
  for (const [text, context, expected] of ok) near(parseMoveText(text, context), expected, text);
  const bad = [
    ["", { hasReference: true }, MOVE_MESSAGES.empty],
    ["   ", { hasReference: false }, MOVE_MESSAGES.empty],
    ["1;2;3", { hasReference: false }, MOVE_MESSAGES.noReference],
    ["1;2", { hasReference: true }, MOVE_MESSAGES.threeValues],
    ["1;2;3;4", { hasReference: true }, MOVE_MESSAGES.threeValues],
    ["1;;3", { hasReference: true }, MOVE_MESSAGES.threeValues],
    ["2", { hasReference: true }, MOVE_MESSAGES.noDirection],
    ["2", { hasReference: true, direction: [0, 0, 0] }, MOVE_MESSAGES.noDirection],
    ["1;2;0", { hasReference: true, ortho: true }, MOVE_MESSAGES.orthoOneAxis],
    ["1;x;0", { hasReference: true }, "Medida inválida. Ejemplos: 2.5 m, 25 cm, 8 ft."],
    ["200000", { hasReference: true, direction: [1, 0, 0] }, "Medida fuera de rango."],
  ];
  for (const [text, context, message] of bad) {
    assert.throws(() => parseMoveText(text, context), { message }, JSON.stringify(text));
  }
});

test("desplazamiento libre: rejilla, orto automático y por eje, y el punto de una referencia sin rejilla", () => {
  const cases = [
    [[0, 0, 0], [1.234, 5.66, 0], {}, [1.234, 5.66, 0]],
    [[0, 0, 0], [1.234, 5.66, 0], { snap: true, grid: 0.1 }, [1.2, 5.7, 0]],
    [[1, 1, 0], [2.234, 1.04, 0], { snap: true, grid: 0.5 }, [1, 0, 0]],
    [[0, 0, 0], [1.234, 5.66, 0], { snap: true, grid: 0.1, snapped: true }, [1.234, 5.66, 0]],
    [[0, 0, 0], [3, 0.4, 0], { ortho: { enabled: true, axis: "auto" } }, [3, 0, 0]],
    [[0, 0, 0], [3, 0.4, 5], { ortho: { enabled: true, axis: "auto" } }, [0, 0, 5]],
    [[0, 0, 0], [3, 0.4, 5], { ortho: { enabled: true, axis: "y" } }, [0, 0.4, 0]],
    [[0, 0, 0], [3, 0.4, 5], { ortho: { enabled: false, axis: "y" } }, [3, 0.4, 5]],
  ];
  for (const [from, to, options, expected] of cases) {
    near(freeDisplacement(from, to, options), expected, JSON.stringify(options));
  }
});

function doc() {
  return {
    layers: [
      { id: "base", name: "General", visible: true, locked: false },
      { id: "frozen", name: "Fija", visible: true, locked: true },
    ],
    objects: [
      { id: "a", type: "box", layer: "base", pos: [1, 2, 3], rot: [0, 0, 0], scale: [1, 1, 1], params: {} },
      { id: "b", type: "box", layer: "base", pos: [0, 0, 0], rot: [0, 0, 0], scale: [1, 1, 1], params: {} },
      { id: "c", type: "box", layer: "base", locked: true, pos: [0, 0, 0], rot: [0, 0, 0], scale: [1, 1, 1] },
      { id: "d", type: "box", layer: "frozen", pos: [0, 0, 0], rot: [0, 0, 0], scale: [1, 1, 1] },
      {
        id: "g",
        type: "group",
        layer: "base",
        pos: [10, 0, 0],
        rot: [0, 0, Math.PI / 2],
        scale: [2, 2, 2],
        params: {
          children: [{ id: "k", type: "box", layer: "base", pos: [1, 1, 0], rot: [0, 0, 0], scale: [1, 1, 1] }],
        },
      },
    ],
  };
}

test("mover objetos: varios a la vez, una pieza dentro de un grupo girado y escalado", () => {
  const d = doc();
  assert.equal(moveObjects(d, ["a", "b"], [1, -2, 0.5]), 2);
  near(d.objects[0].pos, [2, 0, 3.5], "a");
  near(d.objects[1].pos, [1, -2, 0.5], "b");
  // The group turns a quarter to the left and doubles: +2 m along world Y is +1 along its X.
  moveObjects(d, ["k"], [0, 2, 0]);
  near(d.objects[4].params.children[0].pos, [2, 1, 0], "k");
});

test("mover objetos: bloqueados, ausentes o fuera de límites fallan sin mover ninguno", () => {
  const cases = [
    [["a", "c"], [1, 0, 0], MOVE_MESSAGES.locked],
    [["a", "d"], [1, 0, 0], MOVE_MESSAGES.locked],
    [["a", "zz"], [1, 0, 0], MOVE_MESSAGES.gone],
    [["b", "a"], [0, 0, 999998], MOVE_MESSAGES.range],
    [["a"], [NaN, 0, 0], MOVE_MESSAGES.range],
  ];
  for (const [ids, delta, message] of cases) {
    const d = doc();
    const before = JSON.stringify(d);
    assert.throws(() => moveObjects(d, ids, delta), { message }, ids.join());
    assert.equal(JSON.stringify(d), before, ids.join() + " left the document as it was");
  }
  // A piece inside a locked group is locked too.
  const d = doc();
  d.objects[4].locked = true;
  assert.throws(() => moveObjects(d, ["k"], [1, 0, 0]), { message: MOVE_MESSAGES.locked });
});
