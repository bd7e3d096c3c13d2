// The shared CSV writer: quoting, formula guard, byte-order mark and CR LF, read back by Python.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { csvField, toCsv, safeDownloadName } from "../../../web/common/csv.js";

const FIELD_CASES = [
  ["texto simple", "Muro", '"Muro"'],
  ["comillas dobladas", 'di "hola"', '"di ""hola"""'],
  ["igual al inicio", "=SUMA(A1)", '"\'=SUMA(A1)"'],
  ["más al inicio", "+34", '"\'+34"'],
  ["menos al inicio", "-2", '"\'-2"'],
  ["arroba al inicio", "@x", '"\'@x"'],
  ["espacios y luego igual", "  =1", '"\'  =1"'],
  ["tabulador y luego igual", "\t=1", '"\'\t=1"'],
  ["igual en medio", "a=b", '"a=b"'],
  ["número negativo tal cual", -2.5, '"-2.5"'],
  ["vacío", null, '""'],
  ["no finito", NaN, '""'],
  ["punto y coma y salto de línea", "a;b\nc", '"a;b\nc"'],
];
for (const [name, value, expected] of FIELD_CASES) {
  test(`campo CSV: ${name}`, () => assert.equal(csvField(value), expected));
}

test("archivo CSV: marca de orden de bytes, separador ; y CR LF en cada línea; Python lo lee igual", () => {
  const rows = [
    ["a", "b;c"],
    ['"q"', '=HYPERLINK("http://x")'],
    ["línea\r\nnueva", 3],
  ];
  const text = toCsv(rows);
  assert.equal(text, '\uFEFF"a";"b;c"\r\n"""q""";"\'=HYPERLINK(""http://x"")"\r\n"línea\r\nnueva";"3"\r\n');
  const script =
    "import csv,json,sys,io\nprint(json.dumps(list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode('utf-8-sig'), newline=''), delimiter=';'))))";
  const back = JSON.parse(execFileSync("python3", ["-c", script], { input: Buffer.from(text, "utf8") }).toString());
  assert.deepEqual(back, [
    ["a", "b;c"],
    ['"q"', '\'=HYPERLINK("http://x")'],
    ["línea\r\nnueva", "3"],
  ]);
  assert.equal(toCsv([["x"]], { separator: "," }), '\uFEFF"x"\r\n');
});

test("nombre de descarga: caracteres prohibidos y de control a _, 100 caracteres sin partir emojis", () => {
  assert.equal(safeDownloadName('a/b\\c:d*e?f"g<h>i|j\u0000k\u007f', "csv"), "a_b_c_d_e_f_g_h_i_j_k_.csv");
  const emoji = "🏠".repeat(120);
  assert.equal(safeDownloadName(emoji, "csv"), "🏠".repeat(100) + ".csv");
});
