import assert from "node:assert/strict";
import { test } from "node:test";
import fs from "node:fs";
import * as WebIFC from "web-ifc";
import { readIfc } from "../../../web/src/interchange/ifc/ifc-read.js";
import { stepNames } from "../../../web/src/interchange/ifc/ifc-names.js";

const base = fs.readFileSync(
  new URL("../../fixtures/interchange/storeys-wall-furniture-and-empty-slab.ifc", import.meta.url),
  "latin1",
);

// Products sharing the wall's shape (#23), each written in a way the text pass must either read
// exactly as the engine does or leave to the engine (an escape, a byte beyond ASCII).
const PRODUCTS = [
  `#101=IFCWALL('g',$,'Muro ''A'' norte',$,$,#9,#23,$,$);`,
  `#102=IFCWALL('g',$,'Muro \\X2\\00F1\\X0\\o',$,$,#9,#23,$,$);`,
  `#103=IFCWALL('g;(#104=IFCSLAB(',$,'a;b)(#9=IFCWALL(,',$,$,#9,#23,$,$);`,
  `#104=IFCSLAB('g',$,$,$,$,#9,#23,$,.FLOOR.);`,
  `#105=IFCBEAM('g',/* a comment, 'Falso' */$,'Comentado',$,$,#9,#23,$,$);`,
  `#106 = IFCCOLUMN ( 'g' , $ ,\n  'Con espacios' , $,$,#9,#23,$,$) ;`,
  `#107=IFCDOOR('g',$,'Primera',$,$,#9,#23,$,$,$,$,$,$);#108=IFCWINDOW('g',$,'Segunda',$,$,#9,#23,$,$,$,$,$,$);`,
  `#109=IFCRAILING('g',$,'Barandilla ñ',$,$,#9,#23,$,$);`,
  `#110=IFCROOF('g',$,'${"x".repeat(200)}',$,$,#9,#23,$,$);`,
  `#111=IFCSTAIR('g',$,'',$,$,#9,#23,$,$);`,
];

function fileWithProducts() {
  const lines = PRODUCTS.join("\n");
  return new Uint8Array(Buffer.from(base.replace("#50=", lines + "\n#50="), "utf8"));
}

test("product names and categories match the engine's, read from the text only where it is plain", async () => {
  const bytes = fileWithProducts();
  const doc = await readIfc(bytes, { api: WebIFC });
  const ifc = new WebIFC.IfcAPI();
  await ifc.Init(undefined, true);
  const model = ifc.OpenModel(bytes, { COORDINATE_TO_ORIGIN: false });
  try {
    const ids = doc.objects.map((o) => Number(o.bim.code.slice(4)));
    assert.deepEqual(
      [...ids].sort((a, b) => a - b),
      [24, 34, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111],
    );
    const fromText = stepNames(bytes, ids);
    const categories = {
      IFCWALL: "Muro",
      IFCWALLSTANDARDCASE: "Muro",
      IFCSLAB: "Losa",
      IFCBEAM: "Viga",
      IFCCOLUMN: "Columna",
      IFCDOOR: "Puerta",
      IFCWINDOW: "Ventana",
      IFCRAILING: "Barandilla",
      IFCROOF: "Cubierta",
      IFCSTAIR: "Escalera",
    };
    for (const [i, id] of ids.entries()) {
      const line = ifc.GetLine(model, id);
      const engineName = typeof line.Name?.value === "string" ? line.Name.value.slice(0, 150) : "";
      const entity = ifc.GetNameFromTypeCode(ifc.GetLineType(model, id)).toUpperCase();
      assert.equal(doc.objects[i].name, engineName || "Elemento IFC", `#${id}`);
      assert.equal(doc.objects[i].bim.category, categories[entity] ?? "Otro", `#${id}`);
    }
    assert.deepEqual(
      [...fromText.keys()].sort((x, y) => x - y),
      [24, 34, 101, 103, 104, 105, 106, 107, 108, 110, 111],
    );
    assert.equal(fromText.get(101).name, "Muro 'A' norte");
    assert.equal(fromText.get(103).name, "a;b)(#9=IFCWALL(,");
  } finally {
    ifc.CloseModel(model);
    ifc.Dispose();
  }
});

test("an instance written twice, or a Name that is not a string, is left to the engine", () => {
  const text = [
    "DATA;",
    "#1=IFCWALL('g',$,'Uno',$,$,$,$,$,$);",
    "#1=IFCWALL('g',$,'Otro',$,$,$,$,$,$);",
    "#2=IFCWALL('g',$,IFCLABEL('Tipado'),$,$,$,$,$,$);",
    "#3=IFCWALL('g',$,('Lista'),$,$,$,$,$,$);",
    "#4=IFCWALL('g',$);",
    "#5=IFCWALL('g',$,'Cinco',$,$,$,$,$,$);",
    "ENDSEC;",
  ].join("\n");
  const found = stepNames(new TextEncoder().encode(text), [1, 2, 3, 4, 5, 6]);
  assert.deepEqual([...found], [[5, { name: "Cinco", keyword: "IFCWALL" }]]);
});
