// JSON helpers. The document is plain JSON: a copy keeps exactly what JSON text would keep.
import { isRecord } from "../../common/records.js";

/**
 * Member names that are never copied from outside data. Assigning `__proto__` replaces an object's
 * prototype (a record under that name would vanish from the copy and lend its fields to it), and
 * `constructor` and `prototype` lead merging code to shared prototypes. No document member uses them.
 */
const UNSAFE_KEYS = new Set(["__proto__", "constructor", "prototype"]);

/** True for a member name that may be copied from outside data. */
export function isSafeKey(key) {
  return !UNSAFE_KEYS.has(key);
}

/**
 * A deep copy with exactly the document's JSON content (what JSON.stringify would keep), without
 * the unsafe member names; strings are shared, being immutable.
 */
export function jsonCopy(value) {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "bigint") throw new Error("Valor no representable en el proyecto.");
  if (value === null || typeof value !== "object") return value;
  if (typeof value.toJSON === "function") return jsonCopy(JSON.parse(JSON.stringify(value)));
  if (Array.isArray(value)) {
    const n = value.length;
    const out = new Array(n);
    for (let i = 0; i < n; i++) {
      const item = value[i];
      // Numbers inline: meshes hold millions of them, and a call per number is most of the copy.
      if (typeof item === "number") out[i] = Number.isFinite(item) ? item : null;
      else
        out[i] = item === undefined || typeof item === "function" || typeof item === "symbol" ? null : jsonCopy(item);
    }
    return out;
  }
  const out = {};
  for (const key of Object.keys(value)) {
    if (UNSAFE_KEYS.has(key)) continue;
    const item = value[key];
    if (item === undefined || typeof item === "function" || typeof item === "symbol") continue;
    out[key] = jsonCopy(item);
  }
  return out;
}

/** A deep copy of a JSON value (undefined stays undefined): the document's own copy operation. */
export function deepCopy(value) {
  return value === undefined ? undefined : jsonCopy(value);
}

export { isRecord };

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
