// Price base and budget: the price file reader, the budget from a takeoff, its CSV read back by
// Python's csv module, and the stored base checked when a document is loaded.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import {
  ProjectModel,
  budgetCsv,
  computeBudget,
  newDocument,
  parsePriceCsv,
  validate,
  PRICE_TEMPLATE,
  budgetReviewStatus,
} from "../../web/src/model/index.js";

const HEADER = "code;unit;price;currency;date;location;kind;waste;source";
const row = (fields) => ({
  code: "Muro",
  unit: "m2",
  price: 10,
  currency: "USD",
  date: "2026-11-12",
  location: "Quito",
  kind: "material",
  waste: 0,
  source: "CSV del usuario",
  ...fields,
});

test("parsePriceCsv reads the files users write", () => {
  const cases = [
    {
      name: "comas con decimales entre comillas",
      text: 'code,unit,price,currency,date,location,kind\nMuro,m2,"12,5",USD,2026-11-12,Quito,material\n',
      expect: [row({ price: 12.5 })],
    },
    {
      name: "encabezados en mayúsculas, BOM, CR LF y líneas en blanco",
      text: "\uFEFFCode;Unit;PRICE;Currency;Date;Location;Kind\r\n\r\nMuro;m2;7;USD;2026-11-12;Quito;labor\r\n",
      expect: [row({ price: 7, kind: "labor" })],
    },
    {
      name: "precio vacío queda sin precio; merma con coma; columnas extra como texto",
      text: HEADER + ";nota\nMuro;m2;;EUR;2026-01-02;Lima;equipment;2,5;Proveedor A;pintado\n",
      expect: [
        row({
          price: null,
          currency: "EUR",
          date: "2026-01-02",
          location: "Lima",
          kind: "equipment",
          waste: 2.5,
          source: "Proveedor A",
          nota: "pintado",
        }),
      ],
    },
    {
      name: "mismo código con material y mano de obra",
      text: HEADER + "\nMuro;m2;10;USD;2026-11-12;Quito;material;;\nMuro;m2;4;USD;2026-11-12;Quito;labor;;\n",
      expect: [row({}), row({ price: 4, kind: "labor" })],
    },
    {
      name: "comillas dobles dentro de un campo",
      text: HEADER + '\n"Muro ""A""";m2;1;USD;2026-11-12;Quito;material;0;"a;b"\n',
      expect: [row({ code: 'Muro "A"', price: 1, source: "a;b" })],
    },
  ];
  for (const c of cases) assert.deepEqual(parsePriceCsv(c.text), c.expect, c.name);
});

test("parsePriceCsv refuses bad files with the line at fault", () => {
  const data = "Muro;m2;10;USD;2026-11-12;Quito;material;0;x";
  const cases = [
    [
      "sin kind",
      "code;unit;price;currency;date;location\nMuro;m2;1;USD;2026-11-12;Quito\n",
      /^Error: Encabezados: code;unit;price;currency;date;location;kind \(waste y source opcionales\)\.$/,
    ],
    ["encabezado repetido", HEADER + ";Code\n" + data + ";M\n", /^Error: Encabezados:/],
    [
      "código y tipo repetidos",
      `${HEADER}\n${data}\n\nOtro;u;1;USD;2026-11-12;Quito;labor;0;x\n${data}\n`,
      /^Error: Datos de precio inválidos o código duplicado en fila 5$/,
    ],
    ["columnas de menos", `${HEADER}\n${data}\nMuro;m2\n`, /^Error: Número de columnas incorrecto en fila 3$/],
    ["unidad desconocida", `${HEADER}\nMuro;m²;10;USD;2026-11-12;Quito;material;0;x\n`, /fila 2$/],
    ["precio negativo", `${HEADER}\nMuro;m2;-1;USD;2026-11-12;Quito;material;0;x\n`, /fila 2$/],
    ["precio con miles", `${HEADER}\nMuro;m2;1.234,5;USD;2026-11-12;Quito;material;0;x\n`, /fila 2$/],
    ["moneda en minúsculas", `${HEADER}\nMuro;m2;1;usd;2026-11-12;Quito;material;0;x\n`, /fila 2$/],
    ["fecha mal escrita", `${HEADER}\nMuro;m2;1;USD;12/11/2026;Quito;material;0;x\n`, /fila 2$/],
    ["lugar vacío", `${HEADER}\nMuro;m2;1;USD;2026-11-12; ;material;0;x\n`, /fila 2$/],
    ["merma sobre 100", `${HEADER}\nMuro;m2;1;USD;2026-11-12;Quito;material;101;x\n`, /fila 2$/],
    ["kind desconocido", `${HEADER}\nMuro;m2;1;USD;2026-11-12;Quito;tools;0;x\n`, /fila 2$/],
    [
      "comillas sin cerrar",
      `${HEADER}\n"Muro;m2;1;USD;2026-11-12;Quito;material;0;x\n`,
      /^Error: CSV con comillas sin cerrar\.$/,
    ],
    ["no es texto", 42, /^Error: CSV demasiado grande\.$/],
    ["demasiado largo", "x".repeat(2000001), /^Error: CSV demasiado grande\.$/],
  ];
  for (const [name, text, message] of cases) assert.throws(() => parsePriceCsv(text), message, name);
});

test("the template file reads back as one row without price", () => {
  const [only, ...rest] = parsePriceCsv(PRICE_TEMPLATE);
  assert.equal(rest.length, 0);
  assert.deepEqual(only, row({ price: null, location: "Ecuador", source: "Precio aportado por el usuario" }));
});

const docWith = (prices, budgetSettings) => {
  const doc = newDocument();
  doc.collaboration70 = {
    projectId: "p1",
    revision: 3,
    events: [],
    annotations: [],
    gallery: [],
    decisions: [],
    prices,
    deliverables: [],
  };
  if (budgetSettings) doc.collaboration70.budgetSettings = budgetSettings;
  return doc;
};
const element = (fields) => ({
  id: "w1",
  name: "Muro 1",
  code: "",
  category: "Muro",
  length: 4,
  area: 10,
  volume: 2,
  count: 1,
  ...fields,
});

test("computeBudget: indirect 10 and tax 12 on a direct cost of 100 give 123.2", () => {
  const doc = docWith([row({ price: 10 })], { indirect: 10, tax: 12 });
  const budget = computeBudget(doc, { elements: [element({})], meshOnly: [], skipped: [] });
  assert.equal(budget.direct, 100);
  assert.equal(budget.indirectAmount, 10);
  assert.ok(Math.abs(budget.taxAmount - 13.2) < 1e-9, String(budget.taxAmount));
  assert.ok(Math.abs(budget.knownTotal - 123.2) < 1e-9, String(budget.knownTotal));
  assert.equal(budget.currency, "USD");
  assert.equal(budget.revision, 3);
  assert.equal(budgetReviewStatus(budget), "correcto");
});

test("computeBudget lines: waste, kinds, pending prices, free meshes and unmatched elements", () => {
  const doc = docWith([
    row({ code: "M-01", unit: "m2", price: 10, waste: 10 }),
    row({ code: "M-01", unit: "m", price: 2, kind: "labor" }),
    row({ code: "Losa", unit: "m3", price: null }),
    row({ code: "Malla", unit: "m2", price: 5 }),
    row({ code: "Malla", unit: "u", price: 7, kind: "equipment" }),
  ]);
  const quantities = {
    elements: [
      element({ id: "a", name: "Muro A", code: "M-01" }),
      element({ id: "b", name: "Losa B", category: "Losa" }),
      element({ id: "c", name: "Forma C", code: "Malla", category: "Otro sólido" }),
      element({ id: "d", name: "Cubierta D", category: "Cubierta" }),
    ],
    meshOnly: ["Forma C"],
    skipped: ["Grupo suelto"],
  };
  const budget = computeBudget(doc, quantities, { indirect: 0, tax: 0 });
  const summary = budget.lines.map((l) => [l.elementId, l.kind, l.status, l.quantity, l.subtotal, l.formula]);
  assert.deepEqual(summary, [
    ["a", "material", "calculado", 11, 110, "area geométrica × (1 + 10/100) × precio"],
    ["a", "labor", "calculado", 4, 8, "length geométrica × (1 + 0/100) × precio"],
    ["b", "material", "sin precio", 2, null, "volume geométrica × (1 + 0/100) × precio"],
    ["c", "material", "medición pendiente", null, null, "Malla: solo volumen cerrado y conteo comprobables"],
    ["c", "equipment", "calculado", 1, 7, "count geométrica × (1 + 0/100) × precio"],
    ["d", null, "sin precio", null, null, "Partida sin asignar"],
  ]);
  assert.equal(budget.lines[5].code, "Cubierta");
  assert.equal(budget.pending, 3);
  assert.ok(Math.abs(budget.direct - 125) < 1e-9);
  assert.deepEqual(Object.keys(budget.byKind), ["material", "labor", "equipment"]);
  assert.ok(Math.abs(budget.byKind.material - 110) < 1e-9);
  assert.equal(budget.byKind.labor, 8);
  assert.equal(budget.byKind.equipment, 7);
  assert.deepEqual(budget.excluded, ["Grupo suelto"]);
  assert.equal(budgetReviewStatus(budget), "pendiente");
  assert.equal(budgetReviewStatus(computeBudget(docWith([]), { elements: [], skipped: [] })), "no comprobado");
});

test("computeBudget refuses mixed currencies and percentages outside 0–100", () => {
  const quantities = { elements: [element({})] };
  const mixed = docWith([row({ currency: "USD" }), row({ kind: "labor", currency: "EUR" })]);
  assert.throws(() => computeBudget(mixed, quantities), /^Error: El presupuesto necesita una sola moneda\.$/);
  for (const settings of [
    { indirect: -1, tax: 0 },
    { indirect: 0, tax: 101 },
    { indirect: Number.NaN, tax: 0 },
    { indirect: "5", tax: 0 },
  ]) {
    assert.throws(() => computeBudget(docWith([row({})]), quantities, settings), /^Error: Porcentajes inválidos\.$/);
  }
});

/** Parses CSV text with Python's csv module (as a spreadsheet user's script would). */
function pythonCsv(text) {
  const script =
    "import csv,sys,json\n" +
    "data=sys.stdin.buffer.read().decode('utf-8-sig')\n" +
    "print(json.dumps(list(csv.reader(data.splitlines(True), delimiter=';'))))\n";
  return JSON.parse(execFileSync("python3", ["-c", script], { input: text }).toString());
}

test("budgetCsv reads back in Python's csv module with formulas neutralised", () => {
  const doc = docWith([row({ code: "M-01", price: 10 })]);
  const quantities = {
    elements: [
      element({ id: "a", name: '=HYPERLINK("x")', code: "M-01" }),
      element({ id: "b", name: '-Muro; con "comillas"', category: "Losa" }),
    ],
  };
  const text = budgetCsv(computeBudget(doc, quantities));
  assert.ok(text.startsWith("\uFEFF"));
  const rows = pythonCsv(text);
  assert.deepEqual(rows[0], [
    "ID",
    "Elemento",
    "Partida",
    "Cantidad geométrica",
    "Cantidad compra",
    "Unidad",
    "Merma %",
    "Precio",
    "Subtotal",
    "Moneda",
    "Fecha",
    "Ubicación",
    "Fuente",
    "Regla",
  ]);
  assert.deepEqual(rows[1], [
    "a",
    '\'=HYPERLINK("x")',
    "M-01",
    "10",
    "10",
    "m2",
    "0",
    "10",
    "100",
    "USD",
    "2026-11-12",
    "Quito",
    "CSV del usuario",
    "area geométrica × (1 + 0/100) × precio",
  ]);
  assert.deepEqual(rows[2], [
    "b",
    '\'-Muro; con "comillas"',
    "Losa",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Partida sin asignar",
  ]);
  assert.equal(rows.length, 3);
});

test("a stored price base is checked when the document is loaded", () => {
  assert.equal(validate(docWith([row({})])).collaboration70.prices.length, 1);
  const bad = [
    [row({ price: -3 })],
    [row({ date: 20261112 })],
    [row({}), row({})],
    [{ ...row({}), location: undefined }],
    ["Muro"],
  ];
  for (const prices of bad) assert.throws(() => validate(docWith(prices)), /^Error: Base de precios inválida\.$/);
  // A model refusing the document keeps the one it had.
  const model = new ProjectModel(docWith([row({})]));
  assert.throws(() => model.load(docWith([row({ unit: "kg" })])));
  assert.equal(model.doc.collaboration70.prices[0].unit, "m2");
});
