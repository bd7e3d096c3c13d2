// Elements protected by accepted decisions may not be changed on someone else's behalf: assistants,
// set operations and the 2D editor. The user may still change them directly.

import { elementIndex } from "./element-index.js";

const GUARDED_LABEL = /asistente|conjunto|ulmacad/i;
/** Origins of changes made on the user's behalf rather than by the user's own hand. */
export const GUARDED_ORIGINS = Object.freeze(["assistant", "set", "cad"]);
export const CHANGE_ORIGINS = Object.freeze(["user", ...GUARDED_ORIGINS]);

/**
 * True when the change must respect protected elements. The label words are what stored logs and
 * older callers rely on; the explicit origin covers callers whose label is worded otherwise.
 */
export function isGuardedChange(label, origin) {
  return GUARDED_ORIGINS.includes(origin) || GUARDED_LABEL.test(String(label ?? ""));
}

/** Ids listed by the accepted decisions of the document. */
export function protectedIds(doc) {
  const ids = new Set();
  for (const decision of doc?.collaboration70?.decisions ?? []) {
    if (decision?.status !== "accepted" || !Array.isArray(decision.protectedIds)) continue;
    for (const id of decision.protectedIds) ids.add(id);
  }
  return ids;
}

/** JSON text of every protected element as it stands now (missing ones are left out). */
export function protectedRecords(doc) {
  const ids = protectedIds(doc);
  const records = new Map();
  if (!ids.size) return records;
  for (const entry of elementIndex(doc)) {
    if (ids.has(entry.id) && !records.has(entry.id)) records.set(entry.id, JSON.stringify(entry.object));
  }
  return records;
}

/** Fails when a protected element recorded by `protectedRecords` changed or vanished in `doc`. */
export function checkProtection(records, doc) {
  if (!records.size) return;
  const now = new Map();
  for (const entry of elementIndex(doc)) {
    if (records.has(entry.id) && !now.has(entry.id)) now.set(entry.id, JSON.stringify(entry.object));
  }
  for (const [id, text] of records) {
    if (now.get(id) !== text) throw new Error("Elemento protegido por una decisión vigente: " + id);
  }
}
