import assert from "node:assert/strict";
import { test } from "node:test";
import fs from "node:fs";
import * as WebIFC from "web-ifc";
import { makeObject } from "../../../web/src/model/index.js";
import {
  IFC_MESSAGES,
  MAX_IFC_BYTES,
  importedGroup,
  importedMesh,
  placedPositions,
  readIfc,
} from "../../../web/src/interchange/ifc/ifc-read.js";

const engine = { api: WebIFC };
const fixture = (name) =>
  new Uint8Array(fs.readFileSync(new URL("../../fixtures/interchange/" + name, import.meta.url)));

test("products arrive as groups with category, level, code and Z-up positions", async () => {
  const doc = await readIfc(fixture("storeys-wall-furniture-and-empty-slab.ifc"), engine);
  const summary = doc.objects.map((o) => [o.name, o.bim.category, o.bim.level, o.bim.code, o.params.children.length]);
  assert.deepEqual(summary, [
    ["Muro norte", "Muro", "Planta alta", "IFC-24", 1],
    // No name, an entity outside the table, outside every spatial structure.
    ["Elemento IFC", "Otro", "Sin nivel", "IFC-34", 1],
    // The slab has only an axis curve: no triangles, so it is not imported.
  ]);
  const [mesh] = doc.objects[0].params.children;
  // The file is in millimetres and Z-up: (1000, 2000, 3000) mm is (1, 2, 3) m in the project.
  assert.deepEqual(
    mesh.params.positions.slice(0, 3).map((v) => Math.round(v * 1e6) / 1e6),
    [1, 2, 3],
  );
  assert.deepEqual(mesh.params.indices, [0, 1, 2]);
  assert.match(mesh.color, /^#[0-9a-f]{6}$/);
  assert.deepEqual(doc.settings.levels23, [
    { name: "Planta baja", z: 0 },
    { name: "Planta alta", z: 3 },
  ]);
});

test("one shape placed by two products arrives at each place, its index list read once", async () => {
  const doc = await readIfc(fixture("two-windows-of-one-mapped-shape.ifc"), engine);
  const meshes = doc.objects.map((group) => {
    assert.equal(group.params.children.length, 1, group.name);
    return group.params.children[0];
  });
  assert.deepEqual(
    doc.objects.map((o) => [o.name, o.bim.category]),
    [
      ["Ventana 1", "Ventana"],
      ["Ventana 2", "Ventana"],
    ],
  );
  // Each placement has its own positions (the square at x = 10 and at x = 20; Z-up, so the
  // shape's z of 1 stays z) ...
  const xs = meshes.map((m) => [...new Set(m.params.positions.filter((_, i) => i % 3 === 0))].sort((a, b) => a - b));
  assert.deepEqual(xs, [
    [10, 11],
    [20, 21],
  ]);
  for (const m of meshes) assert.deepEqual([...new Set(m.params.positions.filter((_, i) => i % 3 === 2))], [0, 1]);
  // ... and the one index list of the shape.
  assert.deepEqual(meshes[0].params.indices, [0, 1, 2, 3, 4, 5]);
  assert.equal(meshes[0].params.indices, meshes[1].params.indices);
  assert.notEqual(meshes[0].params.positions, meshes[1].params.positions);
  assert.notEqual(meshes[0].id, meshes[1].id);
});

test("objects built by the reader have the form makeObject gives", () => {
  const children = [importedMesh([0, 0, 0, 1, 0, 0, 0, 1, 0], [0, 1, 2], "#123456")];
  const bim = { category: "Muro", level: "Sin nivel", code: "IFC-1" };
  const rows = [
    [
      children[0],
      makeObject("mesh", { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0], indices: [0, 1, 2] }, { color: "#123456" }),
    ],
    [importedGroup("Muro", bim, children), makeObject("group", { children }, { name: "Muro", bim })],
  ];
  for (const [ours, reference] of rows) {
    assert.match(ours.id, /\S/);
    assert.deepEqual({ ...ours, id: "" }, { ...reference, id: "" }, reference.type);
  }
});

test("the engine's Y-up point (1, 2, 3) arrives at (1, −3, 2) after its placement", () => {
  const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  assert.deepEqual(placedPositions([1, 2, 3, 0, 0, 1], identity), [1, -3, 2]);
  const moved = identity.slice();
  moved[12] = 10; // column-major: the translation is in the last column
  assert.deepEqual(placedPositions([1, 2, 3, 0, 0, 1], moved), [11, -3, 2]);
  assert.throws(() => placedPositions([2e6, 0, 0, 0, 0, 1], identity), { message: IFC_MESSAGES.coordinates });
});

test("bad files fail inside the IFC wrapper with a Spanish message", async () => {
  const good = fixture("storeys-wall-furniture-and-empty-slab.ifc");
  const text = new TextDecoder().decode(good);
  const rows = [
    [fixture("only-products-without-triangles.ifc"), IFC_MESSAGES.prefix + IFC_MESSAGES.empty],
    [new TextEncoder().encode("esto no es un IFC"), IFC_MESSAGES.prefix],
    [new Uint8Array(0), IFC_MESSAGES.prefix],
    [good.subarray(0, Math.floor(good.length / 2)), IFC_MESSAGES.prefix],
    [new TextEncoder().encode(text.replace("(1000.,2000.,3000.)", "(1.E10,2000.,3000.)")), IFC_MESSAGES.prefix],
  ];
  for (const [i, [bytes, start]] of rows.entries()) {
    await assert.rejects(readIfc(bytes, engine), (err) => err.message.startsWith(start), "row " + i);
  }
  await assert.rejects(readIfc(new Uint8Array(MAX_IFC_BYTES + 1), engine), { message: IFC_MESSAGES.tooLarge });
});
