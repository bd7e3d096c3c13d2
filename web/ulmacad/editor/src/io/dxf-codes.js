// Group codes that the DXF reader and writer share, so both read and write an entity's common
// values under the same numbers.

export const COMMON = Object.freeze({
  type: 0,
  handle: 5,
  linetype: 6,
  layer: 8,
  colorIndex: 62,
  paperSpace: 67,
  subclass: 100,
  owner: 330,
  lineweight: 370,
  layout: 410,
  trueColor: 420,
  transparency: 440,
});

/** Codes of the x, y and z of the n-th point of an entity (n = 0..9): 10/20/30, 11/21/31, … */
export const pointCodes = (n) => [10 + n, 20 + n, 30 + n];

/** DXF `$INSUNITS` per drawing unit, and back. */
export const INSUNITS = Object.freeze({ mm: 4, cm: 5, m: 6 });
export const UNITS_BY_INSUNITS = Object.freeze({ 4: "mm", 5: "cm", 6: "m" });
