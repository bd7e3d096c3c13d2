// The BIM review and the takeoff's CSV, read back by a small CSV parser.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { assemblyPreset } from "../../../web/src/geometry/index.js";
import { bimReview, takeoff, takeoffCsv, takeoffFileName } from "../../../web/src/geometry/quantities/index.js";
import { parseCsv } from "./parse-csv.js";

function doc(...objects) {
  const d = newDocument();
  d.objects.push(...objects);
  return d;
}

const classified = (name, bim) => makeObject("box", {}, { name, bim: { category: "Columna", ...bim } });

test("el código «M-01» dos veces en «Planta baja» es una incidencia; en dos niveles, ninguna", () => {
  const same = bimReview(
    doc(
      classified("P1", { level: "Planta baja", code: "M-01" }),
      classified("P2", { level: "planta BAJA", code: "m-01" }),
    ),
  );
  const repeated = same.incidencias.filter((i) => i.tipo === "codigo_repetido");
  assert.equal(repeated.length, 1);
  assert.equal(repeated[0].nombre, "P2");
  assert.equal(
    repeated[0].mensaje,
    "El código «m-01» también aparece en «P1» en este nivel; comprueba si es intencional.",
  );
  const apart = bimReview(
    doc(
      classified("P1", { level: "Planta baja", code: "M-01" }),
      classified("P2", { level: "Planta alta", code: "M-01" }),
    ),
  );
  assert.equal(apart.resumen.codigo_repetido, undefined);
  assert.equal(apart.total_incidencias, 0);
});

test("incidencias por clasificación, nivel y código; grupos sin categoría pasan su nivel; se omiten los no revisables", () => {
  const unclassified = makeObject("box", {}, { name: "Caja" });
  const unknown = makeObject("box", {}, { name: "Rara", bim: { category: "Pérgola", level: "Sótano", code: "X" } });
  const child = makeObject("box", {}, { name: "Hija", bim: { category: "Viga", code: "V1" } });
  const group = makeObject("group", { children: [child] }, { name: "Grupo", bim: { level: "Planta alta" } });
  const sofa = makeObject("furniture", { kind: "sofa" });
  const hidden = makeObject("box", {}, { visible: false });
  const result = bimReview(doc(unclassified, unknown, group, sofa, hidden));
  assert.equal(result.revisados, 3);
  assert.deepEqual(
    result.incidencias.map((i) => [i.nombre, i.tipo]),
    [
      ["Caja", "sin_categoria"],
      ["Caja", "sin_nivel"],
      ["Caja", "sin_codigo"],
      ["Rara", "categoria_desconocida"],
      ["Rara", "nivel_no_registrado"],
    ],
  );
  assert.equal(result.incidencias[4].mensaje, "El nivel «Sótano» no está en la lista de niveles del proyecto.");
  assert.deepEqual(result.resumen, {
    sin_categoria: 1,
    sin_nivel: 1,
    sin_codigo: 1,
    categoria_desconocida: 1,
    nivel_no_registrado: 1,
  });
  // The project's own levels replace the default ones.
  const d = doc(unknown);
  d.settings.levels23 = [{ name: "Sótano", z: -3 }];
  assert.equal(bimReview(d).resumen.nivel_no_registrado, undefined);
});

test("más de 500 incidencias: se devuelven 500 y se marca truncado", () => {
  const many = Array.from({ length: 260 }, (_, i) => makeObject("box", {}, { name: "C" + i }));
  const result = bimReview(doc(...many));
  assert.equal(result.total_incidencias, 780);
  assert.equal(result.incidencias.length, 500);
  assert.equal(result.truncado, true);
});

test("el CSV tiene sus tres tablas, cuatro decimales, merma y textos neutralizados", () => {
  const wall = makeObject(
    "wall",
    { length: 5, h: 2.8, thickness: 0.18, layers: assemblyPreset("wall"), openings: [] },
    { name: '=Muro "sur"', bim: { code: "M-01", level: "Planta baja" } },
  );
  const result = takeoff(doc(wall), { waste: 5 });
  const text = takeoffCsv(result);
  assert.ok(text.startsWith("\uFEFF"));
  assert.ok(text.endsWith("\r\n"));
  const rows = parseCsv(text);
  assert.deepEqual(rows[0], ["KORVADELO · Cantidades geométricas · SI"]);
  assert.deepEqual(rows[2], ["Merma %", "5"]);
  assert.deepEqual(rows[3], []);
  assert.deepEqual(rows[4], ["ELEMENTOS"]);
  assert.deepEqual(rows[6], [
    "M-01",
    '\'=Muro "sur"',
    "Muro",
    "Planta baja",
    "1",
    "5.0000",
    "14.0000",
    "2.5200",
    "0",
    "0.0000",
  ]);
  const materials = rows.indexOf(rows.find((r) => r[0] === "MATERIALES POR NIVEL"));
  assert.deepEqual(rows[materials + 2], ["Planta baja", "Enlucido", "1", "28.0000", "0.4200", "29.4000", "0.4410"]);
  const layers = rows.findIndex((r) => r[0] === "CAPAS POR ELEMENTO");
  assert.equal(rows.length - layers - 2, 3, "tres capas");
  assert.throws(() => takeoffCsv(takeoff(doc())), { message: "No hay elementos BIM para exportar." });
  assert.equal(takeoffFileName("Casa: norte"), "Casa_ norte.cantidades.csv");
});
