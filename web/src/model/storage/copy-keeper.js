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
/** Key of the automatic copy of a project too large for local storage, in the browser database. */
export const LARGE_KEY = "automatic";
/**
 * A document of at least this many characters that local storage refuses is refused for its own
 * size (browsers give an origin about five million characters): its automatic copy is written to
 * the browser database and confirmed there. A smaller refused document means the storage is full
 * of other things, which the user must hear about.
 */
export const LARGE_COPY_CHARS = 1_000_000;

/**
 * @typedef {{confirmedAt: number, unconfirmedSince: number, reason: string|null, store?: "database"}} CopyState
 *   times in ms since 1970; 0 = never / nothing missing; store: the confirmed copy is the large one
 *   in the browser database (absent: it is the local-storage copy)
 */

/** The recorded copy state; absent or unreadable, nothing is known. */
export function readCopyState(storage) {
  const none = { confirmedAt: 0, unconfirmedSince: 0, reason: null };
  const text = readText(storage, COPY_STATE_KEY);
  if (text === null) return none;
  try {
    const state = JSON.parse(text);
    const time = (n) => (Number.isFinite(n) && n > 0 ? n : 0);
    const out = {
      confirmedAt: time(state?.confirmedAt),
      unconfirmedSince: time(state?.unconfirmedSince),
      reason: typeof state?.reason === "string" ? state.reason : null,
    };
    if (state?.store === "database") out.store = "database";
    return out;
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
 *   large?: {put: Function, get: Function, remove: Function}|null,
 *   log?: (err: unknown) => void}} [options] rescue: the rescue store (none: nothing is rescued);
 *   large: the database store of the copy of projects too large for local storage (none: such a
 *   project is only rescued)
 */
export function createCopyKeeper(storage, options = {}) {
  const now = options.now ?? Date.now;
  const rescue = options.rescue ?? null;
  const large = options.large ?? null;
  let largeTurn = 0; // the newest large copy asked for; older ones give way
  let largeChain = Promise.resolve();
  let largeLatest = null; // {text, later} of the newest large copy asked for
  const log = options.log ?? ((err) => console.warn(err));
  let unsaved = false; // the open document holds changes that no confirmed copy holds
  let elsewhere = false; // another tab wrote the copy after this one: this one writes no more
  let held = false; // a damaged copy waits under the document key itself: nothing may replace it
  let cameraText = null; // the camera record as last written or restored
  let rescuing = null; // the rescue write under way
  let rescueNext = null; // the newest document text waiting for it

  function record(result, store) {
    const state = readCopyState(storage);
    let next;
    if (result.saved) next = { confirmedAt: now(), unconfirmedSince: 0, reason: null };
    else {
      next = {
        confirmedAt: state.confirmedAt,
        unconfirmedSince: state.unconfirmedSince || now(),
        reason: result.reason,
      };
      // The confirmed copy is still where it was.
      if (state.store) next.store = state.store;
    }
    if (result.saved && store) next.store = store;
    writeCopyState(storage, next, log);
  }

  /**
   * The copy of a project too large for local storage: written to the database and read back.
   * Resolves to the copy result, or null when a newer copy took its place meanwhile.
   */
  function saveLarge(doc, text, camera) {
    // The same document asked again (the page leaving while its copy is under way) waits for that copy.
    if (largeLatest?.text === text && largeLatest.turn === largeTurn) return largeLatest.later;
    const turn = ++largeTurn;
    const savedAt = now();
    const run = largeChain.then(async () => {
      if (turn !== largeTurn) return null;
      try {
        await large.put(LARGE_KEY, { savedAt, text });
        const back = await large.get(LARGE_KEY);
        if (!back || back.text !== text) throw new Error("La copia de la base de datos no coincide.");
      } catch (err) {
        log(err);
        if (turn !== largeTurn) return null;
        const result = { saved: false, reason: "quota", cameraSaved: false };
        unsaved = true;
        record(result);
        rescueDocument(doc);
        return result;
      }
      if (turn !== largeTurn) return null;
      let cameraSaved = false;
      if (camera !== undefined) {
        try {
          storage.setItem(CAMERA_KEY, JSON.stringify(camera));
          cameraSaved = true;
          cameraText = cameraRecord(camera);
        } catch (err) {
          log(err);
        }
      }
      const result = { saved: true, reason: null, cameraSaved };
      unsaved = false;
      record(result, "database");
      // The older local-storage copy would only be restored by mistake.
      try {
        storage.removeItem(DOCUMENT_KEY);
      } catch (err) {
        log(err);
      }
      return result;
    });
    largeChain = run.catch(() => {});
    largeLatest = { text, turn, later: run };
    return run;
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
      const out = { restored: false, camera: null, damaged: null, unconfirmed: null, large: false };
      const state = readCopyState(storage);
      if (state.unconfirmedSince > 0) out.unconfirmed = state;
      // The newest confirmed copy is the large one in the database: `restoreLarge` opens it.
      if (state.store === "database" && large) {
        out.large = true;
        return out;
      }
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
     * Start-up, when `restore` found the newest confirmed copy in the database. The document goes
     * to `load` as in `restore`; a failure is thrown (the copy stays in the database).
     * @returns {Promise<{restored: boolean, camera: object|null}>}
     */
    async restoreLarge(load) {
      const value = await large.get(LARGE_KEY);
      if (!value || typeof value.text !== "string") return { restored: false, camera: null };
      load(JSON.parse(value.text));
      let camera = null;
      cameraText = readText(storage, CAMERA_KEY);
      if (cameraText !== null) {
        try {
          camera = JSON.parse(cameraText);
        } catch {
          camera = null;
        }
      }
      return { restored: true, camera };
    },

    /**
     * The automatic copy after a change: written and confirmed, unless another tab has written
     * the copy since or a damaged copy waits under its key. A refused copy is rescued. A project
     * too large for local storage is copied to the database: the result is then "pending", with
     * `later` resolving to the confirmed (or refused) result.
     * @returns {import("./local-copy.js").LocalCopyResult | {saved: false, reason: "elsewhere"|"held", cameraSaved: false}}
     */
    save(doc, camera) {
      if (elsewhere || held) {
        unsaved = true;
        return { saved: false, reason: elsewhere ? "elsewhere" : "held", cameraSaved: false };
      }
      const result = saveLocalCopy(storage, doc, camera);
      if (!result.saved && result.reason === "quota" && large) {
        let text = null;
        try {
          text = JSON.stringify(doc);
        } catch (err) {
          log(err);
        }
        if (text !== null && text.length >= LARGE_COPY_CHARS) {
          unsaved = true;
          return { saved: false, reason: "pending", cameraSaved: false, later: saveLarge(doc, text, camera) };
        }
      }
      unsaved = !result.saved;
      if (result.cameraSaved) cameraText = cameraRecord(camera);
      record(result);
      if (!result.saved) rescueDocument(doc);
      if (result.saved && large && largeTurn > 0) {
        // The project fits local storage again: a large copy still under way gives way to this one.
        largeTurn++;
        largeChain = largeChain.then(() => large.remove(LARGE_KEY)).catch(log);
      }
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
      if (newValue === null || elsewhere) return false;
      if (key === COPY_STATE_KEY) {
        // A large copy is written to the database, which sends no event: its state record does.
        let state;
        try {
          state = JSON.parse(newValue);
        } catch {
          return false;
        }
        if (state?.store !== "database" || state.unconfirmedSince) return false;
      } else if (key !== DOCUMENT_KEY) return false;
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
      await largeChain;
      while (rescuing) await rescuing;
    },
  };
}
