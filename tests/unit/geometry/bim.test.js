// BIM categories, workspace types and the ready-made elements.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  BIM_CATEGORIES,
  impliedCategory,
  dialogCategory,
  wallTypeParams,
  slabType,
  columnType,
  beamType,
  slabByCorners,
  columnAt,
  beamByPoints,
  beamAt,
  layeredFloorAt,
  structuralElement,
  STRUCTURAL_KINDS,
} from "../../../web/src/geometry/index.js";

/** Every element made here must enter a document unchanged in meaning. */
function assertValid(object) {
  const doc = newDocument();
  doc.objects.push(object);
  validate(doc);
}

test("categorías: lista completa y categoría implícita por tipo", () => {
  assert.equal(BIM_CATEGORIES.length, 15);
  assert.equal(BIM_CATEGORIES[14], "Otro");
  assert.equal(impliedCategory(makeObject("wall")), "Muro");
  assert.equal(impliedCategory(makeObject("slab")), "Losa");
  assert.equal(impliedCategory(makeObject("cylinder")), "Columna");
  assert.equal(impliedCategory(makeObject("roof")), "Cubierta");
  assert.equal(impliedCategory(makeObject("box")), "");
  assert.equal(dialogCategory(makeObject("box")), "Otro");
  assert.equal(dialogCategory(makeObject("box", {}, { bim: { category: "Viga" } })), "Viga");
});

const TYPE_CASES = [
  [() => wallTypeParams({ h: 0.009, thickness: 0.18, code: "" }), "La altura del muro debe estar entre 0.01 y 1000 m."],
  [() => wallTypeParams({ h: 3, thickness: 11, code: "" }), "El espesor del muro debe estar entre 0.001 y 10 m."],
  [() => wallTypeParams({ h: 3, thickness: 0.2, code: "x".repeat(81) }), "El código admite hasta 80 caracteres."],
  [() => slabType({ thickness: 0, code: "" }), "El espesor de losa debe estar entre 0.001 y 10 m."],
  [
    () => columnType({ w: 0.3, d: 1001, h: 3, code: "" }),
    "Las dimensiones de columna deben estar entre 0.01 y 1000 m.",
  ],
  [
    () => beamType({ w: 0.25, h: NaN, offset: 0, code: "" }),
    "El ancho y el alto de la viga deben estar entre 0.01 y 1000 m.",
  ],
  [
    () => beamType({ w: 0.25, h: 0.4, offset: -10001, code: "" }),
    "La elevación relativa de la viga debe estar entre -10000 y 10000 m.",
  ],
  [
    () => slabByCorners([0, 0, 0], [0, 4, 0], { thickness: 0.15, code: "" }, "P"),
    "Ancho: usa un valor entre 0 y 100 000 m.",
  ],
  [
    () => beamByPoints([1, 1, 0], [1, 1, 5], { w: 0.25, h: 0.4, offset: 2.6, code: "" }, "P"),
    "Longitud: usa un valor entre 0 y 100 000 m.",
  ],
];
TYPE_CASES.forEach(([make, message], i) => {
  test(`tipos del espacio BIM rechazan valores fuera de rango (${i + 1})`, () => assert.throws(make, { message }));
});

test("losa por dos esquinas, columna, viga y pisos compuestos", () => {
  const slab = slabByCorners([4, 3, 1.5], [1, 5, 9], { thickness: 0.2, code: "L-1" }, "Planta alta");
  assert.deepEqual([slab.params.w, slab.params.d, slab.params.h], [3, 2, 0.2]);
  assert.deepEqual(slab.pos, [1, 3, 1.5]);
  assert.equal(slab.name, "Losa BIM");
  assert.deepEqual(slab.params.layers, [
    { name: "Losa de hormigón", thickness: 0.2, finish: "concrete", material: "concrete", color: "#929b9e" },
  ]);
  assert.deepEqual(slab.bim, { category: "Losa", level: "Planta alta", code: "L-1" });

  const column = columnAt([1, 2, 0], { w: 0.4, d: 0.5, h: 3.2, code: "C" }, "");
  assert.deepEqual([column.params.w, column.params.d, column.params.h, column.material], [0.4, 0.5, 3.2, "concrete"]);
  assert.deepEqual(column.bim, { category: "Columna", level: "Planta baja", code: "C" });
  assert.deepEqual(columnAt([0, 0, 0], null, "P").params, { w: 0.3, d: 0.3, h: 3 });

  const beam = beamByPoints([0, 0, 1], [0, 4, 1], { w: 0.25, h: 0.4, offset: 2.6, code: "V" }, "P");
  assert.deepEqual([beam.params.w, beam.params.d, beam.params.h], [4, 0.25, 0.4]);
  assert.ok(Math.abs(beam.pos[2] - 3.6) < 1e-12 && Math.abs(beam.rot[2] - Math.PI / 2) < 1e-12);
  assert.equal(beam.name, "Viga BIM");
  const free = beamAt([1, 1, 0], "P");
  assert.deepEqual(
    [free.params.w, free.params.d, free.params.h, free.pos[2], free.name],
    [4, 0.25, 0.4, 2.6, "Viga rectangular"],
  );

  const floor = layeredFloorAt("floor", [0, 0, 0], "P");
  const screed = layeredFloorAt("screed", [0, 0, 0], "P");
  assert.ok(Math.abs(floor.params.h - 0.27) < 1e-12);
  assert.deepEqual(
    [floor.name, floor.bim.category, screed.name, screed.bim.category],
    ["Piso compuesto", "Piso", "Contrapiso", "Contrapiso"],
  );
  assert.equal(screed.params.h, 0.08);
  for (const object of [slab, column, beam, free, floor, screed]) assertValid(object);
});

test("elementos estructurales: cada tipo con su objeto y categoría; valores fuera de rango rechazados", () => {
  for (const [kind, spec] of Object.entries(STRUCTURAL_KINDS)) {
    const element = structuralElement(kind, spec.w, spec.d, spec.h, undefined, "steel");
    assert.equal(element.type, spec.type);
    assert.equal(element.name, kind);
    assert.deepEqual(element.bim, { category: spec.category, level: "Planta baja", code: "" });
    if (spec.type === "cylinder") assert.deepEqual(element.params, { r: spec.w / 2, h: spec.h, segments: 24 });
    assertValid(element);
  }
  const message = "Revisa tipo, material y dimensiones (0.01–1000 m).";
  assert.throws(() => structuralElement("Viga", 0.001, 1, 1, "P", "concrete"), { message });
  assert.throws(() => structuralElement("Viga", 1, 1, 1, "P", "glass"), { message });
  assert.throws(() => structuralElement("Cercha", 1, 1, 1, "P", "wood"), { message });
  assert.equal(structuralElement("Zapata", 1, 1, 1, "N".repeat(90), "wood").bim.level.length, 80);
});
