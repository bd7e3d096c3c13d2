// Saving the drawing off the input path. A change only counts itself here; the drawing is written
// once the change is on screen and editing pauses (a short debounce, never longer than a few
// seconds while edits keep coming), and at once when the page is hidden or left and before the
// whole drawing is replaced.
//
// Where it goes: a drawing whose JSON text fits comfortably in local storage is written there
// under the keys of the previous versions (`ulmacad-drawing`, `ulmacad-units`) and read back.
// A larger one, or one that local storage refuses, goes to the drawing store (a browser database)
// in chunks, of which a save writes only those that changed. Leaving the page cannot wait for the
// database, so the chunks not yet confirmed there go to local storage as a journal, which the next
// start applies on top of the stored chunks.
//
// Every save carries the change number `seq`; start-up takes the newest state by that number.
// A change is "pending" until a write holding it is confirmed; the owner hears each confirmation.
import { createChunker, chunksLength, chunksText } from "./drawing-chunks.js";
import { currentCopies } from "./history.js";
import { STORAGE_KEYS, readStored, removeStored } from "./storage.js";

export const SAVE_DEBOUNCE_MS = 250;
export const SAVE_MAX_WAIT_MS = 2500;
/** Characters of drawing text kept in local storage at most (with room left for the previous copy). */
export const LOCAL_DRAWING_LIMIT = 2_000_000;
export const MANIFEST_VERSION = 1;

/**
 * @param {object} deps
 * @param {object} deps.doc            the drawing document
 * @param {object} deps.history        undo history (its record copies are the unit of change)
 * @param {(key: string, value: string) => boolean} deps.writeLocal  confirmed local write
 * @param {Storage} [deps.storage]
 * @param {{writeDrawing: Function}} [deps.store]  the drawing store, when the browser has one
 * @param {object} [deps.timers]
 * @param {() => number} deps.now
 * @param {(ok: boolean, seq: number) => void} deps.onResult  every finished save (ok: confirmed)
 * @param {(step: object[]) => void} deps.writePrevious  writes the previous-state copy of a step
 * @param {(message: string) => void} [deps.log]
 */
export function createDrawingSaver(deps) {
  const timers = deps.timers || globalThis;
  const log = deps.log || ((m) => console.warn(m));
  const chunker = createChunker();
  let seq = 0; // number of the newest change
  let confirmedSeq = 0; // newest change held by a confirmed write
  let debounce = null;
  let firstPending = null; // time of the oldest change not yet written
  let afterPaint = false;
  let held = false; // start-up has not decided yet what the stored drawing is
  let left = null; // undo step the latest change left behind, for the previous-state copy
  // the drawing store: keys of the chunks it holds, and the write in progress
  let storedKeys = new Set();
  let storeKnown = false; // false: the store may hold chunks of another session, cleared on first write
  let writing = null;
  let again = false;
  const waiters = []; // {at, resolve}: callers waiting for change `at` to be written or refused

  function settle(at, ok) {
    for (let i = waiters.length - 1; i >= 0; i--) {
      if (waiters[i].at <= at) waiters.splice(i, 1)[0].resolve(ok);
    }
  }
  const waitFor = (at) => new Promise((resolve) => waiters.push({ at, resolve }));

  const store = () => (deps.store && typeof deps.store.writeDrawing === "function" ? deps.store : null);

  function clearTimers() {
    if (debounce !== null) timers.clearTimeout(debounce);
    debounce = null;
  }

  /** A change happened: compare record copies once it is painted, write after the pause. */
  function schedule() {
    seq++;
    const t = deps.now();
    if (firstPending === null) firstPending = t;
    if (!afterPaint) {
      afterPaint = true;
      const compare = () =>
        timers.setTimeout(() => {
          afterPaint = false;
          if (!held) currentCopies(deps.history, deps.doc.objects);
        }, 0);
      if (typeof timers.requestAnimationFrame === "function") timers.requestAnimationFrame(compare);
      else compare();
    }
    clearTimers();
    const wait = Math.max(0, Math.min(SAVE_DEBOUNCE_MS, firstPending + SAVE_MAX_WAIT_MS - t));
    debounce = timers.setTimeout(() => {
      debounce = null;
      flush();
    }, wait);
  }

  function manifestFor(chunks, savedAt, at = seq) {
    return {
      version: MANIFEST_VERSION,
      seq: at,
      savedAt,
      units: deps.doc.units,
      count: deps.doc.objects.length,
      chunks: chunks.map((c) => c.key),
    };
  }

  function confirm(at, where) {
    if (at >= confirmedSeq) {
      confirmedSeq = at;
      writeHint(at, where);
    }
    if (confirmedSeq >= seq) firstPending = null;
    deps.onResult(true, at);
    settle(at, true);
  }

  function fail(at) {
    if (deps.storage && at >= confirmedSeq) {
      try {
        deps.storage.setItem(STORAGE_KEYS.savedAt, "0");
      } catch {
        // the failure itself is reported by the owner
      }
    }
    deps.onResult(false, at);
    settle(at, false);
  }

  /** Where the newest confirmed state is, so that start-up knows what to read. */
  function writeHint(at, where) {
    if (!deps.storage) return;
    const journal = readStored(deps.storage, STORAGE_KEYS.journal);
    if (journal !== null && where !== "journal" && journalSeq(journal) <= at) {
      removeStored(deps.storage, STORAGE_KEYS.journal);
    }
    try {
      deps.storage.setItem(STORAGE_KEYS.seq, `${at}@${where === "local" ? "local" : "indexeddb"}`);
    } catch {
      // start-up then reads both places
    }
  }

  /** Local storage: the keys of the previous versions, written and read back. */
  function writeLocal(chunks) {
    const savedAt = deps.now();
    const ok =
      deps.writeLocal(STORAGE_KEYS.drawing, chunksText(chunks)) && deps.writeLocal(STORAGE_KEYS.units, deps.doc.units);
    if (!ok) return false;
    try {
      deps.storage.setItem(STORAGE_KEYS.savedAt, String(savedAt));
    } catch {
      // start-up falls back on the change number
    }
    if (left) {
      deps.writePrevious(left);
      left = null;
    }
    return true;
  }

  /** The drawing store, one write at a time; a save asked for meanwhile follows it. */
  function writeStore() {
    if (writing) {
      again = true;
      return;
    }
    const s = store();
    const at = seq;
    const chunks = chunker.plan(currentCopies(deps.history, deps.doc.objects));
    const keys = new Set(chunks.map((c) => c.key));
    const put = chunks.filter((c) => !storedKeys.has(c.key)).map((c) => [c.key, c.text]);
    const remove = [...storedKeys].filter((k) => !keys.has(k));
    const manifest = manifestFor(chunks, deps.now(), at);
    const clear = !storeKnown;
    const all = clear ? chunks.map((c) => [c.key, c.text]) : put;
    writing = s.writeDrawing({ manifest, put: all, remove: clear ? [] : remove, clear }).then(
      () => {
        storedKeys = keys;
        storeKnown = true;
        // a local copy of an older, smaller state would only mislead an older version
        if (deps.storage && at >= confirmedSeq) {
          left = null;
          removeStored(deps.storage, STORAGE_KEYS.drawing);
          try {
            deps.storage.setItem(STORAGE_KEYS.savedAt, "0");
          } catch {
            // the change number decides at start-up
          }
        }
        confirm(at, "indexeddb");
        return true;
      },
      (err) => {
        log(`Dibujo no guardado en IndexedDB: ${err && err.message ? err.message : err}`);
        fail(at);
        return false;
      },
    );
    writing.finally(() => {
      writing = null;
      if (again) {
        again = false;
        if (seq > confirmedSeq) flush();
      }
    });
  }

  /**
   * Writes the drawing now. Resolves true once the newest change is confirmed (at once for local
   * storage), false when it could not be written.
   */
  function flush() {
    clearTimers();
    if (held) return Promise.resolve(false);
    if (seq <= confirmedSeq) return Promise.resolve(true);
    const at = seq;
    const done = waitFor(at);
    const chunks = chunker.plan(currentCopies(deps.history, deps.doc.objects));
    if (deps.storage && chunksLength(chunks) <= LOCAL_DRAWING_LIMIT && writeLocal(chunks)) confirm(at, "local");
    else if (store()) writeStore();
    else fail(at);
    return done;
  }

  /**
   * The page is being hidden or left: what is pending is written now, synchronously where it can
   * be (local storage, or the journal of chunks the drawing store does not hold yet), and the
   * drawing store is asked as well. Returns true when the newest change is confirmed already.
   */
  function flushForExit() {
    if (held || seq <= confirmedSeq) return true;
    clearTimers();
    const at = seq;
    const chunks = chunker.plan(currentCopies(deps.history, deps.doc.objects));
    if (deps.storage && chunksLength(chunks) <= LOCAL_DRAWING_LIMIT && writeLocal(chunks)) {
      confirm(at, "local");
      return true;
    }
    let journaled = false;
    if (deps.storage && store()) {
      const texts = {};
      for (const c of chunks) if (!storedKeys.has(c.key)) texts[c.key] = c.text;
      const journal = JSON.stringify({ manifest: manifestFor(chunks, deps.now(), at), chunks: texts });
      journaled = deps.writeLocal(STORAGE_KEYS.journal, journal);
      if (journaled) confirm(at, "journal");
    }
    if (store()) writeStore();
    return journaled;
  }

  return {
    schedule,
    flush,
    flushForExit,
    /** The undo step the latest change left behind (null: the replacement guard kept it). */
    noteLeft(step) {
      left = step;
    },
    /** Holds every write until start-up has restored the stored drawing. */
    hold() {
      held = true;
      clearTimers();
    },
    release() {
      held = false;
      if (seq > confirmedSeq) schedule();
    },
    /**
     * The state just restored from storage is confirmed as change `at`. `chunks` ({key, copies,
     * text}): the chunks it was read from; `storeKeys`: the chunk keys the drawing store holds
     * (null: not read, so the first write to the store clears what another session left there).
     */
    restored(at, { chunks = null, storeKeys = null } = {}) {
      seq = confirmedSeq = Math.max(0, Math.floor(Number(at) || 0));
      firstPending = null;
      if (chunks) chunker.seed(chunks);
      storeKnown = Array.isArray(storeKeys);
      storedKeys = new Set(storeKeys || []);
    },
    /** Chunks of the current list, for the recovery snapshot text. */
    chunks: () => chunker.plan(currentCopies(deps.history, deps.doc.objects)),
    get seq() {
      return seq;
    },
    get pending() {
      return seq > confirmedSeq;
    },
    get held() {
      return held;
    },
  };
}

/** Change number of a journal's text, 0 when unreadable. */
export function journalSeq(text) {
  const m = /"seq":(\d+)/.exec(String(text).slice(0, 200));
  return m ? Number(m[1]) : 0;
}
