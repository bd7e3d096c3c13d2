// Layered assemblies: presets, the dialog's rows, applying them, per-layer quantities.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject } from "../../../web/src/model/index.js";
import {
  assemblyPreset,
  assemblyPresetLabel,
  layersThickness,
  layersFromRows,
  applyAssembly,
  layerQuantities,
  layerQuantityText,
  presetKind,
  LAYER_FINISHES,
} from "../../../web/src/geometry/index.js";

test("los tres preajustes suman 18, 27 y 8 cm y copian material y color del acabado", () => {
  for (const [kind, total, count] of [
    ["wall", 0.18, 3],
    ["floor", 0.27, 4],
    ["screed", 0.08, 1],
  ]) {
    const layers = assemblyPreset(kind);
    assert.equal(layers.length, count);
    assert.ok(Math.abs(layersThickness(layers) - total) < 1e-9);
    for (const layer of layers) {
      assert.equal(layer.material, LAYER_FINISHES[layer.finish].material);
      assert.equal(layer.color, LAYER_FINISHES[layer.finish].color);
    }
  }
  assert.equal(assemblyPreset("wall")[1].color, "#bd8169");
  assert.equal(assemblyPresetLabel("floor"), "Acabado + mortero + contrapiso + losa · 27 cm");
  // Each call gives fresh layers: changing one never touches the preset.
  assemblyPreset("wall")[0].thickness = 5;
  assert.equal(assemblyPreset("wall")[0].thickness, 0.015);
});

test("tipo de preajuste: muro, contrapiso por su categoría, piso por defecto", () => {
  assert.equal(presetKind(makeObject("wall")), "wall");
  assert.equal(presetKind(makeObject("slab", {}, { bim: { category: "Contrapiso" } })), "screed");
  assert.equal(presetKind(makeObject("slab")), "floor");
});

const ROW_CASES = [
  ["ninguna fila activa", [{ on: false, name: "X", thickness: 0.1, finish: "brick" }], "Activa al menos una capa."],
  [
    "fila sin nombre",
    [{ on: true, name: "  ", thickness: 0.1, finish: "brick" }],
    "Cada capa necesita nombre y un espesor entre 1 mm y 10 m.",
  ],
  [
    "espesor bajo 1 mm",
    [{ on: true, name: "A", thickness: 0.0009, finish: "brick" }],
    "Cada capa necesita nombre y un espesor entre 1 mm y 10 m.",
  ],
  [
    "espesor sobre 10 m",
    [{ on: true, name: "A", thickness: 10.5, finish: "brick" }],
    "Cada capa necesita nombre y un espesor entre 1 mm y 10 m.",
  ],
  [
    "espesor ilegible",
    [{ on: true, name: "A", thickness: NaN, finish: "brick" }],
    "Cada capa necesita nombre y un espesor entre 1 mm y 10 m.",
  ],
];
for (const [name, rows, message] of ROW_CASES) {
  test(`filas de capas: ${name}`, () => assert.throws(() => layersFromRows(rows), { message }));
}

test("aplicar una composición a un muro: espesor = suma, sin acabados por cara, categoría y nivel", () => {
  const wall = makeObject("wall", {}, { faceMaterials: { "body:+y": { material: "wood" } }, bim: { code: "M1" } });
  const layers = layersFromRows([
    { on: true, name: "Ladrillo", thickness: 0.12, finish: "brick" },
    { on: false, name: "Ignorada", thickness: 1, finish: "wood" },
    { on: true, name: "Aislante", thickness: 0.05, finish: "insulation" },
  ]);
  applyAssembly(wall, layers, "");
  assert.ok(Math.abs(wall.params.thickness - 0.17) < 1e-12);
  assert.deepEqual(
    wall.params.layers.map((l) => [l.name, l.material, l.color]),
    [
      ["Ladrillo", "brick", "#bd8169"],
      ["Aislante", "white", "#d8bc6f"],
    ],
  );
  assert.equal(wall.faceMaterials, undefined);
  assert.deepEqual(wall.bim, { code: "M1", category: "Muro", level: "Sin nivel" });

  const slab = makeObject("slab", {}, { bim: { category: "Losa" } });
  applyAssembly(slab, assemblyPreset("floor"), "Planta alta");
  assert.ok(Math.abs(slab.params.h - 0.27) < 1e-12);
  assert.deepEqual(slab.bim, { category: "Losa", level: "Planta alta" });
  assert.equal(applyAssembly(makeObject("slab"), assemblyPreset("screed"), "P1").bim.category, "Piso");
  assert.throws(() => applyAssembly(makeObject("box"), assemblyPreset("wall"), ""), {
    message: "Selecciona un muro, piso, contrapiso o losa.",
  });
});

test("cantidades por capa: área menos huecos, con la escala; escalar X por 2 duplica el área", () => {
  const wall = makeObject("wall", {
    length: 4,
    h: 2.5,
    thickness: 0.18,
    layers: assemblyPreset("wall"),
    openings: [{ id: "v", kind: "window", offset: 1, width: 1, height: 1.2, sill: 1 }],
  });
  const area = 4 * 2.5 - 1.2;
  const q = layerQuantities(wall);
  assert.deepEqual(
    q.map((l) => l.name),
    ["Enlucido exterior", "Núcleo de mampostería", "Enlucido interior"],
  );
  assert.ok(Math.abs(q[1].area - area) < 1e-12 && Math.abs(q[1].volume - area * 0.15) < 1e-12);
  wall.scale = [-2, 0.5, 1];
  const scaled = layerQuantities(wall);
  assert.ok(Math.abs(scaled[1].area - 2 * area) < 1e-12);
  assert.ok(Math.abs(scaled[1].thickness - 0.075) < 1e-12);
  assert.equal(wall.params.openings[0].width, 1);
  assert.equal(layerQuantityText(q[1]), "Núcleo de mampostería · 15.0 cm · 1.320 m³");

  const slab = makeObject("slab", { w: 2, d: 3, h: 0.27, layers: assemblyPreset("floor") }, { scale: [1, 1, 2] });
  const s = layerQuantities(slab);
  assert.ok(
    Math.abs(s[3].area - 6) < 1e-12 && Math.abs(s[3].thickness - 0.3) < 1e-12 && Math.abs(s[3].volume - 1.8) < 1e-12,
  );
  assert.deepEqual(layerQuantities(makeObject("wall")), []);
});
