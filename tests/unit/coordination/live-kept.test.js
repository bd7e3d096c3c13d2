// The live link over the real 2D drawing core and a real ProjectModel, with seeded random edits,
// undo and redo on both sides between cycles. The endpoints keep what they read from the drawing
// (its text per revision, each record's text and edits per record copy) and write only the
// changed elements: every cycle must still see exactly what a fresh reading sees, and write
// exactly what the whole-list operations would.
import assert from "node:assert/strict";
import { test } from "node:test";
import { validate } from "../../../web/src/model/validate.js";
import { applyDelta70, cadChanges70, previewCadDelta70 } from "../../../web/common/coordination/index.js";
import { replaceAll } from "../../../web/ulmacad/editor/src/core/entity-records.js";
import { SAVE_MAX_WAIT_MS } from "../../../web/ulmacad/editor/src/core/drawing-saver.js";
import { BASELINE_KEY } from "../../../web/ulmacad/editor/coordination/src/baseline-store.js";
import { linkedEditors as linkedPair } from "./linked-editors.js";
import { PROJECT } from "./fixtures.js";
import { CONFLICT, edit2D, edit3D, random, startingProject } from "./random-edits.js";

const json = (value) => JSON.stringify(value);
function linkedEditors(doc) {
  const editors = linkedPair(doc);
  const stored = () => editors.store.load()[PROJECT] || {};
  return { ...editors, stored };
}

/** What a reading from scratch gives, or the message it fails with. */
function outcome(fn) {
  try {
    return { value: fn() };
  } catch (err) {
    return { error: err.message };
  }
}

/** The endpoint's snapshot against a fresh reading of the live drawing. */
function checkedSnapshot(ed, label) {
  const { api } = ed;
  const fresh = outcome(() => ({
    signature: json({ objects: api.getObjects(), state: api.coordinationState71() }),
    packet: cadChanges70(api.getObjects(), PROJECT, ed.stored()),
  }));
  const kept = outcome(() => ed.snapshot({ projectId: PROJECT }));
  assert.equal(kept.error, fresh.error, `${label}: fallo de la lectura`);
  if (fresh.error) return null;
  assert.equal(kept.value.signature, fresh.value.signature, `${label}: firma`);
  assert.deepEqual(kept.value.packet, fresh.value.packet, `${label}: cambios 2D`);
  return kept.value;
}

/**
 * One cycle as the coordinator runs it, each side checked against the whole-list operations.
 * Returns false when it stopped on a conflict (the link would pause), after checking that the
 * failing side changed nothing.
 */
function checkedCycle(ed, label) {
  const { api, model, host } = ed;
  const snap = checkedSnapshot(ed, label);
  if (!snap) return false;
  if (snap.packet.changes.length) {
    const expected = outcome(() => applyDelta70(model.doc, snap.packet, validate).objects);
    const before = json(model.doc.objects);
    const got = outcome(() => host.receive(snap.packet));
    assert.equal(got.error, expected.error, `${label}: recepción 3D`);
    if (expected.error) {
      assert.match(expected.error, CONFLICT, label);
      assert.equal(json(model.doc.objects), before, `${label}: 3D sin cambios`);
      return false;
    }
    assert.equal(json(model.doc.objects), json(expected.value), `${label}: elementos 3D adoptados`);
  }
  const packet = host.prepare(snap.baseline);
  const drawing = json(api.getObjects());
  const stored = ed.cad.storage.getItem(BASELINE_KEY);
  const expected = outcome(() => previewCadDelta70(JSON.parse(drawing), packet).shapes);
  const got = outcome(() => ed.apply({ packet, signature: snap.signature, selection: null }));
  assert.equal(got.error, expected.error, `${label}: aplicación 2D`);
  if (expected.error) {
    assert.match(expected.error, CONFLICT, label);
    assert.equal(json(api.getObjects()), drawing, `${label}: dibujo sin cambios`);
    assert.equal(ed.cad.storage.getItem(BASELINE_KEY), stored, `${label}: líneas base sin cambios`);
    return false;
  }
  assert.equal(json(api.getObjects()), json(expected.value), `${label}: dibujo tras el paquete 3D`);
  return true;
}

/** A random 2D edit of a linked entity, made as a user's change: one transaction of the core. */
function edit2DInCore(rnd, ed) {
  ed.cad.core.transaction("Edición de prueba", (list) => {
    const view = {
      get drawing() {
        return list;
      },
      set drawing(next) {
        replaceAll(list, next);
      },
    };
    edit2D(rnd, view);
  });
}

/** A random 3D edit, made as one change of the model. */
function edit3DInModel(rnd, ed) {
  const view = {
    get doc() {
      return ed.model.doc;
    },
    set doc(next) {
      ed.model.mutate("Edición de prueba", (doc) => {
        doc.objects = next.objects;
      });
    },
    revision: 0,
  };
  edit3D(rnd, view);
}

const ACTIONS = [
  (rnd, ed) => edit2DInCore(rnd, ed),
  (rnd, ed) => edit2DInCore(rnd, ed),
  (rnd, ed) => ed.cad.core.undo(),
  (rnd, ed) => ed.cad.core.redo(),
  (rnd, ed) => edit3DInModel(rnd, ed),
  (rnd, ed) => ed.model.undo(),
  (rnd, ed) => ed.model.redo(),
  // the page's pause: the drawing's pending save runs and brings the record copies up to date
  (rnd, ed) => ed.cad.timers.advance(SAVE_MAX_WAIT_MS),
];

test("random edits, undo and redo on both sides: each cycle reads and writes as the whole-list operations do", () => {
  let cycles = 0;
  let conflicts = 0;
  for (let seed = 1; seed <= 40; seed++) {
    const rnd = random(7000 + seed);
    const ed = linkedEditors(startingProject());
    assert.equal(checkedCycle(ed, `semilla ${seed}, enlace`), true);
    for (let round = 0; round < 10; round++) {
      const label = `semilla ${seed}, ronda ${round}`;
      for (let i = 1 + Math.floor(rnd() * 3); i > 0; i--) {
        ACTIONS[Math.floor(rnd() * ACTIONS.length)](rnd, ed);
        checkedSnapshot(ed, label);
      }
      if (!checkedCycle(ed, label)) {
        conflicts++;
        break;
      }
      cycles++;
    }
  }
  // both outcomes must occur, or the edits are not exercising the exchange
  assert.ok(cycles > 100 && conflicts > 3, `${cycles} ciclos, ${conflicts} conflictos`);
});

test("a 3D packet replaces only its elements' entities, in one undo step of the drawing", () => {
  const ed = linkedEditors(startingProject());
  assert.equal(checkedCycle(ed, "enlace"), true);
  const { api, cad, model } = ed;
  const untouched = api.getObjects().filter((e) => e.link70 && e.link70.elementId !== "m2");
  model.mutate("Muro más largo", (doc) => {
    const wall = doc.objects.find((o) => o.id === "m2");
    wall.params = { ...wall.params, length: 5 };
  });
  const before = json(api.getObjects());
  assert.equal(checkedCycle(ed, "muro alargado"), true);
  // records of other elements are the drawing's own still: nothing else was rewritten
  for (const e of untouched) assert.ok(api.getObjects().includes(e), e.link70.role);
  const axis = api.getObjects().find((e) => e.link70?.elementId === "m2" && e.link70.role === "wall");
  assert.equal(axis.link70.source.params.length, 5);
  assert.equal(cad.core.undo(), true);
  assert.equal(json(api.getObjects()), before);
  checkedSnapshot(ed, "tras deshacer");
});

test("the 3D packet is refused whole when a linked entity it replaces lies on a locked layer", () => {
  const ed = linkedEditors(startingProject());
  assert.equal(checkedCycle(ed, "enlace"), true);
  const { api, cad, model } = ed;
  const axis = api.getObjects().find((e) => e.link70?.elementId === "m2" && e.link70.role === "wall");
  cad.core.layers.lockedLayers.add(axis.layer);
  model.mutate("Muro más largo", (doc) => {
    const wall = doc.objects.find((o) => o.id === "m2");
    wall.params = { ...wall.params, length: 5 };
  });
  const snap = ed.snapshot({ projectId: PROJECT });
  const packet = ed.host.prepare(snap.baseline);
  const drawing = json(api.getObjects());
  const store = cad.storage.getItem(BASELINE_KEY);
  assert.throws(
    () => ed.apply({ packet, signature: snap.signature, selection: null }),
    /^Error: Capa vinculada bloqueada\.$/,
  );
  assert.equal(json(api.getObjects()), drawing);
  assert.equal(cad.storage.getItem(BASELINE_KEY), store);
});
