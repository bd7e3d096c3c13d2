import assert from "node:assert/strict";
import { test } from "node:test";
import {
  formatLength,
  formatMeasureField,
  parseMeasure,
  parseNumberField,
  requireMeasure,
} from "../../../web/src/model/index.js";
import { throwsMessage } from "./fixtures.js";

const BAD_MEASURE = "Medida inválida. Ejemplos: 2.5 m, 25 cm, 8 ft.";

test("parseMeasure reads numbers with optional units into metres", () => {
  const rows = [
    ["2,5 cm", "m", 0.025],
    ["3", "cm", 0.03],
    ["3", undefined, 3],
    [" 2.5 M ", "m", 2.5],
    ["-1,5m", "m", -1.5],
    ["+ 8 ft", "m", 8 * 0.3048],
    ["12in", "m", 12 * 0.0254],
    ["250 mm", "cm", 0.25],
    [".5", "mm", 0.0005],
    ["7", "yards", 7],
    ["100000", "m", 100000],
  ];
  for (const [text, unit, metres] of rows) {
    assert.ok(Math.abs(parseMeasure(text, unit) - metres) < 1e-12, `${text} (${unit})`);
  }
});

test("parseMeasure refuses other units, junk and out-of-range values", () => {
  const rows = [
    ["2 km", BAD_MEASURE],
    ["", BAD_MEASURE],
    ["abc", BAD_MEASURE],
    ["1e3", BAD_MEASURE],
    ["2,5,1", BAD_MEASURE],
    ["1 m m", BAD_MEASURE],
    ["100001", "Medida fuera de rango."],
    ["-400000 ft", "Medida fuera de rango."],
  ];
  for (const [text, message] of rows) throwsMessage(assert, () => parseMeasure(text), message);
});

test("requireMeasure accepts (0, 100000] and names the field in its message", () => {
  for (const ok of [1e-9, 0.15, 100000]) assert.equal(requireMeasure(ok), ok);
  for (const bad of [0, -1, 100000.0001, NaN, Infinity, "3", null, undefined]) {
    throwsMessage(assert, () => requireMeasure(bad), "Medida: usa un valor entre 0 y 100 000 m.");
  }
  throwsMessage(assert, () => requireMeasure(0, "w"), "w: usa un valor entre 0 y 100 000 m.");
});

test("formatLength prints fixed decimals in the chosen unit", () => {
  assert.equal(formatLength(0.025, "cm"), "2.50 cm");
  assert.equal(formatLength(1, "ft", 3), "3.281 ft");
  assert.equal(formatLength(1, "in", 0), "39 in");
  assert.equal(formatLength(2.5, "mm", 1), "2500.0 mm");
  assert.equal(formatLength(2.5, "furlong"), "2.50 m");
});

test("length fields show five decimals in the document unit and read back what they show", () => {
  assert.equal(formatMeasureField(0.025, "cm"), "2.5 cm");
  assert.equal(formatMeasureField(1, "ft"), "3.28084 ft");
  assert.equal(formatMeasureField(1 / 3, "m"), "0.33333 m");
  for (const unit of ["m", "cm", "mm", "ft", "in"]) {
    const shown = formatMeasureField(2.75, unit);
    assert.ok(Math.abs(parseMeasure(shown, unit) - 2.75) < 1e-4, unit);
  }
});

test("number fields accept a decimal comma and refuse anything else", () => {
  assert.equal(parseNumberField("2,5"), 2.5);
  assert.equal(parseNumberField(" -3 "), -3);
  for (const bad of ["", "x", "0x10", "1,2,3", "Infinity"]) {
    throwsMessage(assert, () => parseNumberField(bad), "Revisa los valores numéricos.");
  }
});
