// Drawing units of the 2D editor and their conversions. Stored geometry is never rescaled when the
// unit changes: the unit only relabels the drawing and converts at the metre boundary
// (coordination packets, content defined in metres, paper scale, DXF header).

/** unit → label, factor from metres, paper millimetres per unit at 1:1, DXF $INSUNITS code. */
export const CAD_UNITS = Object.freeze({
  m: Object.freeze({ label: "m", perMetre: 1, paperMmPerUnit: 1000, insunits: 6 }),
  cm: Object.freeze({ label: "cm", perMetre: 100, paperMmPerUnit: 10, insunits: 5 }),
  mm: Object.freeze({ label: "mm", perMetre: 1000, paperMmPerUnit: 1, insunits: 4 }),
});

export const DEFAULT_CAD_UNIT = "m";

/** True for 'm', 'cm' and 'mm'. */
export function isCadUnit(unit) {
  return typeof unit === "string" && Object.hasOwn(CAD_UNITS, unit);
}

/** The unit record, falling back to metres for anything unknown. */
export function cadUnit(unit) {
  return isCadUnit(unit) ? CAD_UNITS[unit] : CAD_UNITS[DEFAULT_CAD_UNIT];
}

/** Factor applied to content defined in metres (1, 100 or 1000). */
export function unitFactor(unit) {
  return cadUnit(unit).perMetre;
}

/** Drawing units → metres (1, 0.01 or 0.001 per unit). */
export function toMetres(value, unit) {
  return value / cadUnit(unit).perMetre;
}

/** Metres → drawing units. */
export function fromMetres(value, unit) {
  return value * cadUnit(unit).perMetre;
}

/** A length with `decimals` decimals, a blank and the unit label ("2.50 mm"). */
export function formatCadLength(value, unit, decimals = 2) {
  return `${Number(value).toFixed(decimals)} ${cadUnit(unit).label}`;
}
