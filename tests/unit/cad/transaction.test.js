import assert from "node:assert/strict";
import { test } from "node:test";
import { CHANGE_IN_PROGRESS, CHANGE_MAY_NOT_WAIT } from "../../../web/ulmacad/editor/src/core/core.js";
import { line, memoryStorage, memoryStore, settle, settleLocal, testCore } from "./helpers.js";

/** Everything a failed change must leave as it was. */
function observe({ core, storage }) {
  return {
    doc: JSON.stringify(core.doc),
    undo: [...core.history.undo],
    redo: [...core.history.redo],
    storage: new Map(storage.data),
    selection: core.selectedItems(),
  };
}

/** A core with two stored steps, one redo step, a selection and a paper layout. */
function busyCore(options) {
  const t = testCore(options);
  const { core } = t;
  core.addEntity(line(0, 0, 1, 0, { layer: "Muros", civilTag: { id: 1 } }), "Línea creada");
  core.addEntity(line(0, 1, 1, 1), "Línea creada");
  core.addEntity(line(0, 2, 1, 2), "Línea creada");
  core.undo();
  core.applySelection([0, 1]);
  return t;
}

const failures = [
  [
    "a record changed in place, then an error",
    (objects) => {
      objects[0].a.x = 99;
      objects[0].civilTag.id = 2;
      throw new Error("Geometría no válida");
    },
    /Geometría no válida/,
  ],
  [
    "entities appended and removed, then an error",
    (objects) => {
      objects.push(line(5, 5, 6, 6));
      objects.splice(0, 1);
      throw new Error("Geometría no válida");
    },
    /Geometría no válida/,
  ],
  [
    "the whole list and the other members replaced, then an error",
    (objects, core) => {
      objects.length = 0;
      core.doc.objects = [line(9, 9, 8, 8)];
      core.doc.units = "mm";
      core.doc.layouts.push({ name: "Extra" });
      core.doc.geolocation = { zone: 17 };
      core.doc.extraMember = true;
      throw new Error("Dibujo no válido");
    },
    /Dibujo no válido/,
  ],
  [
    "the selection changed, then an error",
    (objects, core) => {
      objects.push(line(5, 5, 6, 6));
      core.applySelection([2]);
      throw new Error("Selección rota");
    },
    /Selección rota/,
  ],
  [
    "a change that waits",
    async (objects) => {
      objects.push(line(5, 5, 6, 6));
    },
    new RegExp(CHANGE_MAY_NOT_WAIT),
  ],
  [
    "a nested change that fails, its error swallowed by the outer one",
    (objects, core) => {
      objects.push(line(5, 5, 6, 6));
      try {
        core.transaction("Interno", (inner) => {
          inner.push(line(7, 7, 8, 8));
          throw new Error("Fallo interno");
        });
      } catch {
        // the outer change goes on as if nothing happened
      }
      objects.push(line(9, 9, 9, 8));
    },
    /Fallo interno/,
  ],
  [
    "undo asked for in the middle of a change",
    (objects, core) => {
      objects.push(line(5, 5, 6, 6));
      core.undo();
    },
    new RegExp(CHANGE_IN_PROGRESS),
  ],
];

test("a change whose function fails leaves drawing, undo stacks, selection and storage as they were", () => {
  for (const [name, fn, error] of failures) {
    const t = busyCore();
    settleLocal(t);
    const before = observe(t);
    assert.throws(() => t.core.transaction("Prueba", (objects) => fn(objects, t.core)), error, name);
    assert.equal(t.core.savePending, false, `${name}: nada que guardar`);
    settleLocal(t);
    const after = observe(t);
    assert.equal(after.doc, before.doc, `${name}: documento`);
    assert.deepEqual(after.undo, before.undo, `${name}: pila de deshacer`);
    assert.deepEqual(after.redo, before.redo, `${name}: pila de rehacer`);
    assert.deepEqual(after.storage, before.storage, `${name}: almacenamiento`);
    assert.deepEqual(after.selection, before.selection, `${name}: selección`);
    // the core goes on working normally afterwards
    t.core.addEntity(line(3, 3, 4, 4));
    assert.equal(t.core.history.undo.length, before.undo.length + 1, name);
    assert.equal(t.core.history.redo.length, 0, name);
  }
});

test("a change is one undo step named by its label, with the state before it kept as the previous copy", () => {
  const t = testCore();
  const { core, storage } = t;
  core.addEntity(line(0, 0, 1, 0));
  const saved = core.transaction("Línea alargada", (objects) => {
    objects[0].b.x = 5;
    objects.push(line(0, 1, 1, 1));
  });
  assert.equal(saved, true);
  assert.equal(storage.getItem("ulmacad-drawing"), null, "written after the change, not during it");
  settleLocal(t);
  assert.equal(core.history.undo.length, 2);
  assert.equal(core.history.undo.at(-1).label, "Línea alargada");
  assert.deepEqual(JSON.parse(storage.getItem("ulmacad-drawing")), core.doc.objects);
  assert.deepEqual(JSON.parse(storage.getItem("ulmacad-drawing-previous")).shapes, [line(0, 0, 1, 0)]);
  core.undo();
  assert.deepEqual(core.doc.objects, [line(0, 0, 1, 0)]);
  assert.equal(core.history.redo.at(-1).label, "Línea alargada", "the redo step keeps the name");
});

test("a change inside another joins it: one undo step and one save for both", () => {
  const t = testCore();
  const { core } = t;
  let saves = 0;
  core.on("saved", () => saves++);
  core.transaction("Exterior", (objects) => {
    objects.push(line(0, 0, 1, 0));
    assert.equal(
      core.transaction("Interior", (inner) => inner.push(line(0, 1, 1, 1))),
      true,
    );
    assert.deepEqual(core.addEntities([line(0, 2, 1, 2)]), [2]);
  });
  assert.equal(core.doc.objects.length, 3);
  assert.equal(core.history.undo.length, 1);
  settleLocal(t);
  assert.equal(saves, 1);
  core.undo();
  assert.deepEqual(core.doc.objects, []);
});

test("with local storage full, a failed change neither writes nor alerts again", async () => {
  const t = busyCore({ storage: memoryStorage(300), store: memoryStore({ available: false }) });
  const { core, storage, log } = t;
  await settle(t);
  assert.equal(log.alerts.length, 1, "the full storage was reported once");
  const before = new Map(storage.data);
  assert.throws(
    () =>
      core.transaction("Prueba", () => {
        throw new Error("Geometría no válida");
      }),
    /Geometría no válida/,
  );
  assert.deepEqual(new Map(storage.data), before);
  assert.equal(log.alerts.length, 1);
});
