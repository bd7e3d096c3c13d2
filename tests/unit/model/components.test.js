import assert from "node:assert/strict";
import { test } from "node:test";
import { ProjectModel } from "../../../web/src/model/index.js";
import { docWith, obj, opening, wall } from "./fixtures.js";

const instance = (id, prefix, x) =>
  obj(
    "group",
    id,
    {
      children: [
        wall(prefix + "-muro", [opening(prefix + "-v", 0.5)]),
        obj("group", prefix + "-sub", { children: [obj("box", prefix + "-caja")] }),
      ],
    },
    { component20: { id: "modulo", name: "Módulo" }, pos: [x, 0, 0] },
  );

test("editing one instance changes every other, and each keeps its own child ids", () => {
  const model = new ProjectModel(docWith([instance("A", "a", 0), instance("B", "b", 10), obj("box", "fuera")]));
  model.mutate("Editar módulo", (doc) => {
    const children = doc.objects[0].params.children;
    children[0].params.h = 3.2;
    children[0].params.openings.push(opening("a-nueva", 2));
    children[1].params.children[0].material = "wood";
    children.push(obj("cylinder", "a-col"));
  });
  const b = model.get("B");
  const [bWall, bSub, bCol] = b.params.children;
  assert.equal(bWall.id, "b-muro");
  assert.equal(bWall.params.h, 3.2);
  assert.deepEqual(
    bWall.params.openings.map((o) => o.id),
    ["b-v", bWall.params.openings[1].id],
  );
  assert.notEqual(bWall.params.openings[1].id, "a-nueva");
  assert.equal(bSub.id, "b-sub");
  assert.equal(bSub.params.children[0].id, "b-caja");
  assert.equal(bSub.params.children[0].material, "wood");
  assert.match(bCol.id, /^o[0-9a-z]{12}$/);
  assert.deepEqual(b.pos, [10, 0, 0]);
  assert.equal(model.undoStack.length, 1);
});

test("a piece whose type changed at its position gets a new id", () => {
  const model = new ProjectModel(docWith([instance("A", "a", 0), instance("B", "b", 10)]));
  model.mutate("Sustituir pieza", (doc) => (doc.objects[0].params.children[1] = obj("box", "a-box2")));
  const second = model.get("B").params.children[1];
  assert.equal(second.type, "box");
  assert.notEqual(second.id, "b-sub");
  assert.notEqual(second.id, "a-box2");
});

test("moving an instance or renaming ids alone does not propagate", () => {
  const model = new ProjectModel(docWith([instance("A", "a", 0), instance("B", "b", 10)]));
  model.mutate("Mover", (doc) => (doc.objects[0].pos = [5, 5, 0]));
  model.mutate("Renombrar", (doc) => (doc.objects[0].params.children[0].id = "a-otro"));
  assert.equal(model.get("B").params.children[0].id, "b-muro");
  assert.equal(model.get("a-otro").id, "a-otro");
});

test("when several instances changed, the last in document order wins", () => {
  const model = new ProjectModel(docWith([instance("A", "a", 0), instance("B", "b", 10), instance("C", "c", 20)]));
  model.mutate("Editar dos", (doc) => {
    doc.objects[0].params.children[0].params.h = 2;
    doc.objects[1].params.children[0].params.h = 2.5;
  });
  assert.deepEqual(
    ["A", "B", "C"].map((id) => model.get(id).params.children[0].params.h),
    [2.5, 2.5, 2.5],
  );
  assert.equal(model.get("A").params.children[0].id, "a-muro");
});
