// Checks of plain data records shared by both editors.

/** True for a plain object record: not null, not an array. */
export function isRecord(value) {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}
