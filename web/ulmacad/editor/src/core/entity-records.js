// Entity records of the drawing. An entity is a plain JSON record: the core never strips fields it
// does not know, because tool modules attach their own tags (civil*, mep, link70) and every copy,
// undo step and file must carry them along. What each kind knows is in entity-kinds.js.
import { isRecord } from "../../../../common/records.js";

// A non-null, non-array object is the only thing the core accepts as an entity.
export { isRecord };

/** True for a record with finite `x` and `y`. */
export function isPoint(p) {
  return isRecord(p) && Number.isFinite(p.x) && Number.isFinite(p.y);
}

/** Deep copy of a JSON record (entities hold only JSON values). */
export function cloneRecord(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

/** Deep copy of an entity list. */
export function cloneEntities(list) {
  return JSON.parse(JSON.stringify(list));
}

/** Structural equality of two JSON values (undefined members count as absent). */
export function sameJson(a, b) {
  if (a === b) return true;
  if (typeof a !== typeof b || a === null || b === null || typeof a !== "object") {
    return typeof a === "number" && typeof b === "number" && Number.isNaN(a) && Number.isNaN(b);
  }
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameJson(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  let count = 0;
  for (const key in a) {
    if (a[key] === undefined) continue;
    if (!sameJson(a[key], b[key])) return false;
    count++;
  }
  for (const key in b) if (b[key] !== undefined) count--;
  return count === 0;
}

/** Space that owns an entity: 'Model' unless `cadLayout` names a paper layout. */
export function entitySpace(entity) {
  const space = entity && entity.cadLayout;
  return typeof space === "string" && space !== "" ? space : "Model";
}

/** Appends every item of `items` to `list` (a spread would overflow the stack on huge lists). */
export function appendAll(list, items) {
  for (let i = 0; i < items.length; i++) list.push(items[i]);
  return list;
}

/** Replaces the content of `list` in place, keeping the array (callers may hold it). */
export function replaceAll(list, items) {
  list.length = 0;
  return appendAll(list, items);
}
