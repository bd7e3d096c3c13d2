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

function elementTexts(objects, ids) {
  const texts = new Map();
  for (const entry of elementIndex({ objects })) {
    if (ids.has(entry.id) && !texts.has(entry.id)) texts.set(entry.id, JSON.stringify(entry.object));
  }
  return texts;
}

/**
 * Fails when an element of `ids` differs between `before` and `after` (lists of top-level objects)
 * or is gone. Given only the objects a change touched, elements elsewhere are unchanged by
 * construction.
 */
export function checkProtection(ids, before, after) {
  if (!ids.size) return;
  const was = elementTexts(before, ids);
  if (!was.size) return;
  const now = elementTexts(after, ids);
  for (const [id, text] of was) {
    if (now.get(id) !== text) throw new Error("Elemento protegido por una decisión vigente: " + id);
  }
}
