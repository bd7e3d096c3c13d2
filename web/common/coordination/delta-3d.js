// The 3D editor's side of the packets: its changes since a baseline, and a 2D packet applied to a
// copy of its document. Neither function changes the document it is given.
import { isRecord } from "../records.js";
import { PACKET_SCHEMA, copyRecord, sameRecord, validatePacket70 } from "./packet.js";

function coordinatesOf(doc) {
  const stored = isRecord(doc.settings) ? doc.settings.coordinates70 : undefined;
  if (isRecord(stored) && Array.isArray(stored.origin) && stored.origin.length === 3) {
    return { origin: copyRecord(stored.origin), north: Number.isFinite(stored.north) ? stored.north : 0 };
  }
  return { origin: [0, 0, 0], north: 0 };
}

function levelsOf(doc) {
  const levels = isRecord(doc.settings) ? doc.settings.levels23 : undefined;
  return Array.isArray(levels) ? copyRecord(levels) : [];
}

/**
 * The 3D changes since `baseline` (element id → record): baseline elements first in its order, then
 * new ones in document order. The scale figure is never sent. Returns the packet and the new
 * baseline (copies of the current records, made when first read: the live link never needs it).
 */
export function createDelta70(doc, revision, baseline = {}) {
  const current = new Map();
  for (const object of doc.objects) {
    if (!isRecord(object) || object.creator09) continue;
    current.set(object.id, object);
  }
  const base = isRecord(baseline) ? baseline : {};
  const changes = [];
  const push = (id, before, after) => {
    if (sameRecord(before ?? null, after ?? null)) return;
    const change = { id, op: before == null ? "add" : after == null ? "delete" : "update" };
    if (before != null) change.before = copyRecord(before);
    if (after != null) change.after = copyRecord(after);
    changes.push(change);
  };
  for (const id of Object.keys(base)) push(id, base[id], current.get(id) ?? null);
  for (const [id, record] of current) if (!Object.hasOwn(base, id)) push(id, null, record);
  const packet = {
    schema: PACKET_SCHEMA,
    projectId: doc.collaboration70?.projectId,
    units: "m",
    revision,
    coordinates: coordinatesOf(doc),
    levels: levelsOf(doc),
    changes,
  };
  let next = null;
  return {
    packet,
    get baseline() {
      if (next === null) {
        next = {};
        for (const [id, record] of current) next[id] = copyRecord(record);
      }
      return next;
    },
  };
}

function lockedLayers(doc) {
  return new Set((doc.layers || []).filter((l) => isRecord(l) && l.locked === true).map((l) => l.id));
}

/**
 * Applies a 2D packet to a copy of `doc`, checked as a whole before anything is kept: every change
 * must find its element as the 2D side last saw it. Returns `{ objects, changed }`: the new object
 * list and the ids that changed; the caller adopts the objects inside one transaction.
 * A change whose `after` the document already holds was applied by an earlier exchange whose
 * answer got lost; it is skipped instead of reported as a conflict.
 */
export function applyDelta70(doc, packet, validateDocument) {
  validatePacket70(packet);
  if (packet.projectId !== doc.collaboration70?.projectId) {
    throw new Error("El intercambio corresponde a otro proyecto.");
  }
  // Records are replaced, never changed in place, so a copy of the list is enough to work on.
  const objects = [...doc.objects];
  const index = new Map();
  objects.forEach((o, i) => isRecord(o) && !index.has(o.id) && index.set(o.id, i));
  const locked = lockedLayers(doc);
  const changed = [];
  for (const change of packet.changes) {
    const at = index.has(change.id) ? index.get(change.id) : -1;
    const object = at >= 0 ? objects[at] : null;
    if (sameRecord(object, change.after ?? null)) continue;
    if (!sameRecord(object, change.before ?? null)) {
      throw new Error("Conflicto en " + change.id + ": el elemento cambió desde la revisión de origen.");
    }
    if (object && (object.locked === true || locked.has(object.layer))) {
      throw new Error("Elemento bloqueado: " + change.id);
    }
    if (change.after == null) {
      objects[at] = null;
      index.delete(change.id);
    } else if (at >= 0) objects[at] = copyRecord(change.after);
    else index.set(change.id, objects.push(copyRecord(change.after)) - 1);
    changed.push(change.id);
  }
  const copy = { ...doc, objects: objects.filter((o) => o !== null) };
  if (changed.length) validateDocument(copy);
  return { objects: copy.objects, changed };
}
