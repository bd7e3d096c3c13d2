// Painting faces and pieces as document edits, through the model's one transaction path, and the
// counted texture caches.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ProjectModel, newDocument, makeObject, validate } from "../../../web/src/model/index.js";
import { paintFace, paintPiece } from "../../../web/src/geometry/materials/paint.js";
import { createTextureCache } from "../../../web/src/geometry/materials/textures.js";

function modelWith(...objects) {
  const doc = newDocument();
  doc.objects.push(...objects);
  return new ProjectModel(doc);
}

test("pintar la cara superior y luego la pieza entera no deja materiales de cara", () => {
  const box = makeObject("box", { w: 1, d: 1, h: 1 }, { color: "#123456" });
  const model = modelWith(box);
  model.mutate("Pintar cara", (doc) => paintFace(doc, box.id, { key: "body:+z", part: "body" }, "pbr-oak"));
  assert.deepEqual(model.get(box.id).faceMaterials, {
    "body:+z": { material: "pbr-oak", color: null, part: "body" },
  });
  model.mutate("Pintar pieza", (doc) => paintPiece(doc, [box.id], "pbr-marble"));
  const painted = model.get(box.id);
  assert.equal(painted.faceMaterials, undefined);
  assert.equal(painted.material, "pbr-marble");
  assert.equal(painted.color, null);
  model.undo();
  assert.equal(model.get(box.id).faceMaterials["body:+z"].material, "pbr-oak", "deshacer devuelve la cara");
});

test("una pieza bloqueada, su capa o su grupo bloqueados: mensaje y nada pintado se pierde", () => {
  const free = makeObject("box", {}, { material: "wood" });
  const locked = makeObject("box", {}, { locked: true });
  locked.faceMaterials = { "body:+x": { material: "pbr-brick", color: null, part: "body" } };
  const child = makeObject("box", {}, { material: "steel" });
  const group = makeObject("group", { children: [child] }, { locked: true });
  const onLockedLayer = makeObject("box", {}, { layer: "cerrada" });
  const lockedChild = makeObject("box", {}, { locked: true });
  const openGroup = makeObject("group", { children: [lockedChild] });
  const model = modelWith(free, locked, group, onLockedLayer, openGroup);
  model.mutate("Capa", (doc) => doc.layers.push({ id: "cerrada", name: "Cerrada", visible: true, locked: true }));
  const before = JSON.stringify(model.doc);
  const rows = [
    () => paintFace(model.doc, locked.id, { key: "body:+x", part: "body" }, "white"),
    () => paintPiece(model.doc, [free.id, locked.id], "pbr-oak"),
    () => paintFace(model.doc, child.id, { key: "body:+z", part: "body" }, "white"),
    () => paintPiece(model.doc, [onLockedLayer.id], "white"),
    () => paintPiece(model.doc, [openGroup.id], "white"),
  ];
  for (const [i, run] of rows.entries()) {
    assert.throws(
      () => model.mutate("Pintar pieza", (doc) => run(doc)),
      { message: "Desbloquea esta pieza para pintarla." },
      `fila ${i}`,
    );
    assert.equal(JSON.stringify(model.doc), before, `fila ${i}: documento intacto`);
  }
});

test("materiales desconocidos, claves sin parte y selección vacía se rechazan con su mensaje", () => {
  const box = makeObject("box");
  const model = modelWith(box);
  const rows = [
    [
      () => paintFace(model.doc, box.id, { key: "body:+z", part: "body" }, "oro"),
      "Material desconocido; consulta la lista de materiales.",
    ],
    [() => paintPiece(model.doc, [box.id], "__proto__"), "Material desconocido; consulta la lista de materiales."],
    [() => paintFace(model.doc, box.id, { key: "+z", part: "body" }, "white"), "La cara elegida no se puede pintar."],
    [() => paintPiece(model.doc, [], "white"), "Selecciona una pieza."],
    [() => paintPiece(model.doc, ["no-existe"], "white"), "El objeto ya no existe."],
  ];
  for (const [run, message] of rows) assert.throws(() => model.mutate("Pintar", run), { message });
  assert.equal(model.get(box.id).faceMaterials, undefined);
});

test("pintar la pieza entera recorre los grupos y vacía los colores de vértice de las mallas", () => {
  const mesh = makeObject("mesh", {
    positions: [0, 0, 0, 1, 0, 0, 0, 1, 0],
    indices: [],
    colors: [1, 0, 0, 1, 0, 0, 1, 0, 0],
  });
  mesh.faceMaterials = { "body:mesh-face-0": { material: "pbr-oak", color: null, part: "body", faces: [0] } };
  const inner = makeObject("box", {}, { color: "#ff0000" });
  const group = makeObject("group", { children: [mesh, inner] });
  const model = modelWith(group);
  model.mutate("Pintar pieza", (doc) => paintPiece(doc, [group.id], "surface11-wood-3"));
  const [m, b] = model.get(group.id).params.children;
  assert.deepEqual([m.material, m.params.colors, m.faceMaterials], ["surface11-wood-3", [], undefined]);
  assert.deepEqual([b.material, b.color], ["surface11-wood-3", null]);
});

test("una cara de malla repintada quita sus triángulos a la cara pintada antes", () => {
  const mesh = makeObject("mesh", { positions: new Array(36).fill(0).map((_, i) => i % 7), indices: [] });
  const model = modelWith(mesh);
  model.mutate("a", (doc) =>
    paintFace(doc, mesh.id, { key: "body:mesh-face-0", part: "body", faces: [0, 1, 2] }, "pbr-oak"),
  );
  model.mutate("b", (doc) =>
    paintFace(doc, mesh.id, { key: "body:mesh-face-2", part: "body", faces: [2, 3] }, "pbr-tile"),
  );
  const faces = model.get(mesh.id).faceMaterials;
  assert.deepEqual(faces["body:mesh-face-0"].faces, [0, 1]);
  assert.deepEqual(faces["body:mesh-face-2"].faces, [2, 3]);
});

test("la caché de texturas cuenta usuarios y suelta las menos usadas recientemente por encima del límite", () => {
  const made = [];
  const disposed = [];
  const cache = createTextureCache((key) => {
    made.push(key);
    return [{ dispose: () => disposed.push(key) }];
  }, 2);
  cache.acquire("a");
  cache.acquire("b");
  cache.acquire("a");
  cache.acquire("c");
  assert.deepEqual(made, ["a", "b", "c"], "compartidas");
  cache.release("b"); // 3 held, b unused: b goes
  assert.deepEqual(disposed, ["b"]);
  cache.release("a");
  assert.equal(cache.users("a"), 1);
  assert.ok(cache.has("a"), "sigue en uso");
  cache.acquire("d");
  cache.release("c");
  cache.release("d");
  // a (1 user), c and d unused: the least recently used unused one (c) goes.
  assert.deepEqual(disposed, ["b", "c"]);
  assert.deepEqual(cache.keys().sort(), ["a", "d"]);
});

test("un documento con caras pintadas pasa la validación al volver a abrirse", () => {
  const box = makeObject("box");
  const mesh = makeObject("mesh", { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0], indices: [] });
  const model = modelWith(box, mesh);
  model.mutate("a", (doc) => paintFace(doc, box.id, { key: "body:+z", part: "body" }, "pbr-oak"));
  model.mutate("b", (doc) => paintFace(doc, mesh.id, { key: "body:mesh-face-0", part: "body", faces: [0] }, "glass-2"));
  const reopened = validate(JSON.parse(JSON.stringify(model.doc)));
  assert.deepEqual(reopened.objects.find((o) => o.id === box.id).faceMaterials, {
    "body:+z": { material: "pbr-oak", color: null, part: "body" },
  });
  assert.deepEqual(reopened.objects.find((o) => o.id === mesh.id).faceMaterials["body:mesh-face-0"].faces, [0]);
});
