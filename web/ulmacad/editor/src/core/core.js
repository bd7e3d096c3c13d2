// The drawing core of the 2D editor: the one owner of the drawing document and of the page state
// around it (layers, selection, view, style, undo history, messages).
//
// Every change of the drawing goes through one door, `transaction(label, fn)`:
//   fn(objects) changes the entity list (and, for whole-drawing replacements, the other members of
//   `doc`) synchronously → the state before it becomes one undo step (redo emptied, 100 kept) →
//   "change" tells the painters which records moved or changed → the canvas is redrawn → once the
//   change is on screen and editing pauses, the drawing and the previous-state copy are written
//   (drawing-saver.js: local storage read back to confirm, or the drawing store for a large
//   drawing) and an automatic recovery point is scheduled. Until then the save is pending.
//   When fn throws, the document, the selection, both undo stacks and local storage are left
//   exactly as they were and the error is passed on. fn may not wait: a returned promise is
//   refused the same way, because a change held open across an `await` would let other edits
//   interleave with it (a progressive insertion shows a preview and commits once at the end).
//   A transaction started inside another joins it: one undo step and one save for both, and a
//   failure of the inner one fails the whole.
// Undo and redo are the history's own doors; `load` takes a stored drawing at start-up (no undo
// step, nothing saved); `setUnits` relabels the drawing (units are no part of an undo step).
//
// `createCadCore(env)` returns a frozen record of these services; the editor context adds the
// services of other files to it in one place (app/editor-context.js).
import { DEFAULT_CAD_UNIT, formatCadLength, isCadUnit } from "../../../../common/cad-units.js";
import { createDrawingDocument } from "./drawing-document.js";
import { appendAll, entitySpace, isRecord } from "./entity-records.js";
import { createEvents } from "../../../../common/event-hub.js";
import {
  captureStep,
  createHistory,
  currentCopies,
  markStale,
  pushStep,
  redoStep,
  restoreStep,
  undoStep,
} from "./history.js";
import { chunksText } from "./drawing-chunks.js";
import { createDrawingSaver } from "./drawing-saver.js";
import { listChange, wholeChange } from "./list-change.js";
import { createKeyBindings } from "./key-chords.js";
import { MODEL_SPACE, layoutStateRecord } from "./layouts.js";
import { GENERAL_LAYER, createLayerState, entityLayer, isEntityEditable, isEntityVisible } from "./layer-state.js";
import { createSelection, applySelection, clearSelection, newGroupId, selectedItems } from "./selection.js";
import { makeSnapshot, snapshotText } from "./snapshots.js";
import { STORAGE_KEYS, writeConfirmed } from "./storage.js";
import { SINGLE_TAB } from "./tab-guard.js";
import { createView } from "./view-state.js";

export const LOCAL_SAVE_FAILED =
  "No se pudo guardar la copia local. Descarga una copia del proyecto y comprueba el espacio o los permisos del navegador.";
export const CHANGE_MAY_NOT_WAIT = "Un cambio del dibujo debe completarse sin esperas";
export const CHANGE_IN_PROGRESS = "No se puede deshacer ni cargar mientras se aplica un cambio";
export const DRAWING_LOADING = "El dibujo guardado todavía se está cargando; inténtalo de nuevo en un momento";
export const LOCAL_PENDING = " · guardado local pendiente";

/** Painting order of overlays above the entities (lower first). */
export const OVERLAY_ORDER = Object.freeze({
  hatchPreview: 10,
  grips: 20,
  snap: 30,
  selectionWindow: 40,
  modifyPreview: 50,
  insertionPreview: 55,
  rubberBand: 60,
  mepPreview: 70,
  polyline: 80,
  startMark: 90,
  crosshair: 100,
  dynamicInput: 110,
});
/** Painting order of underlays below the entities. */
export const UNDERLAY_ORDER = Object.freeze({ map: 10, grid: 20 });

export const DEFAULT_STYLE = Object.freeze({ color: "#dce8f5", lineweight: 0.25, linetype: "CONTINUOUS" });

const cloneJson = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));
const isThenable = (value) => !!value && typeof value.then === "function";

/**
 * @param {object} env  the page's services; every member is optional in tests
 * @param {Storage} env.storage          local storage
 * @param {{get, put}} env.store         recovery store (and drawing store: readDrawing, writeDrawing)
 * @param {(m: string) => void} env.alert
 * @param {(m: string) => boolean} env.confirm
 * @param {(m: string, v?: string) => string|null} env.prompt
 * @param {(name: string, text: string, type: string) => boolean} env.download
 * @param {() => number} env.now
 */
export function createCadCore(env = {}) {
  const events = createEvents();
  const doc = createDrawingDocument();
  const layers = createLayerState();
  const selection = createSelection();
  const history = createHistory();
  // records found changed when the undo copies are compared: painting caches follow them
  history.onFresh = (indices) => events.emit("recordschanged", indices);
  const view = createView();
  const style = { ...DEFAULT_STYLE };
  const overlays = [];
  const underlays = [];
  const now = () => (env.now ? env.now() : Date.now());
  // Another tab that wrote the drawing after this one owns it: this tab then writes nothing.
  const tabGuard = env.tabGuard || SINGLE_TAB;

  let revision = 0;
  let status = "";
  let prompt = "";
  let localSaveFailed = false;
  let open = null; // the transaction in progress: {label, failure}
  let statusOnSave = null; // {pending, done}: the status to take once the pending save is confirmed
  let lastSaveOk = true; // the last finished save of the drawing was confirmed
  // A write refused for lack of room is not retried with a text as long or longer during this
  // page load: on a large drawing each attempt would cost a copy of megabytes for nothing.
  let refusedLength = Infinity;

  // ---- messages -------------------------------------------------------------------------------
  const alert = (message) => (env.alert ? env.alert(message) : undefined);
  const confirm = (message) => (env.confirm ? !!env.confirm(message) : true);
  const askText = (message, value = "") => (env.prompt ? env.prompt(message, value) : null);
  function setStatus(text) {
    status = String(text);
    events.emit("status", status);
  }
  function setPrompt(text) {
    prompt = String(text);
    events.emit("prompt", prompt);
  }
  const requestRedraw = () => events.emit("redraw");
  const requestOverlay = () => events.emit("overlay");
  /** Caches keyed by the revision (snap and paint indices, the record copies) start afresh. */
  function markChanged() {
    revision++;
    markStale(history);
  }

  // ---- storage --------------------------------------------------------------------------------
  function reportStorageFailure() {
    if (localSaveFailed || !tabGuard.mayWrite()) return;
    localSaveFailed = true;
    alert(LOCAL_SAVE_FAILED);
  }

  /** Local-storage write, read back to confirm; false when refused. */
  function writeLocal(key, value) {
    if (!env.storage || value.length >= refusedLength || !tabGuard.mayWrite()) return false;
    const ok = writeConfirmed(env.storage, key, value);
    if (!ok) refusedLength = Math.min(refusedLength, value.length);
    return ok;
  }

  function writePrevious(text) {
    const ok = writeLocal(STORAGE_KEYS.previous, text);
    if (!ok) reportStorageFailure();
    return ok;
  }

  const saver = createDrawingSaver({
    doc,
    history,
    storage: env.storage,
    store: env.store,
    timers: env.timers,
    now,
    log: env.log,
    writeLocal,
    // the state the latest change left behind, with the document's other members as they are
    writePrevious: (step) => writePrevious(snapshotText(makeSnapshot({ ...doc, objects: step }, now()))),
    onResult(ok) {
      lastSaveOk = ok;
      if (!ok) reportStorageFailure();
      else if (!saver.pending && statusOnSave) {
        if (status === statusOnSave.pending) setStatus(statusOnSave.done);
        statusOnSave = null;
      }
      events.emit("saved", ok);
    },
  });

  /**
   * Recovery snapshot of the document as stored text. The entity list's text is put together
   * from the chunks of the saved form, so only records changed since the last save are serialised.
   */
  const currentSnapshotText = (savedAt = now()) =>
    snapshotText(makeSnapshot(doc, savedAt, saver.seq), chunksText(saver.chunks()));

  /**
   * A change of the drawing is to be saved: written once it is on screen and editing pauses
   * (`flushDrawing` writes at once). The save is pending until confirmed (`savePending`, and the
   * status of `statusAfterSave`); the answer is false when the storage refused the last save,
   * so this one is not expected to succeed either.
   */
  function save() {
    if (!tabGuard.claim()) return false;
    saver.schedule();
    events.emit("savepending");
    return lastSaveOk;
  }

  /**
   * Status of a change whose save is pending: `pending` now, `done` once the save is confirmed
   * (when nothing else took the status line meanwhile).
   */
  function statusAfterSave(done, pending = `${done}${LOCAL_PENDING}`) {
    if (!saver.pending) {
      statusOnSave = null;
      setStatus(done);
      return;
    }
    statusOnSave = { pending, done };
    setStatus(pending);
  }

  function saveLayoutState() {
    const ok = writeLocal(STORAGE_KEYS.layoutState, JSON.stringify(layoutStateRecord(doc)));
    if (!ok) reportStorageFailure();
    return ok;
  }

  // ---- the one door ---------------------------------------------------------------------------
  /**
   * Runs `fn(objects)` as one change of the drawing (see the head of this file). `options.previous`
   * false skips the previous-state copy when the replacement guard has just kept one. Returns
   * the answer of `save` (a joined transaction answers true: the outer one saves).
   */
  function transaction(label, fn, options = {}) {
    if (typeof label !== "string" || !label) throw new TypeError("Un cambio del dibujo necesita un nombre");
    if (typeof fn !== "function") throw new TypeError("Un cambio del dibujo necesita una función");
    if (open) return joined(fn);
    if (saver.held) throw new Error(DRAWING_LOADING);

    const keepPrevious = options.previous !== false;
    const step = captureStep(history, doc.objects, label);
    const members = {};
    for (const key of Object.keys(doc)) if (key !== "objects") members[key] = cloneJson(doc[key]);
    const chosen = { selected: selection.selected, selectedSet: new Set(selection.selectedSet) };
    const refs = doc.objects.slice();
    open = { label, failure: null };
    try {
      const result = fn(doc.objects);
      if (isThenable(result)) {
        result.then(undefined, () => {}); // its failure is reported here, not as an unhandled one
        throw new Error(CHANGE_MAY_NOT_WAIT);
      }
      if (open.failure) throw open.failure;
    } catch (err) {
      open = null;
      doc.objects = restoreStep(history, step);
      for (const key of Object.keys(doc)) if (key !== "objects" && !(key in members)) delete doc[key];
      for (const [key, value] of Object.entries(members)) doc[key] = value;
      selection.selected = chosen.selected;
      selection.selectedSet = chosen.selectedSet;
      markChanged();
      events.emit("selectionchange");
      requestRedraw();
      throw err;
    }
    open = null;
    pushStep(history, step);
    markChanged();
    saver.noteLeft(keepPrevious ? step.records : null);
    // records changed in place are not told by identity; those of the selection are the likely ones
    const sameMembers = Object.entries(members).every(([k, v]) => JSON.stringify(v) === JSON.stringify(doc[k]));
    const change = sameMembers
      ? listChange(
          refs,
          doc.objects,
          [...selection.selectedSet, selection.selected],
          [...chosen.selectedSet, chosen.selected],
        )
      : wholeChange(refs, doc.objects);
    events.emit("change", change, revision);
    const saved = save();
    requestRedraw();
    return saved;
  }

  function joined(fn) {
    const outer = open;
    try {
      const result = fn(doc.objects);
      if (isThenable(result)) {
        result.then(undefined, () => {});
        throw new Error(CHANGE_MAY_NOT_WAIT);
      }
    } catch (err) {
      outer.failure = outer.failure || err;
      throw err;
    }
    return true;
  }

  function refuseWhileOpen() {
    if (open) throw new Error(CHANGE_IN_PROGRESS);
  }

  // ---- undo -----------------------------------------------------------------------------------
  function replaceObjects(objects) {
    const refs = doc.objects;
    doc.objects = objects;
    clearSelection(selection);
    const restored = history.current; // the step just restored describes the new list exactly
    markChanged();
    history.current = restored;
    // a record restored from the step is a fresh object wherever it differs: identity tells all
    events.emit("change", listChange(refs, objects), revision);
    events.emit("selectionchange");
  }

  function stepBack(stack, other, take, emptyMessage, doneMessage) {
    refuseWhileOpen();
    if (saver.held) throw new Error(DRAWING_LOADING);
    if (!stack.length) {
      setStatus(emptyMessage);
      return false;
    }
    replaceObjects(take(history, doc.objects));
    saver.noteLeft(other.at(-1).records); // the state left is the step just pushed on the other stack
    save();
    requestRedraw();
    statusAfterSave(doneMessage());
    return true;
  }

  const undo = () =>
    stepBack(
      history.undo,
      history.redo,
      undoStep,
      "No hay nada que deshacer",
      () => `Deshacer · ${history.undo.length} pasos disponibles`,
    );
  const redo = () =>
    stepBack(
      history.redo,
      history.undo,
      redoStep,
      "No hay nada que rehacer",
      () => `Rehacer · ${history.redo.length} pasos disponibles`,
    );

  /**
   * Takes a drawing read at start-up: the given members replace those of the document; no undo
   * step, nothing written. `copies`: frozen copies of the records, as the undo history keeps them,
   * when the caller made them already (they must match the records one for one).
   */
  function load(record, { copies = null } = {}) {
    refuseWhileOpen();
    if (!isRecord(record)) throw new TypeError("Dibujo no válido");
    for (const key of Object.keys(doc)) delete doc[key];
    Object.assign(doc, createDrawingDocument(), record);
    doc.objects = (Array.isArray(doc.objects) ? doc.objects : []).filter(isRecord);
    clearSelection(selection);
    markChanged();
    if (copies && copies.length === doc.objects.length) {
      doc.objects.forEach((live, i) => history.copies.set(live, copies[i]));
      history.current = Object.freeze(copies);
    }
    events.emit("change", wholeChange([], doc.objects), revision);
    events.emit("documentreplaced");
    requestRedraw();
    return doc.objects.length;
  }

  // ---- selection ------------------------------------------------------------------------------
  const currentSelection = () => selectedItems(selection, doc.objects.length);
  function choose(indices, additive = false) {
    const result = applySelection(selection, doc.objects, indices, additive, {
      hiddenLayers: layers.hiddenLayers,
      lockedLayers: layers.lockedLayers,
      editingBlockId: selection.editingBlockId,
    });
    events.emit("selectionchange");
    requestRedraw();
    return result;
  }
  /** Exactly these indices, without widening to groups (linked elements, layer changes). */
  function selectExactly(indices) {
    const keep = [...new Set(indices)].filter((i) => Number.isInteger(i) && i >= 0 && i < doc.objects.length);
    selection.selectedSet = new Set(keep);
    selection.selected = keep.length ? Math.max(...keep) : -1;
    events.emit("selectionchange");
    requestRedraw();
  }
  function unselect() {
    clearSelection(selection);
    events.emit("selectionchange");
    requestRedraw();
  }

  // ---- changes built on the door --------------------------------------------------------------
  /** Appends entities as one undo step and selects them; returns their indices. */
  function addEntities(list, message) {
    const records = (Array.isArray(list) ? list : [list]).filter(isRecord);
    if (!records.length) return [];
    let indices = [];
    transaction(message || "Entidades añadidas", (objects) => {
      const first = objects.length;
      appendAll(objects, records);
      indices = records.map((_, k) => first + k);
    });
    if (message) statusAfterSave(message);
    choose(indices);
    return indices;
  }

  /** Removes the selected entities as one undo step. */
  function deleteSelection() {
    const items = currentSelection();
    if (!items.length) return 0;
    const message = items.length === 1 ? "Objeto eliminado" : `${items.length} objetos eliminados`;
    transaction(message, (objects) => {
      for (let k = items.length - 1; k >= 0; k--) objects.splice(items[k], 1);
    });
    statusAfterSave(message);
    unselect();
    return items.length;
  }

  /** Style of a new entity on `layer` from the ribbon's colour, lineweight and line type. */
  function currentStyle(layer = layers.current) {
    let color = String(style.color || DEFAULT_STYLE.color).toLowerCase();
    if (color === DEFAULT_STYLE.color && layer !== GENERAL_LAYER) color = layers.colors[layer] || color;
    return {
      layer,
      color,
      lineweight: Number.isFinite(style.lineweight) ? style.lineweight : DEFAULT_STYLE.lineweight,
      linetype: style.linetype || DEFAULT_STYLE.linetype,
    };
  }

  /** Relabels the drawing: stored coordinates never change with the unit. */
  function setUnits(unit) {
    if (!isCadUnit(unit)) throw new Error(`Unidad no válida: ${unit}. Usa m, cm o mm`);
    doc.units = unit;
    const saved = save();
    events.emit("unitschange", unit);
    requestRedraw();
    return saved;
  }

  // ---- painting hooks -------------------------------------------------------------------------
  function addPainter(list, paint, order) {
    const entry = { paint, order };
    list.push(entry);
    list.sort((a, b) => a.order - b.order);
    return () => {
      const i = list.indexOf(entry);
      if (i >= 0) list.splice(i, 1);
    };
  }

  return Object.freeze({
    env,
    doc,
    layers,
    selection,
    history,
    view,
    style,
    keys: createKeyBindings(),
    get revision() {
      return revision;
    },
    get status() {
      return status;
    },
    get prompt() {
      return prompt;
    },
    on: events.on,
    emit: events.emit,
    // messages
    setStatus,
    setPrompt,
    alert,
    confirm,
    askText,
    // painting
    requestRedraw,
    requestOverlay,
    markChanged,
    overlays,
    underlays,
    /** paint(ctx, frame) above the entities; returns a function that removes it. */
    addOverlay: (paint, order = OVERLAY_ORDER.crosshair) => addPainter(overlays, paint, order),
    /**
     * paint(ctx, frame) below the entities; a painter that returns true covers the canvas with a
     * map, which later underlays read as `frame.mapShown`.
     */
    addUnderlay: (paint, order = UNDERLAY_ORDER.grid) => addPainter(underlays, paint, order),
    // storage
    writeLocal,
    snapshotText: currentSnapshotText,
    save,
    saveLayoutState,
    statusAfterSave,
    /** Writes the drawing now; resolves true once it is confirmed stored. */
    flushDrawing: () => saver.flush(),
    /** Leaving the page: writes what it can synchronously; true when nothing is left pending. */
    flushForExit: () => saver.flushForExit(),
    /** True while a change of the drawing is not confirmed stored. */
    get savePending() {
      return saver.pending;
    },
    /** Change number of the newest change (start-up compares stored states by it). */
    get changeSeq() {
      return saver.seq;
    },
    drawingSaver: saver,
    /** The record copies of the undo history, compared afresh where a change was reported. */
    recordCopies: () => currentCopies(history, doc.objects),
    // changes
    transaction,
    undo,
    redo,
    load,
    addEntities,
    addEntity: (entity, message) => addEntities([entity], message)[0] ?? -1,
    deleteSelection,
    setUnits,
    currentStyle,
    newGroupId: () => newGroupId(now()),
    formatLength: (value, decimals = 2) => formatCadLength(value, doc.units || DEFAULT_CAD_UNIT, decimals),
    // selection
    selectedItems: currentSelection,
    applySelection: choose,
    selectExactly,
    clearSelection: unselect,
    isVisible: (entity) => isEntityVisible(layers, entity),
    isEditable: (entity) => isEntityEditable(layers, entity),
    entityLayer,
    inActiveSpace: (entity) => entitySpace(entity) === (doc.activeLayout || MODEL_SPACE),
  });
}
