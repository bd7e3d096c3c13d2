// Opening identity migration. Before 3.9, opening ids were not kept unique across the document;
// the collaboration record and coordination need every element to have its own id, so older files
// get stable ids derived from their wall. Documents that already carry a collaboration record were
// written by an editor that keeps ids unique, and are left alone.

import { isRecord } from "./json.js";

// Upgrades of older records that belong to the layers above the model (the component library
// registers the rebuilding of its old pieces); each gets the raw document before it is checked.
const upgrades = [];
export function addDocumentUpgrade(upgrade) {
  upgrades.push(upgrade);
}

const MIGRATED_VERSIONS = /^3\.[0-8]\./;

function needsMigration(doc) {
  if (doc.collaboration70 != null) return false;
  return doc.version === undefined || doc.version === null || MIGRATED_VERSIONS.test(String(doc.version));
}

function forEachObject(objects, visit) {
  if (!Array.isArray(objects)) return;
  for (const object of objects) {
    if (!isRecord(object)) continue;
    visit(object);
    if (object.type === "group" && isRecord(object.params)) forEachObject(object.params.children, visit);
  }
}

/** Gives the openings of an old document unique ids, in place; returns the migration entries. */
export function migrateOpeningIds(doc) {
  for (const upgrade of upgrades) upgrade(doc);
  if (!needsMigration(doc)) return [];
  const taken = new Set();
  forEachObject(doc.objects, (object) => {
    if (typeof object.id === "string") taken.add(object.id);
  });
  const entries = [];
  forEachObject(doc.objects, (object) => {
    if (object.type !== "wall" || !isRecord(object.params) || !Array.isArray(object.params.openings)) return;
    object.params.openings.forEach((opening, index) => {
      if (!isRecord(opening)) return;
      if (typeof opening.id === "string" && opening.id && !taken.has(opening.id)) {
        taken.add(opening.id);
        return;
      }
      let id = object.id + ":opening:" + index;
      while (taken.has(id)) id += "-";
      taken.add(id);
      entries.push({ hostId: object.id, previousId: opening.id ?? null, id });
      opening.id = id;
    });
  });
  if (entries.length) {
    if (!isRecord(doc.settings)) doc.settings = {};
    doc.settings.identityMigration70 = entries;
  }
  return entries;
}
