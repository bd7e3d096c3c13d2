// The placing rule of new objects: the active layer's lock and visibility, the active level, the
// paint material, the group being edited, and the re-cut of flat faces with its messages.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ProjectModel, makeObject, newDocument } from "../../../web/src/model/index.js";
import { placeObjects, SPLIT_LABEL } from "../../../web/src/tools/draw/place.js";
import { rectangleProfile } from "../../../web/src/geometry/planar/draw-objects.js";
import { fixedPlane } from "../../../web/src/geometry/planar/working-plane.js";

function fakeEditor(doc = newDocument()) {
  const model = new ProjectModel(doc);
  const toasts = [];
  const editor = {
    model,
    state: { activeLayer: "base", paintMaterial: "wood", groupStack: [], selection: [] },
    mutate: (label, change) => model.mutate(label, change),
    setSelection: (ids) => (editor.state.selection = ids),
    toast: (text) => toasts.push(text),
  };
  return { editor, toasts };
}

test("la capa activa bloqueada u oculta no recibe dibujos; el objeto toma capa, nivel y material", () => {
  const doc = newDocument();
  doc.layers.push(
    { id: "l2", name: "Otra", visible: false, locked: false },
    { id: "l3", name: "Fija", visible: true, locked: true },
  );
  doc.settings.activeLevel23 = "Planta alta";
  const { editor } = fakeEditor(doc);
  editor.state.activeLayer = "l3";
  assert.throws(() => placeObjects(editor, [makeObject("box", {})]), /La capa activa está bloqueada\. Elige otra\./);
  editor.state.activeLayer = "l2";
  assert.throws(
    () => placeObjects(editor, [makeObject("box", {})]),
    /Activa la visibilidad de la capa antes de dibujar\./,
  );
  assert.equal(editor.model.undoStack.length, 0, "nada se añadió");
  editor.state.activeLayer = "base";
  const column = makeObject(
    "box",
    {},
    { name: "Columna", bim: { category: "Columna", level: "Planta baja" }, material: "concrete" },
  );
  const [id] = placeObjects(editor, [column], { keepMaterial: true });
  const placed = editor.model.get(id);
  assert.equal(placed.layer, "base");
  assert.equal(placed.bim.level, "Planta alta");
  assert.equal(placed.material, "concrete", "la herramienta conserva su material");
  const [other] = placeObjects(editor, [makeObject("box", {})]);
  assert.equal(editor.model.get(other).material, "wood", "el material de pintura");
  assert.equal(editor.model.undoStack.at(-1).label, "Crear Volumen");
  assert.deepEqual(editor.state.selection, [other]);
});

test("dentro de un grupo en edición el objeto entra en el grupo, en su marco", () => {
  const doc = newDocument();
  const group = makeObject(
    "group",
    { children: [makeObject("box", {})] },
    { pos: [10, 0, 0], rot: [0, 0, Math.PI / 2] },
  );
  doc.objects.push(group);
  const { editor } = fakeEditor(doc);
  editor.state.groupStack = [group.id];
  const box = makeObject("box", {}, { pos: [10, 2, 0] });
  placeObjects(editor, [box]);
  const children = editor.model.get(group.id).params.children;
  assert.equal(children.length, 2);
  const local = children[1].pos;
  assert.ok(Math.abs(local[0] - 2) < 1e-9 && Math.abs(local[1]) < 1e-9, `${local}`);
  assert.ok(Math.abs(children[1].rot[2] + Math.PI / 2) < 1e-9);
});

test("un rectángulo que cruza una cara la divide («Dibujar y dividir caras») con su aviso", () => {
  const { editor, toasts } = fakeEditor();
  placeObjects(editor, [rectangleProfile(fixedPlane("xy"), [0, 0, 0], [4, 4, 0])]);
  placeObjects(editor, [rectangleProfile(fixedPlane("xy"), [3, 1, 0], [5, 3, 0])]);
  assert.equal(editor.model.undoStack.at(-1).label, SPLIT_LABEL);
  assert.deepEqual(toasts, ["Intersección creada: 3 caras independientes."]);
  assert.equal(editor.model.doc.objects.filter((o) => o.type === "profile").length, 3);
});
