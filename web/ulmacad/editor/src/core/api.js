// The extension API published as `UlmaCadCivilAPI`: the one door through which tool modules
// loaded as separate scripts read and change the drawing. Every changing operation is one
// transaction of the core (one undo step, a local save, a scheduled recovery point). Operations
// that take a predicate or a list answer false on bad arguments instead of failing.
import { entityLayer } from "./layer-state.js";
import { MODEL_SPACE } from "./layouts.js";
import { appendAll, isRecord, replaceAll } from "./entity-records.js";
import { OVERLAY_ORDER } from "./core.js";

const sleep = (ms, timers) => new Promise((resolve) => timers.setTimeout(resolve, ms));
const clampInt = (v, lo, hi, dflt) =>
  Number.isFinite(Number(v)) ? Math.min(hi, Math.max(lo, Math.round(Number(v)))) : dflt;

/**
 * @param {object} core   the editor context
 * @param {object} tools  the command session's side: active() → name, setTool(name) → boolean,
 *                        draftPath() → points, draftPoint() → point|null, finish() → boolean
 * @param {() => void} [focusCanvas]
 */
export function createCivilApi(core, tools, focusCanvas = () => {}) {
  let animating = false;
  // Records of an animated insertion in progress: painted over the drawing, stored only at the end.
  let preview = [];
  const timers = core.env.timers || globalThis;
  const objects = () => core.doc.objects;

  core.addOverlay((ctx) => {
    for (const entity of preview) core.paintEntity(ctx, entity, {});
  }, OVERLAY_ORDER.insertionPreview);

  function setAnimating(value) {
    animating = value;
    core.emit("insertionbusy", value);
  }

  /** True in paper space, while a tool holds pending input, a pan drag runs, or an insertion is animated. */
  function busy() {
    return core.doc.activeLayout !== MODEL_SPACE || animating || core.anyBusy();
  }

  const api = {
    getObjects: () => objects(),
    getSelectedObjects: () => core.selectedItems().map((i) => objects()[i]),
    getUnits: () => core.doc.units,
    getView: () => ({ center: core.viewCenter(), pixelsPerUnit: core.view.zoom }),
    setView(center, pixelsPerUnit) {
      const finite = (v) => typeof v === "number" && Number.isFinite(v);
      if (!center || !finite(center.x) || !finite(center.y)) return false;
      if (pixelsPerUnit !== undefined && !(finite(pixelsPerUnit) && pixelsPerUnit > 0)) return false;
      // a module centres the view on drawing points: they are shown in model space
      if ((core.doc.activeLayout || MODEL_SPACE) !== MODEL_SPACE) {
        core.doc.activeLayout = MODEL_SPACE;
        core.saveLayoutState();
        core.emit("layoutchange", MODEL_SPACE);
        core.requestRedraw();
      }
      return core.setView(center, pixelsPerUnit);
    },
    fit: () => core.zoomExtents(),
    repaint: () => {
      core.markChanged();
      core.requestRedraw();
    },
    setStatus: (text) => core.setStatus(text),
    ensureLayer: (name, color) => core.ensureLayer(name, color),
    setCurrentLayer: (name, color) => core.setCurrentLayer(name, color),
    startDrawingTool: (name) => {
      const ok = tools.setTool(String(name));
      focusCanvas();
      return ok && tools.active() === String(name);
    },
    getActiveTool: () => tools.active(),
    getDraftPath: () => tools.draftPath().map((p) => ({ ...p })),
    getDraftPoint: () => tools.draftPoint(),
    finishDrawing: () => !!tools.finish(),

    addObjects(entities, message) {
      const records = (Array.isArray(entities) ? entities : []).filter(isRecord);
      if (!records.length) return false;
      const saved = core.transaction("Entidades de módulo añadidas", (list) => appendAll(list, records));
      core.setStatus(message || `Añadidas ${records.length} entidades Civil`);
      return saved;
    },

    replaceObjects(predicate, entities, message) {
      if (typeof predicate !== "function") return false;
      const records = (Array.isArray(entities) ? entities : []).filter(isRecord);
      const saved = core.transaction("Entidades de módulo actualizadas", (list) => {
        appendAll(
          replaceAll(
            list,
            list.filter((e, i) => !predicate(e, i)),
          ),
          records,
        );
      });
      core.clearSelection();
      core.setStatus(message || `Actualizados elementos Civil · ${records.length}`);
      return saved;
    },

    removeObjects(predicate, message) {
      if (typeof predicate !== "function") return false;
      if (!objects().some((e, i) => predicate(e, i))) return false;
      core.transaction("Entidades de módulo eliminadas", (list) => {
        replaceAll(
          list,
          list.filter((e, i) => !predicate(e, i)),
        );
      });
      core.clearSelection();
      core.setStatus(message || "Elementos Civil eliminados");
      return true;
    },

    updateSelected(patch) {
      const items = core.selectedItems();
      if (!items.length || !isRecord(patch)) return 0;
      core.transaction("Propiedades de módulo aplicadas", (list) => {
        for (const i of items) Object.assign(list[i], JSON.parse(JSON.stringify(patch)));
      });
      return items.length;
    },

    /**
     * Draws a generated design progressively: each batch joins a preview painted over the drawing,
     * and the whole list is stored once at the end, as one undo step. A failure or a cancel
     * leaves the drawing and the undo history as they were.
     */
    async addObjectsAnimated(items, options = {}) {
      const records = (Array.isArray(items) ? items : []).filter(isRecord);
      if (!records.length) throw new Error("No hay entidades para dibujar.");
      if (records.length > 4000) throw new Error("El diseño IA supera el límite seguro de entidades.");
      if (animating) throw new Error("Ya hay un dibujo IA en ejecución.");
      setAnimating(true);
      const batch = clampInt(options.batchSize, 1, 100, 12);
      const delay = clampInt(options.delayMs, 0, 500, 45);
      try {
        for (let start = 0; start < records.length; start += batch) {
          if (options.signal && options.signal.aborted) throw new Error("Dibujo cancelado por el usuario.");
          preview = records.slice(0, start + batch);
          core.requestOverlay();
          if (typeof options.onProgress === "function") options.onProgress(preview.length, records.length);
          if (start + batch < records.length && delay > 0) await sleep(delay, timers);
        }
        preview = [];
        const saved = core.transaction("Dibujo IA", (list) => appendAll(list, records));
        const message = options.message || `El Planero IA · ${records.length} entidades CAD editables`;
        core.statusAfterSave(message, `${message} · respaldo local pendiente`);
        return { count: records.length, saved };
      } catch (err) {
        preview = [];
        core.requestOverlay();
        core.setStatus(err.message);
        throw err;
      } finally {
        setAnimating(false);
      }
    },

    coordinationState71: () => ({ layout: core.doc.activeLayout || MODEL_SPACE, units: core.doc.units, busy: busy() }),
    // Every change of the drawing (a transaction, undo, redo, a load) moves the revision, and a
    // record unchanged since the last change keeps its frozen copy: a module may key caches of what
    // it derives from the drawing by either, instead of serialising the whole list again.
    getRevision: () => core.revision,
    getRecordCopies: () => core.recordCopies(),

    replaceLinked70(entities, message) {
      if (core.doc.activeLayout !== MODEL_SPACE) throw new Error("Vuelve a Modelo antes de coordinar.");
      if (!Array.isArray(entities)) throw new Error("Entidades inválidas.");
      const incoming = new Set(entities.map((e) => JSON.stringify(e)));
      const blocked = objects().some(
        (e) => e && e.link70 && core.layers.lockedLayers.has(entityLayer(e)) && !incoming.has(JSON.stringify(e)),
      );
      if (blocked) throw new Error("Capa vinculada bloqueada.");
      const copy = JSON.parse(JSON.stringify(entities));
      const saved = core.transaction("Coordinación con el modelo 3D", (list) => {
        replaceAll(list, copy);
      });
      core.clearSelection();
      core.statusAfterSave(`${message || ""}`);
      return { saved };
    },

    /**
     * The linked entities of the elements a 3D packet changed, replaced in one transaction: the
     * entities at `removed` (indices of the current list) go, copies of `added` are appended, the
     * rest of the drawing keeps its records. Same result as `replaceLinked70` with that list.
     */
    updateLinked70(removed, added, message) {
      if (core.doc.activeLayout !== MODEL_SPACE) throw new Error("Vuelve a Modelo antes de coordinar.");
      if (!Array.isArray(removed) || !Array.isArray(added)) throw new Error("Entidades inválidas.");
      const list = objects();
      const gone = new Set(removed);
      let incoming = null; // texts of `added`, made only when a locked entity is to go
      for (const i of gone) {
        if (!Number.isInteger(i) || i < 0 || i >= list.length) throw new Error("Entidades inválidas.");
        const e = list[i];
        if (!(e && e.link70 && core.layers.lockedLayers.has(entityLayer(e)))) continue;
        incoming ??= new Set(added.map((a) => JSON.stringify(a)));
        if (!incoming.has(JSON.stringify(e))) throw new Error("Capa vinculada bloqueada.");
      }
      const copy = JSON.parse(JSON.stringify(added));
      const saved = core.transaction("Coordinación con el modelo 3D", (entities) => {
        appendAll(
          replaceAll(
            entities,
            entities.filter((_, i) => !gone.has(i)),
          ),
          copy,
        );
      });
      core.clearSelection();
      core.statusAfterSave(`${message || ""}`);
      return { saved };
    },

    selectLinked70(ids) {
      const wanted = new Set((Array.isArray(ids) ? ids : []).map(String));
      const hits = [];
      objects().forEach((e, i) => {
        const link = e && e.link70;
        if (!link) return;
        const role = typeof link.role === "string" && link.role.startsWith("opening:") ? link.role.slice(8) : null;
        if (wanted.has(String(link.elementId)) || (role !== null && wanted.has(role))) hits.push(i);
      });
      core.selectExactly(hits);
    },
  };
  return api;
}

/** `UlmaCadFileCore` as far as the drawing core serves it: local saves and recovery points. */
export function createFileCore(core) {
  return {
    // no file is open until the file dialogs keep one
    filename: () => null,
    persistProgress: () => core.persistCadProgress(true),
    restoreProgress: (slot) => core.restoreProgress(slot),
    getProgressDates: () => core.getProgressDates(),
    saveLocal: () => core.saveLocal(),
  };
}
