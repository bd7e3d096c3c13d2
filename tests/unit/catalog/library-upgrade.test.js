// Library pieces of older releases are rebuilt from the current recipes when a project is read;
// current pieces, unknown ones and ordinary groups stay exactly as they were.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import { libraryPiece } from "../../../web/src/geometry/library/pieces.js";
import { libraryEntry } from "../../../web/src/geometry/library/catalog.js";
import { upgradeLibraryPieces } from "../../../web/src/geometry/library/upgrade.js";

/** A piece as an older release wrote it: placed, on a layer, with other sizes and no outlet marks. */
function oldPiece(id, changes = {}) {
  const piece = libraryPiece(id);
  piece.pos = [3, -2, 0.5];
  piece.rot = [0, 0, 1.2];
  piece.scale = [1, 1.5, 1];
  piece.name = changes.name ?? piece.name;
  piece.locked = true;
  piece.component20 = { id: "comp-1", name: "Cocina" };
  // Older recipes: every child half as wide and the last child missing.
  piece.params.children = piece.params.children.slice(0, -1);
  for (const child of piece.params.children) if (child.params.w) child.params.w /= 2;
  if ("revision" in changes) piece.libraryAsset = { id, revision: changes.revision };
  if (changes.unmarked) {
    delete piece.libraryAsset;
    delete piece.componentCategory;
  }
  return piece;
}

const childShape = (group) => group.params.children.map((c) => [c.type, c.name, c.params.w ?? null]);

function documentWith(objects, version = "3.8.2") {
  const doc = newDocument();
  doc.version = version;
  doc.objects = objects;
  return doc;
}

test("piezas antiguas se rehacen con la receta actual y conservan su lugar y sus vínculos", () => {
  const rows = [
    ["receta de muebles, revisión 11", () => oldPiece("kitchen-sink", { revision: 11 })],
    ["pieza básica, revisión 12", () => oldPiece("shelf", { revision: 12 })],
    ["vehículo, revisión 13", () => oldPiece("car-suv", { revision: 13 })],
    ["sin marca de biblioteca: reconocida por nombre e hijos", () => oldPiece("bathtub", { unmarked: true })],
  ];
  for (const [what, make] of rows) {
    const old = make();
    // The fingerprint matches names and types, so an unmarked piece needs all its children named as now.
    if (what.startsWith("sin marca")) old.params.children = libraryPiece("bathtub").params.children;
    const id = old.libraryAsset?.id ?? "bathtub";
    const current = libraryPiece(id);
    const [checked] = validate(documentWith([old])).objects;
    assert.equal(checked.id, old.id, what);
    assert.deepEqual([checked.pos, checked.rot, checked.scale], [old.pos, old.rot, old.scale], what);
    assert.deepEqual([checked.layer, checked.locked, checked.name], [old.layer, true, old.name], what);
    assert.deepEqual(checked.component20, { id: "comp-1", name: "Cocina" }, what);
    assert.deepEqual(checked.libraryAsset, { id, revision: libraryEntry(id).revision }, what);
    assert.deepEqual(childShape(checked), childShape(current), what);
  }
});

test("lo que no es una pieza antigua queda igual", () => {
  const current = libraryPiece("sofa-two");
  const future = libraryPiece("oven");
  future.libraryAsset.revision = 99;
  const unknown = libraryPiece("oven");
  unknown.libraryAsset = { id: "nave-espacial", revision: 1 };
  // Named like a library piece, but its children are the user's own.
  const ownChair = makeObject("group", { children: [makeObject("box", {}, { name: "Asiento" })] }, { name: "Silla" });
  const emptyNamed = makeObject("group", { children: [] }, { name: "Silla" });
  const rows = [
    ["pieza actual", current],
    ["revisión posterior", future],
    ["pieza desconocida", unknown],
    ["grupo propio con nombre de la biblioteca", ownChair],
    ["grupo vacío", emptyNamed],
    ["sin marca y con otros hijos que la receta", oldPiece("fridge", { unmarked: true })],
  ];
  for (const [what, object] of rows) {
    const doc = documentWith([structuredClone(object)]);
    assert.deepEqual(upgradeLibraryPieces(doc), [], what);
    assert.deepEqual(doc.objects[0], object, what);
  }
  // In a document of this release an unmarked group is the user's own, even named and made up
  // exactly like a library piece.
  const own = libraryPiece("bathtub");
  delete own.libraryAsset;
  delete own.componentCategory;
  for (const child of own.params.children) if (child.params.w) child.params.w /= 2;
  const doc = documentWith([structuredClone(own)], "3.9.0");
  assert.deepEqual(upgradeLibraryPieces(doc), []);
  assert.deepEqual(doc.objects[0], own);
});

test("una pieza antigua dentro de un grupo del usuario también se rehace; los datos extraños no la detienen", () => {
  const inner = oldPiece("nightstand", { revision: 3 });
  const outer = makeObject(
    "group",
    { children: [makeObject("box", {}, { name: "Base" }), inner] },
    { name: "Dormitorio" },
  );
  const doc = documentWith([outer]);
  doc.objects.push(null, "texto", { type: "group", params: null });
  assert.deepEqual(upgradeLibraryPieces(doc), [inner.id]);
  const [, upgraded] = doc.objects[0].params.children;
  assert.equal(upgraded.id, inner.id);
  assert.deepEqual(upgraded.libraryAsset, { id: "nightstand", revision: 12 });
  assert.deepEqual(childShape(upgraded), childShape(libraryPiece("nightstand")));
  assert.equal(doc.objects[0].params.children[0].name, "Base");
});
