// "Datos BIM del elemento": what the dialog writes into an element's BIM record.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject } from "../../../web/src/model/index.js";
import { mergeBimData } from "../../../web/src/tools/catalog/bim-data.js";

test("datos BIM: nivel vacío es «Sin nivel», material vacío usa el del elemento, capas mandan", () => {
  const box = makeObject("box", {}, { bim: { category: "Otro", typeId: "T1", quantityMaterial: "brick" } });
  const rows = [
    [
      { category: "Columna", level: "", quantityMaterial: "", code: " C-1 " },
      { category: "Columna", typeId: "T1", level: "Sin nivel", code: "C-1" },
    ],
    [
      { category: "Viga", level: "Planta alta", quantityMaterial: "concrete", code: "" },
      { category: "Viga", typeId: "T1", level: "Planta alta", code: "", quantityMaterial: "concrete" },
    ],
  ];
  for (const [input, expected] of rows) assert.deepEqual(mergeBimData(box, input), expected);
  const slab = makeObject("slab", {
    layers: [{ name: "Losa", thickness: 0.15, material: "concrete", finish: "concrete", color: "#929b9e" }],
  });
  slab.bim = { quantityMaterial: "brick" };
  assert.equal(
    mergeBimData(slab, { category: "Losa", level: "P1", quantityMaterial: "wood", code: "" }).quantityMaterial,
    "brick",
  );
  assert.throws(() => mergeBimData(box, { category: "Muro", level: "x".repeat(81), code: "" }), {
    message: "Los datos BIM admiten hasta 80 caracteres.",
  });
});
