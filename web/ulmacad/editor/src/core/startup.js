// Start-up: the drawing, units and layout state stored by the last session. Values that do not
// parse are ignored (an empty drawing, default layouts), never allowed to stop the page.
//
// The drawing may stand in three places: local storage (what fits there, and everything the
// previous versions wrote), the drawing store (a large drawing, in chunks, plus a journal in local
// storage of the chunks written on leaving the page), and the automatic recovery point. The local
// drawing is taken at once; then `chooseStored` compares the change numbers of all three and the
// newest confirmed state is restored. Editing waits for that decision, so nothing typed meanwhile
// can be saved over a newer stored drawing.
import { isCadUnit } from "../../../../common/cad-units.js";
import { createDrawingDocument } from "./drawing-document.js";
import { isRecord } from "./entity-records.js";
import { deepFreeze } from "./history.js";
import { MODEL_SPACE, applyLayoutState, ensurePaperLayout } from "./layouts.js";
import { RECOVERY_KEYS } from "./recovery-store.js";
import { acceptSnapshot, holdsShapes, snapshotSeq } from "./snapshots.js";
import { STORAGE_KEYS, readStored, readStoredJson } from "./storage.js";

/** The drawing document stored by the last session (a fresh one where nothing usable is stored). */
export function readStoredDrawing(storage) {
  const doc = createDrawingDocument();
  const units = readStored(storage, STORAGE_KEYS.units);
  if (isCadUnit(units)) doc.units = units;
  const objects = readStoredJson(storage, STORAGE_KEYS.drawing);
  if (Array.isArray(objects)) doc.objects = objects.filter(isRecord);
  const layoutText = readStored(storage, STORAGE_KEYS.layoutState);
  if (layoutText !== null) {
    try {
      applyLayoutState(doc, JSON.parse(layoutText));
    } catch (err) {
      console.warn("Configuración de papel omitida:", err.message);
    }
  }
  ensurePaperLayout(doc);
  if (doc.activeLayout !== MODEL_SPACE && !doc.layouts.some((l) => l.name === doc.activeLayout)) {
    doc.activeLayout = MODEL_SPACE;
  }
  return doc;
}

/** The change number and place of the newest confirmed save ("12@local"), or null. */
export function readSaveHint(storage) {
  const m = /^(\d+)@(local|indexeddb)$/.exec(readStored(storage, STORAGE_KEYS.seq) || "");
  return m ? { seq: Number(m[1]), where: m[2] } : null;
}

/**
 * Loads the stored session into the core; returns the number of entities restored.
 * `modelSpace`: open on model space whatever the stored state says (the stored state is kept).
 */
export function loadStoredDrawing(core, { modelSpace = false } = {}) {
  const storage = core.env.storage;
  const doc = readStoredDrawing(storage);
  if (modelSpace) doc.activeLayout = MODEL_SPACE;
  const count = core.load(doc);
  const hint = readSaveHint(storage);
  core.drawingSaver.restored(hint && hint.where === "local" ? hint.seq : 0);
  return count;
}

/**
 * Which stored state start-up takes: "local" (already loaded), "store" (the drawing store's
 * chunks), "journal" (the chunks on top of them written on leaving) or "point" (the automatic
 * recovery point). The highest change number wins, the local drawing on a tie; a recovery point
 * of an older version (no number) wins only where that version took it: after a failed local save.
 * @param {object} c
 * @param {number} c.localSeq         change number of the local drawing (0 when unknown)
 * @param {boolean} c.localFailed     the last local save failed ("ulmacad-drawing-saved-at" is "0")
 * @param {number|null} c.storeSeq    of the drawing store's manifest, null when none
 * @param {number|null} c.journalSeq  of a journal whose chunks are all at hand, else null
 * @param {number|null|undefined} c.pointSeq  of the recovery point: null for one without a number,
 *        undefined when there is none
 */
export function chooseStored({ localSeq, localFailed, storeSeq = null, journalSeq = null, pointSeq }) {
  let best = "local";
  let seq = localSeq;
  if (storeSeq !== null && storeSeq > seq) [best, seq] = ["store", storeSeq];
  if (journalSeq !== null && journalSeq > seq) [best, seq] = ["journal", journalSeq];
  if (pointSeq === null) {
    if (best === "local" && localFailed && seq === 0) best = "point";
  } else if (pointSeq !== undefined && pointSeq > seq) best = "point";
  return best;
}

/**
 * Records of a manifest's chunks, each parsed twice: once for the live list, once as the frozen
 * copies of the undo history, so the next save finds every chunk unchanged. Null when a chunk is
 * missing or broken.
 */
export function readChunks(manifest, textOf) {
  if (!manifest || !Array.isArray(manifest.chunks)) return null;
  const objects = [];
  const copies = [];
  const chunks = [];
  for (const key of manifest.chunks) {
    const text = textOf(key);
    if (typeof text !== "string") return null;
    let live;
    let frozen;
    try {
      live = JSON.parse(`[${text}]`);
      frozen = deepFreeze(JSON.parse(`[${text}]`));
    } catch {
      return null;
    }
    if (!live.every(isRecord)) return null;
    for (let i = 0; i < live.length; i++) {
      objects.push(live[i]);
      copies.push(frozen[i]);
    }
    chunks.push({ key, copies: frozen, text });
  }
  return { objects, copies, chunks };
}

function parseJournal(text) {
  if (text === null) return null;
  try {
    const journal = JSON.parse(text);
    if (!journal || typeof journal !== "object" || !journal.manifest || typeof journal.chunks !== "object") return null;
    return journal;
  } catch {
    return null;
  }
}

const seqOf = (manifest) => (manifest && Number.isInteger(manifest.seq) ? manifest.seq : null);

/**
 * After `loadStoredDrawing`: restores the newest confirmed state from wherever it is (see the
 * head of this file). Resolves to the place taken. `applyPoint(snapshot, owned)` restores a
 * recovery point as an undoable change.
 */
export async function restoreNewestDrawing(core, { applyPoint, log = (m) => console.warn(m) } = {}) {
  const storage = core.env.storage;
  const store = core.env.store;
  const saver = core.drawingSaver;
  const hint = readSaveHint(storage);
  const journalText = readStored(storage, STORAGE_KEYS.journal);
  saver.hold();
  let place;
  try {
    let stored = null;
    const wantStore = (hint && hint.where === "indexeddb") || journalText !== null;
    if (wantStore && store && typeof store.readDrawing === "function") {
      try {
        stored = await store.readDrawing();
      } catch (err) {
        log(`Dibujo de IndexedDB no leído: ${err.message}`);
      }
    }
    const texts = stored ? stored.texts : new Map();
    const journal = parseJournal(journalText);
    const journalUsable =
      journal && Array.isArray(journal.manifest.chunks)
        ? journal.manifest.chunks.every((k) => typeof (journal.chunks[k] ?? texts.get(k)) === "string")
        : false;
    // a recovery point can hold newer work only when the local drawing is not the newest save
    const localFailed = readStored(storage, STORAGE_KEYS.savedAt) === "0";
    let point;
    let pointSeq;
    if (localFailed && store && typeof store.get === "function") {
      try {
        point = await store.get(RECOVERY_KEYS.latest);
        pointSeq = holdsShapes(point) ? snapshotSeq(point) : undefined;
      } catch {
        pointSeq = undefined;
      }
    }
    place = chooseStored({
      localSeq: hint && hint.where === "local" ? hint.seq : 0,
      localFailed,
      storeSeq: stored ? seqOf(stored.manifest) : null,
      journalSeq: journalUsable ? seqOf(journal.manifest) : null,
      pointSeq,
    });
    const storeKeys = stored ? [...texts.keys()] : [];
    if (place === "store" || place === "journal") {
      const manifest = place === "store" ? stored.manifest : journal.manifest;
      const extra = place === "journal" ? journal.chunks : {};
      const read = readChunks(manifest, (k) => extra[k] ?? texts.get(k));
      if (!read) {
        log("Dibujo de IndexedDB incompleto: se conserva el del almacenamiento local");
        place = "local";
      } else {
        const doc = { ...core.doc, objects: read.objects };
        if (isCadUnit(manifest.units)) doc.units = manifest.units;
        core.load(doc, { copies: read.copies });
        saver.restored(manifest.seq, { chunks: read.chunks, storeKeys });
      }
    } else if (stored) {
      saver.restored(core.changeSeq, { storeKeys });
    }
    saver.release();
    if (store && typeof store.warm === "function") store.warm();
    if (place === "point") {
      const snapshot = acceptSnapshot(point);
      applyPoint(snapshot, typeof point === "string");
    }
    return place;
  } finally {
    if (saver.held) saver.release();
  }
}
