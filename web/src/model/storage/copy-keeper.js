// The automatic local copy as one tab keeps it. Three promises to the user:
// - a stored copy that cannot be opened is never written over: it is set aside under its own key
//   (or, when that cannot be written, left where it is and the copy paused) until the user decides;
// - the copy state records when the last confirmed copy was written and since when changes are
//   missing from it, so the next start can say so; the missing document itself goes to the
//   browser database, which holds far more than local storage;
// - a tab writes only what it changed, and stops writing once another tab has written the copy:
//   the other tab's work is newer than anything this tab could write over it.
import { CAMERA_KEY, COPY_STATE_KEY, DAMAGED_KEY, DOCUMENT_KEY } from "./keys.js";
import { readText, writeConfirmed } from "./confirmed-write.js";
import { projectFileName } from "./file-name.js";
import { saveLocalCopy } from "./local-copy.js";

/** Key of the newest unconfirmed document in the rescue store. */
export const RESCUE_KEY = "document";

/**
 * @typedef {{confirmedAt: number, unconfirmedSince: number, reason: string|null}} CopyState
 *   times in ms since 1970; 0 = never / nothing missing
 */

/** The recorded copy state; absent or unreadable, nothing is known. */
export function readCopyState(storage) {
  const none = { confirmedAt: 0, unconfirmedSince: 0, reason: null };
  const text = readText(storage, COPY_STATE_KEY);
  if (text === null) return none;
  try {
    const state = JSON.parse(text);
    const time = (n) => (Number.isFinite(n) && n > 0 ? n : 0);
    return {
      confirmedAt: time(state?.confirmedAt),
      unconfirmedSince: time(state?.unconfirmedSince),
      reason: typeof state?.reason === "string" ? state.reason : null,
    };
  } catch {
    return none;
  }
}

/** Every copy state is written padded to this length (JSON allows trailing blanks). */
const COPY_STATE_CHARS = 100;

/**
 * Writes the copy state. The old record is removed first: with the storage full, the space it
 * frees is what lets the new one, padded to the same length, be written.
 */
function writeCopyState(storage, state, log) {
  const text = JSON.stringify(state).padEnd(COPY_STATE_CHARS, " ");
  const old = readText(storage, COPY_STATE_KEY);
  try {
    storage.removeItem(COPY_STATE_KEY);
    storage.setItem(COPY_STATE_KEY, text);
  } catch (err) {
    log(err);
    try {
      if (old !== null) storage.setItem(COPY_STATE_KEY, old);
    } catch {
      // the state only informs the next start; the failure itself was shown with the copy status
    }
  }
}

/** File name of a damaged copy: its project name when it still has one. */
function damagedFileName(text) {
  const match = /"name"\s*:\s*"((?:[^"\\]|\\.){1,200})"/.exec(text);
  let name = "Proyecto";
  if (match) {
    try {
      name = JSON.parse('"' + match[1] + '"') || name;
    } catch {
      // an unreadable name keeps the neutral one
    }
  }
  return projectFileName(name + " (copia dañada)", "kor");
}

/**
 * @param {Storage} storage
 * @param {{now?: () => number, rescue?: {put: Function, get: Function, remove: Function}|null,
 *   log?: (err: unknown) => void}} [options] rescue: the rescue store (none: nothing is rescued)
 */
export function createCopyKeeper(storage, options = {}) {
  const now = options.now ?? Date.now;
  const rescue = options.rescue ?? null;
  const log = options.log ?? ((err) => console.warn(err));
  let unsaved = false; // the open document holds changes that no confirmed copy holds
  let elsewhere = false; // another tab wrote the copy after this one: this one writes no more
  let held = false; // a damaged copy waits under the document key itself: nothing may replace it
  let cameraText = null; // the camera record as last written or restored
  let rescuing = null; // the rescue write under way
  let rescueNext = null; // the newest document text waiting for it

  function record(result) {
    const state = readCopyState(storage);
    writeCopyState(
      storage,
      result.saved
        ? { confirmedAt: now(), unconfirmedSince: 0, reason: null }
        : { confirmedAt: state.confirmedAt, unconfirmedSince: state.unconfirmedSince || now(), reason: result.reason },
      log,
    );
  }

  /** Keeps the newest refused document in the rescue store; writes run one at a time, newest last. */
  function rescueDocument(doc) {
    if (!rescue) return;
    try {
      rescueNext = { savedAt: now(), text: JSON.stringify(doc) };
    } catch (err) {
      log(err);
      return;
    }
    if (rescuing) return;
    rescuing = (async () => {
      while (rescueNext) {
        const value = rescueNext;
        rescueNext = null;
        try {
          await rescue.put(RESCUE_KEY, value);
        } catch (err) {
          log(err);
        }
      }
      rescuing = null;
    })();
  }

  /** Sets a copy that cannot be opened aside, under its own key unless one is already waiting there. */
  function setAside(text) {
    const waiting = readText(storage, DAMAGED_KEY);
    if (waiting === text || (waiting === null && writeConfirmed(storage, DAMAGED_KEY, text).ok)) {
      try {
        storage.removeItem(DOCUMENT_KEY);
        return;
      } catch (err) {
        log(err);
      }
    }
    held = true;
  }

  function cameraRecord(camera) {
    try {
      return camera === undefined ? null : JSON.stringify(camera);
    } catch {
      return null;
    }
  }

  return {
    /**
     * Start-up: the stored document is handed to `load` (which validates it and throws when it
     * cannot be opened). A copy that does not parse or load is set aside.
     * @param {(doc: unknown) => void} load
     * @returns {{restored: boolean, camera: object|null, damaged: null|{reason: string},
     *   unconfirmed: CopyState|null}} damaged: this start found the copy damaged (reason: why)
     */
    restore(load) {
      const out = { restored: false, camera: null, damaged: null, unconfirmed: null };
      const state = readCopyState(storage);
      if (state.unconfirmedSince > 0) out.unconfirmed = state;
      const text = readText(storage, DOCUMENT_KEY);
      if (text === null) return out;
      let doc;
      try {
        doc = JSON.parse(text);
      } catch (err) {
        log(err);
        setAside(text);
        out.damaged = { reason: "El texto guardado está incompleto o dañado." };
        return out;
      }
      try {
        load(doc);
      } catch (err) {
        log(err);
        setAside(text);
        out.damaged = { reason: err instanceof Error && err.constructor === Error ? err.message : "" };
        return out;
      }
      out.restored = true;
      cameraText = readText(storage, CAMERA_KEY);
      if (cameraText !== null) {
        try {
          out.camera = JSON.parse(cameraText);
        } catch {
          out.camera = null;
        }
      }
      return out;
    },

    /**
     * The automatic copy after a change: written and confirmed, unless another tab has written
     * the copy since or a damaged copy waits under its key. A refused copy is rescued.
     * @returns {import("./local-copy.js").LocalCopyResult | {saved: false, reason: "elsewhere"|"held", cameraSaved: false}}
     */
    save(doc, camera) {
      if (elsewhere || held) {
        unsaved = true;
        return { saved: false, reason: elsewhere ? "elsewhere" : "held", cameraSaved: false };
      }
      const result = saveLocalCopy(storage, doc, camera);
      unsaved = !result.saved;
      if (result.cameraSaved) cameraText = cameraRecord(camera);
      record(result);
      if (!result.saved) rescueDocument(doc);
      return result;
    },

    /**
     * The page is hidden or goes away: the document only when it holds changes not yet stored,
     * else the camera when it moved; nothing once another tab has written the copy.
     * @returns {object|null} the copy result when the document was written
     */
    leave(doc, camera) {
      if (elsewhere || held) return null;
      if (unsaved) return this.save(doc, camera);
      const text = cameraRecord(camera);
      if (text !== null && text !== cameraText) {
        try {
          storage.setItem(CAMERA_KEY, text);
          cameraText = text;
        } catch (err) {
          log(err);
        }
      }
      return null;
    },

    /**
     * A storage event from another tab. Returns true when it tells this tab, for the first time,
     * that the other tab wrote the copy (a removal writes no work and is not counted).
     */
    otherTabWrote(key, newValue) {
      if (key !== DOCUMENT_KEY || newValue === null || elsewhere) return false;
      elsewhere = true;
      return true;
    },

    /** True while the open document holds changes that no confirmed copy holds. */
    get unsaved() {
      return unsaved;
    },
    /** True once another tab has written the copy. */
    get elsewhere() {
      return elsewhere;
    },

    /** The damaged copy waiting for the user's decision, or null: its exact text and a file name. */
    damagedCopy() {
      const text = held ? readText(storage, DOCUMENT_KEY) : readText(storage, DAMAGED_KEY);
      return text === null ? null : { text, fileName: damagedFileName(text) };
    },

    /** The user's decision: the damaged copy goes; the next copy may be written in its place. */
    discardDamaged() {
      if (held) held = false;
      else storage.removeItem(DAMAGED_KEY);
    },

    /** The rescued document (the newest one local storage refused), or null. */
    async rescued() {
      if (!rescue) return null;
      if (rescuing) await rescuing;
      const value = await rescue.get(RESCUE_KEY);
      return value && typeof value.text === "string" && Number.isFinite(value.savedAt) ? value : null;
    },

    /** Forgets the rescued document (the user chose the confirmed copy, or opened the rescued one). */
    async discardRescued() {
      if (rescue) await rescue.remove(RESCUE_KEY);
    },

    /** Resolves once the rescue writes asked for so far are done. */
    async settled() {
      while (rescuing) await rescuing;
    },
  };
}
