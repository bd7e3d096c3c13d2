// What a committed change touched, in the terms the scene needs: which top-level objects (by id)
// and which other members of the document. Each changed object comes with its version: a token
// that is the same object for as long as the record is unchanged (the model's own piece of it, see
// mirror.js), so a cache keyed by it needs no serialisation of the record.

import { changedMembers, changedObjects, objectLeaves } from "./mirror.js";

/**
 * @typedef {{
 *   objects: Map<string, object|null> | null,
 *   members: Set<string> | null,
 *   versions: () => object[],
 * }} ChangeReport
 * `objects`: changed top-level ids → their new version, or null for an object that is gone; null
 * when any object may have changed (a load). `members`: names of the other document members that
 * changed ("layers", "settings", "units", …); null when all may have. `versions()`: the versions
 * of all top-level objects after the change, in document order (for a caller that must look at
 * every object; it costs nothing until called).
 */

/** The report that names everything: a replaced document, or a scene drawn again from scratch. */
export function everything(state) {
  return Object.freeze({ objects: null, members: null, versions: () => objectLeaves(state) });
}

/**
 * The report between two states of the model. Objects without a text id cannot be told apart by
 * id, so their presence turns the report into "any object".
 * @returns {ChangeReport}
 */
export function changeReport(before, after, touched = changedObjects(before, after)) {
  let objects = new Map();
  for (const leaf of touched.before) {
    if (leaf.id === undefined) objects = null;
    else objects?.set(leaf.id, null);
  }
  for (const leaf of touched.after) {
    if (leaf.id === undefined) objects = null;
    else objects?.set(leaf.id, leaf);
  }
  return Object.freeze({ objects, members: changedMembers(before, after), versions: () => objectLeaves(after) });
}
