import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newObjectId, newRecordId, PROJECT_OBJECT_TYPES, validate } from "../../../web/src/model/index.js";
import { docWith, throwsMessage } from "./fixtures.js";

test("new ids have the documented shape and do not repeat", (t) => {
  const now = 1767225600123;
  t.mock.method(Date, "now", () => now);
  const ids = new Set();
  for (let i = 0; i < 2000; i++) {
    const id = newObjectId();
    assert.match(id, /^o[0-9a-z]{12}$/);
    assert.equal(id.slice(-4), now.toString(36).slice(-4));
    ids.add(id);
  }
  assert.equal(ids.size, 2000);
  assert.match(newRecordId(), /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
});

test("makeObject gives every type its display name and defaults, and each new object validates", () => {
  const names = {
    box: "Volumen",
    profile: "Perfil",
    cylinder: "Columna",
    wall: "Muro",
    slab: "Losa",
    roof: "Cubierta",
    stair: "Escalera",
    line: "Línea",
    dimension: "Cota",
    furniture: "Mobiliario",
    group: "Grupo",
    mesh: "Malla",
  };
  assert.deepEqual(Object.keys(PROJECT_OBJECT_TYPES).sort(), Object.keys(names).sort());
  const objects = Object.keys(names).map((type) => makeObject(type));
  for (const object of objects) {
    assert.equal(object.name, names[object.type]);
    assert.deepEqual(
      [
        object.pos,
        object.rot,
        object.scale,
        object.material,
        object.color,
        object.layer,
        object.visible,
        object.locked,
      ],
      [[0, 0, 0], [0, 0, 0], [1, 1, 1], "white", null, "base", true, false],
    );
  }
  assert.deepEqual(objects.find((o) => o.type === "wall").params, { length: 4, thickness: 0.15, h: 2.8, openings: [] });
  assert.deepEqual(objects.find((o) => o.type === "stair").params, { w: 1.1, run: 3.2, h: 2.8, steps: 16 });
  assert.equal(validate(docWith(objects)).objects.length, 12);
});

test("furniture kinds bring their default sizes; given sizes win", () => {
  const rows = [
    ["sofa", [2.2, 0.85, 0.8]],
    ["table", [1.6, 0.85, 0.75]],
    ["chair", [0.48, 0.5, 0.9]],
    ["bed", [1.6, 2, 0.5]],
    ["tree", [1.8, 1.8, 3.5]],
  ];
  for (const [kind, size] of rows) {
    const { params } = makeObject("furniture", { kind });
    assert.deepEqual([params.w, params.d, params.h], size, kind);
  }
  assert.equal(makeObject("furniture", { kind: "bed", w: 1.4 }).params.w, 1.4);
});

test("makeObject copies params and extra deeply and lets extra replace defaults", () => {
  const points = [
    [0, 0, 0],
    [1, 1, 1],
  ];
  const bim = { category: "Muro" };
  const line = makeObject("line", { points }, { name: "Eje", bim, pos: [1, 2, 3] });
  points[0][0] = 9;
  bim.category = "Otro";
  assert.deepEqual(line.params.points[0], [0, 0, 0]);
  assert.equal(line.bim.category, "Muro");
  assert.equal(line.name, "Eje");
  assert.deepEqual(line.pos, [1, 2, 3]);
  const a = makeObject("profile");
  a.params.points[0][0] = 5;
  assert.equal(makeObject("profile").params.points[0][0], 0);
});

test("makeObject refuses a type outside the table", () => {
  for (const type of ["door", "", undefined, "toString", "constructor"]) {
    throwsMessage(assert, () => makeObject(type), "Tipo de objeto desconocido.");
  }
});
