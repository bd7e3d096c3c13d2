// Lengths as the editor's forms show and read them. Stored values are always metres.

export const MAX_MEASURE = 100000;

/** Metres → form unit, as the forms display lengths (exact factors). */
export const UNIT_FACTORS = Object.freeze({ m: 1, cm: 100, mm: 1000, ft: 3.280839895013123, in: 39.37007874015748 });

/** Factors used by `formatLength` for printed dimensions and reports. */
export const PRINT_FACTORS = Object.freeze({ m: 1, cm: 100, mm: 1000, ft: 3.280839895, in: 39.37007874 });

/** Metres per unit when reading typed text. */
const METRES_PER_UNIT = Object.freeze({ mm: 0.001, cm: 0.01, m: 1, in: 0.0254, ft: 0.3048 });

export const DOCUMENT_UNITS = Object.freeze(["m", "cm", "mm", "ft", "in"]);

/** The unit of a document or form, "m" for anything unknown. */
export function normaliseUnit(unit) {
  return DOCUMENT_UNITS.includes(unit) ? unit : "m";
}

/**
 * A length that must be usable as a size: a finite number above 0 and at most 100,000 m.
 * @param {unknown} value
 * @param {string} [label] first word of the message, naming the field
 * @returns {number} the value
 */
export function requireMeasure(value, label = "Medida") {
  if (typeof value !== "number" || !Number.isFinite(value) || value <= 0 || value > MAX_MEASURE) {
    throw new Error(label + ": usa un valor entre 0 y 100 000 m.");
  }
  return value;
}

const MEASURE_TEXT = /^([+-]?)\s*(\d+(?:\.\d*)?|\.\d+)\s*(mm|cm|m|in|ft)?$/;

/**
 * Reads a typed length such as "2,5 cm", "8 ft" or "3" (in `defaultUnit`) and returns metres.
 * @param {string|number} text
 * @param {string} [defaultUnit] unit of a bare number, metres unless given
 */
export function parseMeasure(text, defaultUnit = "m") {
  const source = String(text ?? "")
    .trim()
    .toLowerCase()
    .replace(",", ".");
  const match = MEASURE_TEXT.exec(source);
  if (!match) throw new Error("Medida inválida. Ejemplos: 2.5 m, 25 cm, 8 ft.");
  const unit = match[3] || (METRES_PER_UNIT[defaultUnit] ? defaultUnit : "m");
  const metres = (match[1] === "-" ? -1 : 1) * Number(match[2]) * METRES_PER_UNIT[unit];
  if (!Number.isFinite(metres) || Math.abs(metres) > MAX_MEASURE) throw new Error("Medida fuera de rango.");
  return metres;
}

/** A length in metres printed in `unit` with fixed decimals, e.g. formatLength(0.025, "cm") → "2.50 cm". */
export function formatLength(metres, unit = "m", decimals = 2) {
  const u = normaliseUnit(unit);
  return (metres * PRINT_FACTORS[u]).toFixed(decimals) + " " + u;
}

/** The text a length field shows: the value in the document unit, rounded to five decimals, then the unit. */
export function formatMeasureField(metres, unit = "m") {
  const u = normaliseUnit(unit);
  const shown = Number((metres * UNIT_FACTORS[u]).toFixed(5));
  return (Object.is(shown, -0) ? 0 : shown) + " " + u;
}

const NUMBER_TEXT = /^[+-]?(\d+(\.\d*)?|\.\d+)(e[+-]?\d+)?$/i;

/** A plain number field: accepts a comma as the decimal point. */
export function parseNumberField(text) {
  const source = String(text ?? "")
    .trim()
    .replace(",", ".");
  const value = NUMBER_TEXT.test(source) ? Number(source) : NaN;
  if (!Number.isFinite(value)) throw new Error("Revisa los valores numéricos.");
  return value;
}
