// The cut plane and the other view preferences are no steps of the history: undoing or redoing a
// change keeps them as they are now.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ProjectModel, makeObject, newDocument } from "../../../web/src/model/index.js";

test("undo and redo keep the current cut plane and section settings", () => {
  const model = new ProjectModel(newDocument());
  const first = { normal: [0, 0, 1], origin: [0, 0, 2], enabled: true };
  model.setViewSettings({ section06: first });
  model.mutate("Crear caja", (doc) => doc.objects.push(makeObject("box", { w: 1, d: 1, h: 1 })));
  const moved = { normal: [0, 0, 1], origin: [0, 0, 1.2], enabled: true };
  model.setViewSettings({ section06: moved, sectionFill: false });
  const undoDepth = model.undoStack.length;

  assert.equal(model.undo(), "Crear caja");
  assert.equal(model.doc.objects.length, 0, "the change is undone");
  assert.deepEqual(model.doc.settings.section06, moved, "the cut stays where it is");
  assert.equal(model.doc.settings.sectionFill, false);
  assert.equal(model.redo(), "Crear caja");
  assert.equal(model.doc.objects.length, 1);
  assert.deepEqual(model.doc.settings.section06, moved);
  assert.equal(model.undoStack.length, undoDepth, "moving the cut added no undo entry");

  model.setViewSettings({ section06: null });
  model.undo();
  assert.equal(model.doc.settings.section06, null, "a removed cut stays removed");
  // The model's view of the document still matches it: the next change records only itself.
  model.mutate("Crear otra", (doc) => doc.objects.push(makeObject("box", { w: 2, d: 1, h: 1 })));
  assert.equal(model.doc.objects.length, 1);
  model.undo();
  assert.equal(model.doc.objects.length, 0);
  assert.equal(model.doc.settings.section06, null);
});
