import assert from "node:assert/strict";
import { test } from "node:test";
import { cadChanges70 } from "../../../web/common/coordination/index.js";
import { PROJECT, Pair, obj, opening, project, throwsMessage, wall, zone } from "./fixtures.js";

/** A pair whose drawing already shows `objects`. */
function linkedPair(objects) {
  const pair = new Pair(project(objects));
  pair.send3D();
  return pair;
}

/** Replaces the linked entity of (id, role) by `edit(copy)`; an edit returning null deletes it. */
function edit2D(pair, id, role, change) {
  const index = pair.drawing.findIndex((e) => e.link70.elementId === id && e.link70.role === role);
  assert.ok(index >= 0, `sin entidad ${id} ${role}`);
  const copy = JSON.parse(JSON.stringify(pair.drawing[index]));
  const result = change(copy);
  if (result === null) pair.drawing.splice(index, 1);
  else pair.drawing[index] = result ?? copy;
}

const exportPacket = (pair) => cadChanges70(pair.drawing, PROJECT, pair.baseline());
const near = (a, b) => Math.abs(a - b) < 1e-9;

test("moving and turning a wall axis updates position, rotation and length; its openings follow", () => {
  const pair = linkedPair([wall("m1", {}, { length: 4, openings: [opening("v1", 1)] })]);
  edit2D(pair, "m1", "wall", (e) => {
    e.a = { x: 2, y: 1 };
    e.b = { x: 2, y: 7 };
  });
  const out = exportPacket(pair);
  assert.equal(out.changes.length, 1);
  const { op, after, before } = out.changes[0];
  assert.equal(op, "update");
  assert.deepEqual(before, pair.object("m1"));
  assert.deepEqual(after.pos.slice(0, 2), [2, 1]);
  assert.ok(near(after.rot[2], Math.PI / 2));
  assert.ok(near(after.params.length, 6));
  assert.deepEqual(after.params.openings, before.params.openings);
});

test("an opening line slid along the axis moves the opening; 2 mm off the axis is refused", () => {
  const pair = linkedPair([wall("m1", { rot: [0, 0, Math.PI / 4] }, { length: 6, openings: [opening("v1", 1)] })]);
  const along = (d) => (e) => {
    const c = Math.SQRT1_2;
    e.a = { x: e.a.x + d * c, y: e.a.y + d * c };
    e.b = { x: e.b.x + d * c, y: e.b.y + d * c };
  };
  edit2D(pair, "m1", "opening:v1", along(2));
  const [change] = exportPacket(pair).changes;
  assert.ok(near(change.after.params.openings[0].offset, 3));
  assert.ok(near(change.after.params.openings[0].width, 1));

  edit2D(pair, "m1", "opening:v1", (e) => {
    const c = Math.SQRT1_2;
    e.b = { x: e.b.x - 0.002 * c, y: e.b.y + 0.002 * c };
  });
  throwsMessage(assert, () => exportPacket(pair), "La abertura debe permanecer sobre el eje del muro.");
});

test("deleting a wall axis deletes the wall; deleting only an opening line removes that opening", () => {
  const wallWith = () => wall("m1", {}, { length: 6, openings: [opening("v1", 1), opening("v2", 3)] });
  const axisGone = linkedPair([wallWith()]);
  edit2D(axisGone, "m1", "wall", () => null);
  assert.deepEqual(
    exportPacket(axisGone).changes.map((c) => [c.op, c.id, c.after]),
    [["delete", "m1", undefined]],
  );

  const allGone = linkedPair([wallWith()]);
  allGone.drawing = [];
  assert.deepEqual(
    exportPacket(allGone).changes.map((c) => [c.op, c.id]),
    [["delete", "m1"]],
  );

  const openingGone = linkedPair([wallWith()]);
  edit2D(openingGone, "m1", "opening:v1", () => null);
  const [change] = exportPacket(openingGone).changes;
  assert.equal(change.op, "update");
  assert.deepEqual(
    change.after.params.openings.map((o) => o.id),
    ["v2"],
  );
});

test("a footprint stays a closed, unreflected rectangle", () => {
  const skew = "La huella debe permanecer rectangular, cerrada y sin reflejo.";
  const square = [
    [0, 0],
    [6, 0],
    [6, 5],
    [0, 5],
    [0, 0],
  ];
  const pts = (list) => list.map(([x, y]) => ({ x, y }));
  const rows = [
    ["desplazada un ángulo recto", pts(square.map(([x, y]) => [1 - y, 2 + x])), null],
    [
      "sesgada",
      pts([
        [0, 0],
        [6, 0],
        [7, 5],
        [1, 5],
        [0, 0],
      ]),
      skew,
    ],
    ["orden invertido", pts([...square].reverse()), skew],
    [
      "abierta",
      pts([
        [0, 0],
        [6, 0],
        [6, 5],
        [0, 5],
        [0, 0.5],
      ]),
      skew,
    ],
    [
      "sin anchura",
      pts([
        [0, 0],
        [0.0005, 0],
        [0.0005, 5],
        [0, 5],
        [0, 0],
      ]),
      skew,
    ],
    ["un vértice menos", pts(square.slice(1)), "La losa debe conservar una huella rectangular."],
  ];
  for (const [name, newPts, message] of rows) {
    const pair = linkedPair([obj("slab", "l1", { w: 6, d: 5 })]);
    edit2D(pair, "l1", "footprint", (e) => {
      e.pts = newPts;
    });
    if (message) {
      throwsMessage(assert, () => exportPacket(pair), message);
      continue;
    }
    const [change] = exportPacket(pair).changes;
    assert.deepEqual(change.after.pos, [1, 2, 0], name);
    assert.ok(near(change.after.rot[2], Math.PI / 2), name);
    assert.ok(near(change.after.params.w, 6) && near(change.after.params.d, 5), name);
  }
});

test("a zone label of 100 characters renames the zone, its generator and its pieces to the first 80", () => {
  const pair = linkedPair([zone("z1", "Cocina")]);
  const long = "Á".repeat(60) + "b".repeat(40);
  edit2D(pair, "z1", "zone-label", (e) => {
    e.text = long;
  });
  const [change] = exportPacket(pair).changes;
  const expected = long.slice(0, 80);
  assert.equal(change.after.name, expected);
  assert.equal(change.after.params.generator23.name, expected);
  assert.deepEqual(
    change.after.params.children.map((c) => c.name),
    [expected],
  );

  const moved = linkedPair([zone("z1")]);
  edit2D(moved, "z1", "zone", (e) => {
    e.pts = e.pts.map((p) => ({ x: p.x + 1, y: p.y }));
  });
  throwsMessage(assert, () => exportPacket(moved), "La huella modificada requiere revisión en KORVADELO: z1");
});

test("a profile outline edited in plan becomes local points of the turned profile", () => {
  const points = [
    [0, 0],
    [4, 0],
    [4, 3],
  ];
  const pair = linkedPair([obj("profile", "p1", { points }, { pos: [10, 0, 0], rot: [0, 0, Math.PI / 2] })]);
  edit2D(pair, "p1", "profile", (e) => {
    e.pts = [
      { x: 10, y: 0 },
      { x: 10, y: 5 },
      { x: 7, y: 5 },
      { x: 10, y: 0 },
    ];
  });
  const [change] = exportPacket(pair).changes;
  const got = change.after.params.points;
  const want = [
    [0, 0],
    [5, 0],
    [5, 3],
  ];
  got.forEach((p, i) => assert.ok(near(p[0], want[i][0]) && near(p[1], want[i][1]), JSON.stringify(got)));
});

test("entities of one element that disagree on their source, or a copied linked entity, are refused", () => {
  const pair = linkedPair([wall("m1", {}, { openings: [opening("v1", 1)] })]);
  edit2D(pair, "m1", "opening:v1", (e) => {
    e.link70.source.name = "Otro muro";
  });
  throwsMessage(assert, () => exportPacket(pair), "Referencias contradictorias en m1");

  const copied = linkedPair([wall("m1")]);
  copied.drawing.push({ ...JSON.parse(JSON.stringify(copied.drawing[0])), a: { x: 0, y: 3 }, b: { x: 4, y: 3 } });
  throwsMessage(assert, () => exportPacket(copied), "Entidad vinculada repetida en m1.");
});

test("entities of other projects and unlinked entities are left out; untouched links give no change", () => {
  const pair = linkedPair([wall("m1"), obj("slab", "l1")]);
  pair.drawing.push({ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 1 } });
  const foreign = JSON.parse(JSON.stringify(pair.drawing[0]));
  foreign.link70.projectId = "otro";
  foreign.a = { x: 50, y: 50 };
  pair.drawing.push(foreign);
  const out = exportPacket(pair);
  assert.deepEqual(out.changes, []);
  assert.equal(out.revision, 0);
  edit2D(pair, "l1", "footprint", (e) => {
    e.pts = e.pts.map((p) => ({ x: p.x + 1, y: p.y }));
  });
  pair.drawing.forEach((e) => e.link70?.elementId === "m1" && (e.link70.revision = 9));
  assert.equal(exportPacket(pair).revision, 1);
  assert.equal(out.coordinates, undefined);
});

test("a wall axis shrunk below 1 mm has no length", () => {
  const pair = linkedPair([wall("m1")]);
  edit2D(pair, "m1", "wall", (e) => {
    e.b = { x: e.a.x + 0.0005, y: e.a.y };
  });
  throwsMessage(assert, () => exportPacket(pair), "Muro sin longitud.");
});
