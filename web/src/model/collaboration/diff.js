// The per-element change log written under every committed revision.

import { newRecordId } from "../ids.js";
import { elementProperties } from "./element-index.js";
import { ensureCollaboration } from "./record.js";

export const MAX_EVENTS = 40;
export const MAX_EVENTS_TEXT = 250000;
const LARGE_PAIR_TEXT = 6000;
export const LARGE_CHANGE_SUMMARY = "Geometría extensa modificada";

function propertyChanges(before, after) {
  const properties = {};
  const names = new Set([...Object.keys(before ?? {}), ...Object.keys(after ?? {})]);
  for (const name of names) {
    const b = before?.[name] ?? "null";
    const a = after?.[name] ?? "null";
    if (b === a) continue;
    const pairText = '{"before":' + b + ',"after":' + a + "}";
    properties[name] =
      pairText.length >= LARGE_PAIR_TEXT
        ? { summary: LARGE_CHANGE_SUMMARY }
        : { before: JSON.parse(b), after: JSON.parse(a) };
  }
  return properties;
}

/** Element changes between two property maps (see `elementProperties`), old ids first. */
export function diffElements(beforeMap, afterMap) {
  const changes = [];
  const seen = new Set();
  const consider = (id) => {
    if (seen.has(id)) return;
    seen.add(id);
    const b = beforeMap.get(id);
    const a = afterMap.get(id);
    if (b && a && b.text === a.text) return;
    const kind = !b ? "added" : !a ? "removed" : "modified";
    changes.push({ id, kind, properties: propertyChanges(b?.parts, a?.parts) });
  };
  for (const id of beforeMap.keys()) consider(id);
  for (const id of afterMap.keys()) consider(id);
  return changes;
}

/** Drops the oldest events while there are too many or their JSON text is too long. */
export function trimEvents(events) {
  const lengths = events.map((event) => JSON.stringify(event).length);
  let total = 2 + lengths.reduce((sum, n) => sum + n, 0) + Math.max(0, events.length - 1);
  let drop = 0;
  while (events.length - drop > 0 && (events.length - drop > MAX_EVENTS || total > MAX_EVENTS_TEXT)) {
    total -= lengths[drop] + (events.length - drop > 1 ? 1 : 0);
    drop++;
  }
  if (drop) events.splice(0, drop);
}

/**
 * Logs the difference between `oldDoc` and `newDoc` under `revision` in the new document's
 * collaboration record. `options.before` / `options.after` may carry property maps already built
 * (the transaction builds the old one before the change runs, when the old document is still live).
 * @returns {object|null} the event appended, or null when no element changed
 */
export function recordChange(newDoc, oldDoc, label, revision, options = {}) {
  const record = ensureCollaboration(newDoc);
  const before = options.before ?? elementProperties(oldDoc ?? { objects: [] });
  const after = options.after ?? elementProperties(newDoc);
  const changes = diffElements(before, after);
  record.revision = revision;
  if (!changes.length) return null;
  record.geometryRevision = (Number.isSafeInteger(record.geometryRevision) ? record.geometryRevision : 0) + 1;
  const event = {
    id: newRecordId(),
    label: String(label ?? "").slice(0, 160),
    baseRevision: revision - 1,
    revision,
    time: (options.time ?? new Date()).toISOString(),
    changes,
  };
  record.events.push(event);
  trimEvents(record.events);
  return event;
}
