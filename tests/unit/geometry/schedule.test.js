// The door and window schedule and its CSV, read back by Python's csv module.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { openingSchedule, openingScheduleCsv, openingScheduleFileName } from "../../../web/src/geometry/index.js";

function project() {
  const doc = newDocument();
  doc.layers.push({ id: "oculta", name: "Oculta", visible: false, locked: false });
  const door = { id: "p1", kind: "door", offset: 0.5, width: 0.9, height: 2.1, sill: 0 };
  const window1 = { id: "v1", kind: "window", offset: 2, width: 1.2, height: 1.2, sill: 0.9 };
  doc.objects.push(
    makeObject(
      "wall",
      { length: 4, openings: [door, window1] },
      { name: 'Muro "norte"', scale: [2, 1, -0.5], bim: { level: "Planta baja", code: "=1+2" } },
    ),
    makeObject("wall", { openings: [{ ...door, id: "p2" }] }, { name: "Oculto", visible: false }),
    makeObject("wall", { openings: [{ ...door, id: "p3" }] }, { name: "En capa oculta", layer: "oculta" }),
    makeObject("group", { children: [makeObject("wall", { openings: [{ ...door, id: "p4" }] })] }),
    makeObject("wall", { openings: [{ ...window1, id: "v5" }] }, { name: "@sur; patio" }),
  );
  return doc;
}

test("el cuadro lista las aberturas de muros visibles de primer nivel con medidas escaladas", () => {
  const rows = openingSchedule(project());
  assert.deepEqual(
    rows.map((r) => [r.kind, r.wall, r.level, r.code, r.id]),
    [
      ["Puerta", 'Muro "norte"', "Planta baja", "=1+2", "p1"],
      ["Ventana", 'Muro "norte"', "Planta baja", "=1+2", "v1"],
      ["Ventana", "@sur; patio", "Sin nivel", "", "v5"],
    ],
  );
  assert.ok(Math.abs(rows[0].width - 1.8) < 1e-12 && Math.abs(rows[0].height - 1.05) < 1e-12);
  assert.ok(Math.abs(rows[1].sill - 0.45) < 1e-12);
});

test("el CSV leído por el módulo csv de Python da las filas esperadas y neutraliza fórmulas", () => {
  const text = openingScheduleCsv(openingSchedule(project()));
  assert.ok(text.startsWith("\uFEFF"));
  assert.ok(text.endsWith("\r\n"));
  assert.ok(!/[^\r]\n/.test(text), "todas las líneas terminan en CR LF");
  const script =
    "import csv,json,sys\nprint(json.dumps(list(csv.reader(sys.stdin.buffer.read().decode('utf-8-sig').splitlines(), delimiter=';'))))";
  const rows = JSON.parse(execFileSync("python3", ["-c", script], { input: Buffer.from(text, "utf8") }).toString());
  assert.deepEqual(rows, [
    ["Tipo", "Nivel", "Muro", "Código muro", "ID abertura", "Ancho m", "Alto m", "Antepecho m"],
    ["Puerta", "Planta baja", 'Muro "norte"', "'=1+2", "p1", "1.800", "1.050", "0.000"],
    ["Ventana", "Planta baja", 'Muro "norte"', "'=1+2", "v1", "2.400", "0.600", "0.450"],
    ["Ventana", "Sin nivel", "'@sur; patio", "", "v5", "1.200", "1.200", "0.900"],
  ]);
});

test("sin aberturas no se exporta; el nombre del archivo es seguro", () => {
  assert.throws(() => openingScheduleCsv(openingSchedule(newDocument())), {
    message: "No hay aberturas para exportar.",
  });
  assert.equal(openingScheduleFileName('Casa <A>: "1/2"\\|?*\u0007'), "Casa _A__ _1_2______.aberturas.csv");
  assert.equal(openingScheduleFileName("x".repeat(150)), "x".repeat(100) + ".aberturas.csv");
});
