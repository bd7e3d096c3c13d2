// Browser local storage of the drawing. Every write is read back to confirm it, because a full
// or disabled storage may fail silently in some browsers; a failed write reports false.

export const STORAGE_KEYS = Object.freeze({
  drawing: "ulmacad-drawing",
  units: "ulmacad-units",
  previous: "ulmacad-drawing-previous",
  layoutState: "ulmacad-layout-state",
  canvasTheme: "ulmacad-canvas-theme",
  // time of the last complete local save, "0" after a failed one: the local drawing is then older
  // than the automatic recovery point, which start-up prefers
  savedAt: "ulmacad-drawing-saved-at",
  // change number of the newest confirmed save and where it went: "12@local" or "12@indexeddb"
  seq: "ulmacad-drawing-seq",
  // chunks of a large drawing written on leaving the page, before the drawing store confirmed them
  journal: "ulmacad-drawing-journal",
});

/** Writes `value` under `key` and reads it back; false on any failure. */
export function writeConfirmed(storage, key, value) {
  try {
    storage.setItem(key, value);
    return storage.getItem(key) === value;
  } catch {
    return false;
  }
}

/** The stored string, or null when absent or unreadable. */
export function readStored(storage, key) {
  try {
    return storage ? storage.getItem(key) : null;
  } catch {
    return null;
  }
}

/** Removes a key; false when storage refused. */
export function removeStored(storage, key) {
  try {
    storage.removeItem(key);
    return true;
  } catch {
    return false;
  }
}

/** Parsed JSON of a stored key, or undefined when absent or not JSON. */
export function readStoredJson(storage, key) {
  const text = readStored(storage, key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}
