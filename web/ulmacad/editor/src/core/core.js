// The 2D editor core: the one owner of the drawing document and of the page state around it.
//
// Every feature built into the editor bundle (command line, drawing tools, snaps, modify tools)
// is installed with this object; tool modules loaded as separate scripts reach it only through
// the published globals (UlmaCadCivilAPI, UlmaCadFileCore).
//
// Interface for built-in features (`core`):
//   state      core.doc (objects, units, layouts, layoutViewportRecords, activeLayout,
//              hideModelAnnotations, geolocation), core.layers (colors, list, current,
//              hiddenLayers, lockedLayers), core.selection ({selected, selectedSet}), core.history,
//              core.view ({zoom, offset, width, height}), core.style (drawing colour, lineweight,
//              linetype of the ribbon), core.toolState ({tool}), core.revision (bumped per change)
//   changes    core.addEntity(entity, message) / core.addEntities(list, message) → index / indices:
//              one undo step, save, select the new entities, redraw, status.
//              core.change(fn, message): one undo step around fn(objects); if fn throws, the
//              drawing and both stacks are put back as they were and the error is passed on.
//              Lower level: checkpoint(), save(), markChanged(); undo(), redo(),
//              pushReplacementUndo(); deleteSelection(); currentStyle(layer); newGroupId().
//   selection  selectedItems(), applySelection(indices, additive), clearSelection(),
//              isVisible(entity), isEditable(entity), editingBlockId
//   messages   setStatus(text), setPrompt(text), alert/confirm/prompt (the page's dialogs)
//   painting   requestRedraw() after the drawing or view changed; requestOverlay() when only
//              previews, markers or the crosshair changed. addOverlay(paint, order) and
//              addUnderlay(paint, order): paint(ctx, frame) with frame {view, toScreen(x, y),
//              toDrawing(sx, sy), light, core}; OVERLAY_ORDER gives the painting order.
//              paintEntity(ctx, entity, {selected, preview}) paints one record with the view;
//              resolveCadColor(entity), boundsPoints(entity), cadTextBoundsWorld(entity).
//   view       toScreen(x, y), toDrawing(sx, sy), zoomAt(sx, sy, factor), zoomBy(factor),
//              panBy(dx, dy), zoomExtents(), setView(center, zoom)
//   tools      registerTool(name, tool): tool = {activate(options), deactivate(), pointerDown(ev),
//              pointerMove(ev), pointerUp(ev), doubleClick(ev), prompt()} (all optional);
//              setTool(name, options) → boolean; events "beforetoolchange" and "toolchange".
//   input      core.on("pointerdown" | "pointermove" | "pointerup" | "dblclick" | "contextmenu" |
//              "keydown", handler, priority): handler(ev) returning true consumes the event
//              before the active tool. Pointer events carry {sx, sy, x, y, button, buttons,
//              shiftKey, ctrlKey, altKey, metaKey, pointerType, original}. core.keys.bind(chord,
//              action, {inEmptyField}) binds a key chord ("Ctrl+Z", "Delete", "F12").
//   events     core.on(name, fn) / core.emit(name, ...): "status", "prompt", "redraw", "overlay",
//              "documentreplaced", "unitschange", "layerschange", "selectionchange", "saved".
import { DEFAULT_CAD_UNIT, formatCadLength, isCadUnit } from "../../../../common/cad-units.js";
import { createDrawingDocument } from "./document.js";
import { appendAll, entitySpace, isRecord } from "./entities.js";
import { createEvents } from "./events.js";
import { createHistory, pushUndo, redoStep, restoreStep, undoStep } from "./history.js";
import { createKeymap } from "./keymap.js";
import { MODEL_SPACE, layoutStateRecord } from "./layouts.js";
import { GENERAL_LAYER, createLayerState, entityLayer, isEntityEditable, isEntityVisible } from "./layers.js";
import { createSelection, applySelection, clearSelection, newGroupId, selectedItems } from "./selection.js";
import { makeSnapshot, snapshotText } from "./snapshots.js";
import { STORAGE_KEYS, writeConfirmed } from "./storage.js";
import { createView } from "../view/view.js";

export const LOCAL_SAVE_FAILED =
  "No se pudo guardar la copia local. Descarga una copia del proyecto y comprueba el espacio o los permisos del navegador.";

/** Painting order of overlays above the entities (lower first). */
export const OVERLAY_ORDER = Object.freeze({
  hatchPreview: 10,
  grips: 20,
  snap: 30,
  selectionWindow: 40,
  modifyPreview: 50,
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

/**
 * @param {object} env  the page's services; every member is optional in tests
 * @param {Storage} env.storage          local storage
 * @param {{get, put}} env.store         recovery store
 * @param {(m: string) => void} env.alert
 * @param {(m: string) => boolean} env.confirm
 * @param {(m: string, v?: string) => string|null} env.prompt
 * @param {(name: string, text: string, type: string) => boolean} env.download
 * @param {() => number} env.now
 */
export function createCadCore(env = {}) {
  const events = createEvents();
  const core = {
    env,
    doc: createDrawingDocument(),
    layers: createLayerState(),
    selection: createSelection(),
    history: createHistory(),
    view: createView(),
    style: { ...DEFAULT_STYLE },
    toolState: { tool: "line" },
    tools: new Map(),
    keys: createKeymap(),
    overlays: [],
    underlays: [],
    editingBlockId: null,
    revision: 0,
    status: "",
    prompt: "",
    localSaveFailed: false,
    on: events.on,
    emit: events.emit,
  };
  const now = () => (env.now ? env.now() : Date.now());
  let savedJson = null; // serialised entity list as last saved, valid while the revision holds
  let savedRevision = -1;
  // A write refused for lack of room is not retried with a text as long or longer during this
  // page load: on a large drawing each attempt would cost a copy of megabytes for nothing.
  let refusedLength = Infinity;

  core.alert = (message) => (env.alert ? env.alert(message) : undefined);
  core.confirm = (message) => (env.confirm ? !!env.confirm(message) : true);
  core.askText = (message, value = "") => (env.prompt ? env.prompt(message, value) : null);

  core.setStatus = (text) => {
    core.status = String(text);
    events.emit("status", core.status);
  };
  core.setPrompt = (text) => {
    core.prompt = String(text);
    events.emit("prompt", core.prompt);
  };
  core.requestRedraw = () => events.emit("redraw");
  core.requestOverlay = () => events.emit("overlay");
  core.markChanged = () => {
    core.revision++;
  };

  // ---- storage --------------------------------------------------------------------------------
  function reportStorageFailure() {
    if (core.localSaveFailed) return;
    core.localSaveFailed = true;
    core.alert(LOCAL_SAVE_FAILED);
  }

  function entitiesJson() {
    if (savedRevision === core.revision && savedJson !== null) return savedJson;
    return JSON.stringify(core.doc.objects);
  }

  /** Local-storage write, read back to confirm; false when refused. */
  core.writeLocal = (key, value) => {
    if (!env.storage || value.length >= refusedLength) return false;
    const ok = writeConfirmed(env.storage, key, value);
    if (!ok) refusedLength = Math.min(refusedLength, value.length);
    return ok;
  };

  /** Recovery snapshot of the document as stored text, serialised afresh. */
  core.snapshotText = (savedAt = now()) => snapshotText(makeSnapshot(core.doc, savedAt));

  /** Writes the entity list and units; then schedules an automatic recovery point. */
  core.save = () => {
    const json = JSON.stringify(core.doc.objects);
    savedJson = json;
    savedRevision = core.revision;
    const ok = core.writeLocal(STORAGE_KEYS.drawing, json) && core.writeLocal(STORAGE_KEYS.units, core.doc.units);
    if (env.storage) {
      try {
        env.storage.removeItem(STORAGE_KEYS.savedAt);
        env.storage.setItem(STORAGE_KEYS.savedAt, ok ? String(now()) : "0");
      } catch {
        // the stamp only helps start-up choose; the failure itself is reported below
      }
    }
    if (!ok) reportStorageFailure();
    if (core.autosave) core.autosave.noteChange();
    events.emit("saved", ok);
    return ok;
  };

  /** The state before the change about to happen, as the previous-state copy. */
  // The state before a change is the state last saved: its text is reused when nothing changed
  // since, which halves the serialising work of every edit on a large drawing.
  function writePreviousBackup() {
    const text = snapshotText(makeSnapshot(core.doc, now()), entitiesJson());
    const ok = core.writeLocal(STORAGE_KEYS.previous, text);
    if (!ok) reportStorageFailure();
    return ok;
  }

  core.saveLayoutState = () => {
    const ok = core.writeLocal(STORAGE_KEYS.layoutState, JSON.stringify(layoutStateRecord(core.doc)));
    if (!ok) reportStorageFailure();
    return ok;
  };

  // ---- undo -----------------------------------------------------------------------------------
  /** Called before every change: previous-state copy, undo step, redo emptied. */
  core.checkpoint = () => {
    const backup = writePreviousBackup();
    pushUndo(core.history, core.doc.objects);
    return backup;
  };

  /** Undo step for a whole-drawing replacement (the guard already kept the copy). */
  core.pushReplacementUndo = () => pushUndo(core.history, core.doc.objects);

  function replaceObjects(objects) {
    core.doc.objects = objects;
    clearSelection(core.selection);
    core.markChanged();
    events.emit("selectionchange");
  }

  core.undo = () => {
    if (!core.history.undo.length) {
      core.setStatus("No hay nada que deshacer");
      return false;
    }
    writePreviousBackup();
    replaceObjects(undoStep(core.history, core.doc.objects));
    const saved = core.save();
    core.requestRedraw();
    core.setStatus(
      `Deshacer · ${core.history.undo.length} pasos disponibles${saved ? "" : " · guardado local pendiente"}`,
    );
    return true;
  };

  core.redo = () => {
    if (!core.history.redo.length) {
      core.setStatus("No hay nada que rehacer");
      return false;
    }
    writePreviousBackup();
    replaceObjects(redoStep(core.history, core.doc.objects));
    const saved = core.save();
    core.requestRedraw();
    core.setStatus(
      `Rehacer · ${core.history.redo.length} pasos disponibles${saved ? "" : " · guardado local pendiente"}`,
    );
    return true;
  };

  /**
   * One undo step around `fn(objects)`. A throwing change leaves the drawing and both stacks
   * exactly as they were. Returns whether the local save succeeded.
   */
  core.change = (fn, message) => {
    const undoBefore = core.history.undo.slice();
    const redoBefore = core.history.redo.slice();
    core.checkpoint();
    try {
      fn(core.doc.objects);
    } catch (err) {
      core.doc.objects = restoreStep(core.history, core.history.undo[core.history.undo.length - 1]);
      core.history.undo = undoBefore;
      core.history.redo = redoBefore;
      core.markChanged();
      core.requestRedraw();
      throw err;
    }
    core.markChanged();
    const saved = core.save();
    core.requestRedraw();
    if (message) core.setStatus(saved ? message : `${message} · guardado local pendiente`);
    return saved;
  };

  /** Appends entities as one undo step and selects them; returns their indices. */
  core.addEntities = (list, message) => {
    const records = (Array.isArray(list) ? list : [list]).filter(isRecord);
    if (!records.length) return [];
    const first = core.doc.objects.length;
    core.change((objects) => appendAll(objects, records), message);
    const indices = records.map((_, k) => first + k);
    core.applySelection(indices);
    return indices;
  };
  core.addEntity = (entity, message) => core.addEntities([entity], message)[0] ?? -1;

  // ---- selection ------------------------------------------------------------------------------
  core.selectedItems = () => selectedItems(core.selection, core.doc.objects.length);
  core.applySelection = (indices, additive = false) => {
    const result = applySelection(core.selection, core.doc.objects, indices, additive, {
      hiddenLayers: core.layers.hiddenLayers,
      lockedLayers: core.layers.lockedLayers,
      editingBlockId: core.editingBlockId,
    });
    events.emit("selectionchange");
    core.requestRedraw();
    return result;
  };
  core.clearSelection = () => {
    clearSelection(core.selection);
    events.emit("selectionchange");
    core.requestRedraw();
  };
  core.isVisible = (entity) => isEntityVisible(core.layers, entity);
  core.isEditable = (entity) => isEntityEditable(core.layers, entity);
  core.entityLayer = entityLayer;
  core.inActiveSpace = (entity) => entitySpace(entity) === (core.doc.activeLayout || MODEL_SPACE);

  /** Removes the selected entities as one undo step. */
  core.deleteSelection = () => {
    const items = core.selectedItems();
    if (!items.length) return 0;
    const message = items.length === 1 ? "Objeto eliminado" : `${items.length} objetos eliminados`;
    core.change((objects) => {
      for (let k = items.length - 1; k >= 0; k--) objects.splice(items[k], 1);
    }, message);
    core.clearSelection();
    return items.length;
  };

  // ---- style ----------------------------------------------------------------------------------
  /** Style of a new entity on `layer` from the ribbon's colour, lineweight and line type. */
  core.currentStyle = (layer = core.layers.current) => {
    let color = String(core.style.color || DEFAULT_STYLE.color).toLowerCase();
    if (color === DEFAULT_STYLE.color && layer !== GENERAL_LAYER) color = core.layers.colors[layer] || color;
    return {
      layer,
      color,
      lineweight: Number.isFinite(core.style.lineweight) ? core.style.lineweight : DEFAULT_STYLE.lineweight,
      linetype: core.style.linetype || DEFAULT_STYLE.linetype,
    };
  };
  core.newGroupId = () => newGroupId(now());

  // ---- units ----------------------------------------------------------------------------------
  /** Relabels the drawing: stored coordinates never change with the unit. */
  core.setUnits = (unit) => {
    if (!isCadUnit(unit)) throw new Error(`Unidad no válida: ${unit}. Usa m, cm o mm`);
    core.doc.units = unit;
    const saved = core.save();
    events.emit("unitschange", unit);
    core.requestRedraw();
    return saved;
  };
  core.formatLength = (value, decimals = 2) => formatCadLength(value, core.doc.units || DEFAULT_CAD_UNIT, decimals);

  // ---- tools ----------------------------------------------------------------------------------
  core.registerTool = (name, tool = {}) => {
    core.tools.set(name, tool);
  };
  core.activeTool = () => core.toolState.tool;
  /** Switches tool; refused in paper space for anything but `select`. */
  core.setTool = (name, options = {}) => {
    if (core.doc.activeLayout !== MODEL_SPACE && name !== "select") {
      core.setStatus("Vista papel: vuelve a Modelo para editar el dibujo");
      return false;
    }
    const mep = globalThis.UlmaCadMep;
    if (mep && typeof mep.onToolChanged === "function") {
      try {
        mep.onToolChanged(name);
      } catch (err) {
        console.warn("UlmaCadMep.onToolChanged:", err);
      }
    }
    events.emit("beforetoolchange", name, options);
    const previous = core.tools.get(core.toolState.tool);
    if (previous && previous.deactivate) previous.deactivate();
    core.toolState.tool = name;
    const next = core.tools.get(name);
    if (next && next.activate) next.activate(options);
    events.emit("toolchange", name, options);
    core.setPrompt(next && next.prompt ? next.prompt() : `Comando: ${name.toUpperCase()}`);
    core.requestOverlay();
    return true;
  };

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
  core.addOverlay = (paint, order = OVERLAY_ORDER.crosshair) => addPainter(core.overlays, paint, order);
  core.addUnderlay = (paint, order = UNDERLAY_ORDER.grid) => addPainter(core.underlays, paint, order);

  return core;
}
