// Validators of records owned by other subsystems (generators, roads, curves, prices…), keyed by the
// record's name. `validate` calls them at its fixed step, so a subsystem adds its rules without
// touching the document validator.
//
// Contract of a validator: `fn(record, context)` where `record` is the stored value under the key
// (already a private deep copy that the validator may change) and `context` is
// `{ object, params, document, depth }` for records kept on objects (the owning object, its params,
// the document being validated, the nesting depth) or `{ document, collaboration }` for records of
// the collaboration record. It returns the normalised record, which replaces the stored one, or throws
// `new Error(spanishMessage)`, which ends the validation with that message. It must not change
// anything outside `record`.
//
// Keys in use: "generator23", "generator18", "road20", "earthwork21" (group params), "curve16" (line
// params), "entourage14" (mesh params), "prices" (collaboration price rows, record = the array).
// An unregistered key lets its records through unchanged.

import { validateCurve16 } from "./curve16.js";
import { validateGenerator23 } from "./generators/envelope-record.js";
import { validateEntourage14 } from "./generators/atlas-figures.js";
import { validateGenerator18 } from "./generators/study-record.js";

const validators = new Map();

/**
 * Registers the validator of the records stored under `key`; a later registration replaces it.
 * @param {string} key
 * @param {(record: any, context: object) => any} fn
 */
export function registerValidator(key, fn) {
  if (typeof key !== "string" || !key) throw new Error("Clave de validador inválida.");
  if (typeof fn !== "function") throw new Error("El validador debe ser una función.");
  validators.set(key, fn);
}

/** Removes a registration (tests and hot reload). */
export function unregisterValidator(key) {
  validators.delete(key);
}

/** True when a validator is registered under `key`. */
export function hasValidator(key) {
  return validators.has(key);
}

/** Runs the validator of `key` on `record`, or returns the record unchanged when none is registered. */
export function runValidator(key, record, context) {
  const fn = validators.get(key);
  if (!fn) return record;
  const result = fn(record, context);
  return result === undefined ? record : result;
}

// The curve record of lines is the model's own: registered with the model itself.
registerValidator("curve16", validateCurve16);
registerValidator("generator23", validateGenerator23);
registerValidator("entourage14", validateEntourage14);
registerValidator("generator18", validateGenerator18);
