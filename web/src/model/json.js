// JSON helpers. The document is plain JSON, so a JSON round trip is its exact deep copy.

/** A deep copy of a JSON value (undefined stays undefined). */
export function deepCopy(value) {
  if (value === undefined) return undefined;
  if (value === null || typeof value !== "object") return value;
  return JSON.parse(JSON.stringify(value));
}

/** True for a plain record (not null, not an array). */
export function isRecord(value) {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** True for an array of three finite numbers whose absolute values are at most `limit`. */
export function isVector3(value, limit = Infinity) {
  return (
    Array.isArray(value) &&
    value.length === 3 &&
    value.every((n) => typeof n === "number" && Number.isFinite(n) && Math.abs(n) <= limit)
  );
}

/** True for "#" and six hexadecimal digits. */
export function isColour(value) {
  return typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value);
}
