// IFC files written by other programs open whole: every product with triangles the engine gives
// becomes one group, with the engine's own reading of its name and instance number.
import assert from "node:assert/strict";
import { test } from "node:test";
import fs from "node:fs";
import * as WebIFC from "web-ifc";
import { readIfc } from "../../../web/src/interchange/ifc/ifc-read.js";

const folder = new URL("../../fixtures/ifc/", import.meta.url);
const files = fs.readdirSync(folder).filter((name) => name.toLowerCase().endsWith(".ifc"));

/** Instance number → Name of every product the engine gives at least one triangle, by web-ifc alone. */
async function productsWithGeometry(bytes) {
  const ifc = new WebIFC.IfcAPI();
  await ifc.Init(undefined, true);
  const model = ifc.OpenModel(bytes, { COORDINATE_TO_ORIGIN: false });
  const products = new Map();
  try {
    ifc.StreamAllMeshes(model, (mesh) => {
      let triangles = 0;
      for (let i = 0; i < mesh.geometries.size(); i++) {
        const geometry = ifc.GetGeometry(model, mesh.geometries.get(i).geometryExpressID);
        if (geometry.GetVertexDataSize() > 0) triangles += geometry.GetIndexDataSize() / 3;
        geometry.delete();
      }
      if (triangles > 0) products.set(mesh.expressID, null);
    });
    for (const id of products.keys()) products.set(id, ifc.GetLine(model, id).Name?.value ?? null);
  } finally {
    ifc.CloseModel(model);
    ifc.Dispose();
  }
  return products;
}

function bounds(group) {
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (const mesh of group.params.children) {
    const p = mesh.params.positions;
    for (let i = 0; i < p.length; i++) {
      min[i % 3] = Math.min(min[i % 3], p[i]);
      max[i % 3] = Math.max(max[i % 3], p[i]);
    }
  }
  return [...min, ...max].map((v) => Math.round(v * 1000) / 1000);
}

test("there are files of other programs to read", () => {
  assert.ok(files.length > 0);
});

for (const name of files) {
  test(name + " opens with one group per product the engine gives geometry", async () => {
    const bytes = new Uint8Array(fs.readFileSync(new URL(name, folder)));
    const doc = await readIfc(bytes, { api: WebIFC });
    const expected = await productsWithGeometry(bytes);
    assert.equal(doc.objects.length, expected.size);
    for (const group of doc.objects) {
      const id = Number(group.bim.code.slice("IFC-".length));
      assert.ok(expected.has(id), group.bim.code);
      assert.equal(group.name, expected.get(id) || "Elemento IFC", group.bim.code);
      assert.ok(group.params.children.length > 0);
      for (const mesh of group.params.children) assert.ok(mesh.params.indices.length >= 3);
    }
  });
}

test("the IfcPlusPlus house keeps its storeys, categories and placements", async () => {
  const bytes = new Uint8Array(fs.readFileSync(new URL("casa-escrita-por-ifcplusplus.ifc", folder)));
  const doc = await readIfc(bytes, { api: WebIFC });
  const byCode = new Map(doc.objects.map((o) => [o.bim.code, o]));
  const rows = [
    // instance, name, category, level, bounds (min x, y, z, max x, y, z) after the chain of placements
    ["IFC-72", "Muro de fachada – sur", "Muro", "Planta baja", [0, -0.125, 0, 6, 0.125, 2.7]],
    ["IFC-128", "Muro 'norte'", "Muro", "Planta 1ª", [0, -0.125, 3, 6, 0.125, 5.7]],
    ["IFC-87", "Forjado", "Losa", "Planta baja", [0, 0, -0.2, 6, 6, 0]],
    ["IFC-143", "Forjado", "Losa", "Planta 1ª", [0, 0, 2.8, 6, 6, 3]],
    ["IFC-158", "Pilar P2", "Columna", "Planta 1ª", [5.35, 5.35, 3, 5.65, 5.65, 5.7]],
    ["IFC-113", "Ventana V1", "Ventana", "Planta baja", [1.8, -0.05, 0.9, 3, 0.05, 2.1]],
    ["IFC-169", "Ventana V2", "Ventana", "Planta 1ª", [1.8, -0.05, 3.9, 3, 0.05, 5.1]],
    ["IFC-184", "Mesa", "Otro", "Sin nivel", [1.2, 2.55, 0, 2.8, 3.45, 0.75]],
  ];
  for (const [code, name, category, level, box] of rows) {
    const group = byCode.get(code);
    assert.ok(group, code);
    assert.deepEqual([group.name, group.bim.category, group.bim.level], [name, category, level], code);
    const actual = bounds(group);
    box.forEach((v, i) => assert.ok(Math.abs(actual[i] - v) <= 0.01, `${code}: ${actual} ≠ ${box}`));
  }
  assert.deepEqual(doc.settings.levels23, [
    { name: "Planta baja", z: 0 },
    { name: "Planta 1ª", z: 3 },
  ]);
});
