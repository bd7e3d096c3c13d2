// Recovery snapshots: the form in which a whole drawing is kept for recovery (the previous-state
// copy in local storage, the records of the recovery store, project-progress points).
import { isCadUnit } from "../../../../common/cad-units.js";

export const SNAPSHOT_VERSION = 3;

/**
 * Snapshot of a document at time `savedAt` (shapes are the live list; serialise before keeping).
 * `seq`: the change number of the state it holds, when known (start-up compares it with the
 * number of the saved drawing).
 */
export function makeSnapshot(doc, savedAt, seq) {
  return {
    version: SNAPSHOT_VERSION,
    savedAt,
    ...(Number.isInteger(seq) ? { seq } : {}),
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

/** The newer of two accepted snapshots (or nulls); the first wins a tie. */
export function pickNewer(a, b) {
  if (!a || !b) return a || b || null;
  return savedAtOf(b) > savedAtOf(a) ? b : a;
}

/** The newer of the local-storage and recovery-store copies; the local one wins a tie. */
export function newerBackup(local, stored) {
  return pickNewer(acceptSnapshot(local), acceptSnapshot(stored));
}

/**
 * Stored text of a snapshot. Recovery values are kept as JSON text: the browser database copies
 * one string far faster than a hundred thousand records, and readers accept either form.
 * `shapesJson` may carry the entity list already serialised.
 */
export function snapshotText(snapshot, shapesJson = JSON.stringify(snapshot.shapes)) {
  return (
    `{"version":${SNAPSHOT_VERSION},"savedAt":${Number(snapshot.savedAt) || 0},` +
    (Number.isInteger(snapshot.seq) ? `"seq":${snapshot.seq},` : "") +
    `"shapes":${shapesJson},` +
    `"units":${JSON.stringify(snapshot.units ?? null)},"layouts":${JSON.stringify(snapshot.layouts ?? [])},` +
    `"viewports":${JSON.stringify(snapshot.viewports ?? [])},"activeLayout":${JSON.stringify(snapshot.activeLayout ?? "Model")}}`
  );
}

const TEXT_HEAD = /^\{"version":\d+,"savedAt":(\d+(?:\.\d+)?),(?:"seq":(\d+),)?"shapes":\[/;

/** True when a stored value holds a list of shapes (our own text is recognised without parsing). */
export function holdsShapes(value) {
  if (typeof value === "string" && TEXT_HEAD.test(value.slice(0, 80))) return true;
  return acceptSnapshot(value) !== null;
}

/** savedAt of a stored value (0 when it has none), or null when it is no snapshot. */
export function snapshotSavedAt(value) {
  if (typeof value === "string") {
    const m = TEXT_HEAD.exec(value.slice(0, 80));
    if (m) return Number(m[1]);
  }
  const s = acceptSnapshot(value);
  return s ? (Number.isFinite(s.savedAt) ? s.savedAt : 0) : null;
}

/** Change number of a stored value, or null when it carries none (a point of an older version). */
export function snapshotSeq(value) {
  if (typeof value === "string") {
    const m = TEXT_HEAD.exec(value.slice(0, 80));
    if (m) return m[2] === undefined ? null : Number(m[2]);
  }
  const s = acceptSnapshot(value);
  return s && Number.isInteger(s.seq) ? s.seq : null;
}

/** Units of a snapshot when valid, else undefined. */
export function snapshotUnits(snapshot) {
  return isCadUnit(snapshot.units) ? snapshot.units : undefined;
}

/** `ulmacad-respaldo-` + ISO time with ':' and '.' as '-' + `.json`. */
export function backupFileName(date) {
  return `ulmacad-respaldo-${date.toISOString().replace(/[:.]/g, "-")}.json`;
}
