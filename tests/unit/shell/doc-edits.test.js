import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  addLayer,
  applyPose,
  assignLayer,
  colourObjects,
  duplicateObjects,
  mirrorObjects,
  paintObjects,
  removeObjects,
} from "../../../web/src/shell/doc-edits.js";

let n = 0;
const newId = () => "n" + n++;

function project() {
  const doc = newDocument();
  doc.layers.push({ id: "locked", name: "Bloqueada", visible: true, locked: true });
  const wall = makeObject(
    "wall",
    { openings: [{ id: "op1", kind: "window", offset: 1, width: 1, height: 1, sill: 1 }] },
    { id: "wall", name: "Muro" },
  );
  const inner = makeObject("box", {}, { id: "inner", color: "#ff0000" });
  const mesh = makeObject(
    "mesh",
    { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0], colors: [1, 0, 0, 1, 0, 0, 1, 0, 0] },
    { id: "mesh" },
  );
  const group = makeObject("group", { children: [inner, mesh] }, { id: "group", name: "Grupo" });
  const locked = makeObject("box", {}, { id: "locked-box", layer: "locked" });
  doc.objects.push(wall, group, locked);
  return validate(doc);
}

test("delete removes objects at any depth and refuses locked ones", () => {
  const doc = project();
  assert.equal(removeObjects(doc, ["inner"]), 1);
  assert.deepEqual(
    doc.objects[1].params.children.map((c) => c.id),
    ["mesh"],
  );
  assert.throws(() => removeObjects(doc, ["wall", "locked-box"]), { message: "El objeto o su capa están bloqueados." });
  assert.equal(doc.objects.length, 3, "nothing went when one object was locked");
  assert.throws(() => removeObjects(doc, ["nadie"]), { message: "El objeto ya no existe." });
});

test("duplicate gives fresh ids at every depth, names the copy and shifts it 0.4 m in X and Y", () => {
  const doc = project();
  const made = duplicateObjects(doc, ["wall", "group"], newId);
  assert.equal(made.length, 2);
  assert.deepEqual(
    doc.objects.map((o) => o.name),
    ["Muro", "Muro · copia", "Grupo", "Grupo · copia", "Volumen"],
  );
  const copy = doc.objects[1];
  assert.deepEqual(copy.pos, [0.4, 0.4, 0]);
  assert.notEqual(copy.params.openings[0].id, "op1");
  assert.doesNotThrow(() => validate(doc), "ids stay unique across objects and openings");
});

test("mirror, paint, colour and layer changes", () => {
  const doc = project();
  mirrorObjects(doc, ["wall"]);
  assert.deepEqual(doc.objects[0].scale, [-1, 1, 1]);
  paintObjects(doc, ["group"], "brick");
  const [inner, mesh] = doc.objects[1].params.children;
  assert.equal(inner.material, "brick");
  assert.equal(inner.color, null);
  assert.deepEqual(mesh.params.colors, []);
  colourObjects(doc, ["wall"], "#A0B0C0");
  assert.equal(doc.objects[0].material, "white");
  assert.equal(doc.objects[0].color, "#a0b0c0");
  assert.throws(() => colourObjects(doc, ["wall"], "rojo"), { message: "Elige un color válido." });
  assert.throws(() => paintObjects(doc, ["locked-box"], "wood"), { message: "El objeto o su capa están bloqueados." });
  const layer = addLayer(doc, "  Estructura ", "L1");
  assert.deepEqual(layer, { id: "L1", name: "Estructura", visible: true, locked: false });
  assignLayer(doc, ["wall"], "L1");
  assert.equal(doc.objects[0].layer, "L1");
  assert.throws(() => assignLayer(doc, ["wall"], "zz"), { message: "La capa elegida ya no existe." });
  assert.throws(() => addLayer(doc, " ", "L2"), { message: "Escribe un nombre." });
});

test("a gizmo pose keeps scales away from zero", () => {
  const doc = project();
  applyPose(doc, "wall", { pos: [1, 2, 3], rot: [0, 0, 1], scale: [0.0001, -0.0002, 2] });
  assert.deepEqual(doc.objects[0].scale, [0.001, -0.001, 2]);
  assert.deepEqual(doc.objects[0].pos, [1, 2, 3]);
});
