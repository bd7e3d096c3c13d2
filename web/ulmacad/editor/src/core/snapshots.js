// Recovery snapshots: the form in which a whole drawing is kept for recovery (the previous-state
// copy in local storage, the records of the recovery store, project-progress points).
import { isCadUnit } from "../../../../common/cad-units.js";

export const SNAPSHOT_VERSION = 3;

/** Snapshot of a document at time `savedAt` (shapes are the live list; serialise before keeping). */
export function makeSnapshot(doc, savedAt) {
  return {
    version: SNAPSHOT_VERSION,
    savedAt,
    shapes: doc.objects,
    units: doc.units,
    layouts: doc.layouts,
    viewports: doc.layoutViewportRecords,
    activeLayout: doc.activeLayout,
  };
}

/**
 * A stored value accepted as a snapshot: a record with an array `shapes`, a bare array (taken as
 * the shapes, saved at time 0), or a string that parses as either. Anything else gives null.
 */
export function acceptSnapshot(value) {
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  if (Array.isArray(value)) return { version: SNAPSHOT_VERSION, savedAt: 0, shapes: value };
  if (value && typeof value === "object" && Array.isArray(value.shapes)) return value;
  return null;
}

function savedAtOf(snapshot) {
  return Number.isFinite(snapshot.savedAt) ? snapshot.savedAt : 0;
}

/** The newer of the local-storage and recovery-store copies; the local one wins a tie. */
export function newerBackup(local, stored) {
  const a = acceptSnapshot(local);
  const b = acceptSnapshot(stored);
  if (!a || !b) return a || b || null;
  return savedAtOf(b) > savedAtOf(a) ? b : a;
}

/** Units of a snapshot when valid, else undefined. */
export function snapshotUnits(snapshot) {
  return isCadUnit(snapshot.units) ? snapshot.units : undefined;
}

/** `ulmacad-respaldo-` + ISO time with ':' and '.' as '-' + `.json`. */
export function backupFileName(date) {
  return `ulmacad-respaldo-${date.toISOString().replace(/[:.]/g, "-")}.json`;
}
