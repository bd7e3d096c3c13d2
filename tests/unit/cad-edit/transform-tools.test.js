import test from "node:test";
import assert from "node:assert/strict";
import { createEditDriver, line } from "./edit-driver.js";

const P = (x, y) => ({ x, y });
const near = (a, b, msg) => {
  assert.ok(
    Math.abs(a.x - b.x) < 1e-9 && Math.abs(a.y - b.y) < 1e-9,
    `${msg}: ${JSON.stringify(a)} ≠ ${JSON.stringify(b)}`,
  );
};

function withSelection(objects, indices) {
  const d = createEditDriver({ objects });
  d.core.selectExactly(indices);
  return d;
}

test("move by a typed displacement, one undo step, tool stays active", () => {
  const d = withSelection([line(0, 0, 10, 0), line(0, 5, 1, 5)], [0]);
  const steps = d.core.history.undo.length;
  d.run(["M", [0, 0], "@3,4"]);
  near(d.objects[0].a, P(3, 4), "a");
  near(d.objects[0].b, P(13, 4), "b");
  near(d.objects[1].a, P(0, 5), "untouched");
  assert.equal(d.core.history.undo.length, steps + 1);
  assert.equal(d.status, "MOVE aplicado a 1 objeto(s)");
  assert.equal(d.state.tool, "move");
  d.core.undo();
  near(d.objects[0].a, P(0, 0), "undone");
});

test("move without a selection: the first click picks the entity and fixes the base point", () => {
  const d = createEditDriver({ objects: [line(0, 0, 10, 0)] });
  d.run(["MOVE", [5, 0]]);
  assert.equal(d.core.status, "MOVER · punto base fijado en la selección · indica el punto destino");
  d.run([[5, 2]]);
  near(d.objects[0].a, P(0, 2), "moved");
  const e = createEditDriver({ objects: [line(0, 0, 10, 0)] });
  e.run(["M", [50, 50]]);
  assert.equal(e.core.status, "Selecciona uno o varios objetos");
});

test("copying a group twice makes two new groups with different ids, the copies selected", () => {
  const g = { groupId: "bloque-a" };
  const d = withSelection([line(0, 0, 1, 0, g), line(0, 1, 1, 1, g)], [0, 1]);
  d.run(["CO", [0, 0], [5, 0]]);
  assert.equal(d.objects.length, 4);
  assert.deepEqual(d.core.selectedItems(), [2, 3]);
  d.run([
    [0, 0],
    [10, 0],
  ]);
  assert.equal(d.objects.length, 6);
  const ids = d.objects.map((e) => e.groupId);
  assert.equal(ids[2], ids[3]);
  assert.equal(ids[4], ids[5]);
  assert.notEqual(ids[2], "bloque-a");
  assert.notEqual(ids[4], ids[2]);
  assert.match(ids[2], /^bloque-[0-9a-z]+-[0-9a-z]{8}$/);
  near(d.objects[5].a, P(15, 1), "the second copy is made from the first copies, which stay selected");
});

test("rotate: typed angle, picked direction, and by reference", () => {
  const rows = [
    { script: ["RO", [0, 0], "90"], b: P(0, 10) },
    { script: ["RO", [0, 0], [-3, 0]], b: P(-10, 0) },
    // the existing direction along the line (0°) turned to 45° by a typed target
    { script: ["RO", [0, 0], "R", [0, 0], [10, 0], "45"], b: P(Math.SQRT1_2 * 10, Math.SQRT1_2 * 10) },
    // existing direction typed as 90°, new direction picked at 180°: +90° in all
    { script: ["RO", [0, 0], "R", "90", [-2, 0]], b: P(0, 10) },
  ];
  for (const r of rows) {
    const d = withSelection([line(0, 0, 10, 0)], [0]);
    d.run(r.script);
    near(d.objects[0].b, r.b, r.script.join(" "));
    assert.equal(d.core.history.undo.length, 1, r.script.join(" "));
  }
  const d = withSelection([line(0, 0, 10, 0)], [0]);
  d.run(["RO", [0, 0], "R", [1, 1]]);
  d.type("30");
  assert.equal(d.core.status, "Indica el segundo punto de referencia o cancela con Esc");
  d.run([[1, 1]]);
  assert.equal(d.core.status, "Referencia: los puntos deben ser distintos");
  assert.equal(d.core.history.undo.length, 0);
});

test("ellipses: a 30° rotation is refused and changes nothing; 90° swaps the semi-axes", () => {
  const ellipse = { type: "ellipse", a: P(0, 0), b: P(4, 2) };
  const d = withSelection([ellipse], [0]);
  d.run(["RO", [0, 0], "30"]);
  assert.equal(
    d.core.status,
    "Esta transformación aún no admite elipses giradas o este hachurado; no se modificó el dibujo",
  );
  assert.deepEqual(d.objects[0], ellipse);
  assert.equal(d.core.history.undo.length, 0);
  d.type("90");
  near(d.objects[0].b, P(2, 4), "semi-axes swapped");
});

test("a text rotated by 90° about its insertion point turns by 90°; scaling scales its height", () => {
  const text = { type: "text", a: P(1, 1), text: "A", textRotation: 15, textHeightWorld: 0.5 };
  const d = withSelection([text], [0]);
  d.run(["RO", [1, 1], "90"]);
  assert.equal(d.objects[0].textRotation, 105);
  near(d.objects[0].a, P(1, 1), "insertion point stays");
  d.core.selectExactly([0]);
  d.run(["SC", [0, 0], "2"]);
  assert.equal(d.objects[0].textHeightWorld, 1);
  near(d.objects[0].a, P(2, 2), "scaled about the origin");
});

test("mirror across an axis; a rectangle rotated off the axes becomes a polygon", () => {
  const d = withSelection([line(1, 1, 3, 2)], [0]);
  d.run(["MI", [0, 0], [0, 5]]);
  near(d.objects[0].a, P(-1, 1), "mirrored a");
  near(d.objects[0].b, P(-3, 2), "mirrored b");
  const r = withSelection([{ type: "rect", a: P(0, 0), b: P(2, 1) }], [0]);
  r.run(["RO", [0, 0], "45"]);
  assert.equal(r.objects[0].type, "polygon");
  assert.equal(r.objects[0].pts.length, 4);
  const m = withSelection([line(1, 1, 3, 2)], [0]);
  m.run(["MI", [0, 0], [0, 0]]);
  assert.equal(m.core.status, "Eje de simetría demasiado corto");
});

test("scale by the distance and by a typed factor; bad factors are refused", () => {
  const d = withSelection([line(0, 0, 10, 0)], [0]);
  // the reference distance is 10 (the far end); a pick at distance 5 halves it
  d.run(["SC", [0, 0], [0, 5]]);
  near(d.objects[0].b, P(5, 0), "halved");
  d.core.selectExactly([0]);
  d.run([[0, 0], "-2"]);
  assert.equal(d.core.status, "ESCALAR: introduce un factor mayor que cero");
  d.run(["3"]);
  near(d.objects[0].b, P(15, 0), "tripled");
  assert.equal(d.core.history.undo.length, 2);
});

test("a target on a locked layer refuses the operation and leaves the drawing as it was", () => {
  const d = withSelection([line(0, 0, 10, 0, { layer: "Muros" })], [0]);
  d.core.layers.lockedLayers.add("Muros");
  d.run(["M", [0, 0], [5, 5]]);
  assert.equal(d.core.status, "La capa Muros está bloqueada");
  near(d.objects[0].a, P(0, 0), "unchanged");
  assert.equal(d.core.history.undo.length, 0);
});

test("Escape in the middle of a move drops the base point and changes nothing", () => {
  const d = withSelection([line(0, 0, 10, 0)], [0]);
  d.run(["M", [0, 0], "ESC"]);
  assert.equal(d.state.tool, "select");
  assert.equal(d.core.history.undo.length, 0);
  d.run(["M", [3, 3]]);
  assert.equal(d.core.status, "Selecciona uno o varios objetos", "the selection went with Escape");
});

test("targets are followed by identity: an undo between the picks moves the right entity or refuses", () => {
  const d = createEditDriver({ objects: [line(0, 0, 10, 0), line(0, 5, 10, 5)] });
  d.core.selectExactly([1]);
  d.run(["M", [0, 5]]);
  // a deletion of the first line (an outside change) moves the target to index 0
  d.core.transaction("fuera", (list) => list.splice(0, 1));
  d.run([[0, 6]]);
  near(d.objects[0].a, P(0, 6), "the picked line moved, wherever it now stands");
  d.core.selectExactly([0]);
  d.run([[0, 0]]);
  d.core.undo();
  d.core.undo();
  d.run([[1, 1]]);
  assert.equal(d.core.status, "El dibujo cambió; vuelve a seleccionar los objetos");
});
