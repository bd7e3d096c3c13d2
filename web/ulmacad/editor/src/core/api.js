// The extension API published as `UlmaCadCivilAPI`: the one door through which tool modules
// loaded as separate scripts read and change the drawing. Every changing operation is one undo
// step followed by a local save (which schedules a recovery point). Operations that take a
// predicate or a list answer false on bad arguments instead of failing.
import { entityLayer } from "./layers.js";
import { MODEL_SPACE } from "./layouts.js";
import { appendAll, isRecord, replaceAll } from "./entities.js";

const sleep = (ms, timers) => new Promise((resolve) => timers.setTimeout(resolve, ms));
const clampInt = (v, lo, hi, dflt) =>
  Number.isFinite(Number(v)) ? Math.min(hi, Math.max(lo, Math.round(Number(v)))) : dflt;

export function createCivilApi(core) {
  let animating = false;
  const timers = core.env.timers || globalThis;
  const objects = () => core.doc.objects;

  /** True while a tool holds pending input, a pan drag runs, or an insertion is animated. */
  function busy() {
    if (core.doc.activeLayout !== MODEL_SPACE || animating) return true;
    return (core.busyProbes || []).some((probe) => {
      try {
        return !!probe();
      } catch {
        return false;
      }
    });
  }

  const api = {
    getObjects: () => objects(),
    getSelectedObjects: () => core.selectedItems().map((i) => objects()[i]),
    getUnits: () => core.doc.units,
    getView: () => ({ center: core.viewCenter(), pixelsPerUnit: core.view.zoom }),
    setView: (center, pixelsPerUnit) => core.setView(center, pixelsPerUnit),
    fit: () => core.zoomExtents(),
    repaint: () => {
      core.markChanged();
      core.requestRedraw();
    },
    setStatus: (text) => core.setStatus(text),
    ensureLayer: (name, color) => core.ensureLayer(name, color),
    setCurrentLayer: (name, color) => core.setCurrentLayer(name, color),
    startDrawingTool: (name) => {
      const ok = core.setTool(String(name));
      if (core.focusCanvas) core.focusCanvas();
      return ok && core.toolState.tool === String(name);
    },
    getActiveTool: () => core.toolState.tool,
    getDraftPath: () => (core.draft && core.draft.path ? core.draft.path() : []).map((p) => ({ ...p })),
    getDraftPoint: () => (core.draft && core.draft.point ? core.draft.point() : null),
    finishDrawing: () => (core.draft && core.draft.finish ? !!core.draft.finish() : false),

    addObjects(entities, message) {
      const records = (Array.isArray(entities) ? entities : []).filter(isRecord);
      if (!records.length) return false;
      const saved = core.change((list) => appendAll(list, records));
      core.setStatus(message || `Añadidas ${records.length} entidades Civil`);
      return saved;
    },

    replaceObjects(predicate, entities, message) {
      if (typeof predicate !== "function") return false;
      const records = (Array.isArray(entities) ? entities : []).filter(isRecord);
      const saved = core.change((list) => {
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
      core.change((list) => {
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
      core.change((list) => {
        for (const i of items) Object.assign(list[i], JSON.parse(JSON.stringify(patch)));
      });
      return items.length;
    },

    async addObjectsAnimated(items, options = {}) {
      const records = (Array.isArray(items) ? items : []).filter(isRecord);
      if (!records.length) throw new Error("No hay entidades para dibujar.");
      if (records.length > 4000) throw new Error("El diseño IA supera el límite seguro de entidades.");
      if (animating) throw new Error("Ya hay un dibujo IA en ejecución.");
      animating = true;
      globalThis.UlmaCadAIStreamBusy = true;
      const batch = clampInt(options.batchSize, 1, 100, 12);
      const delay = clampInt(options.delayMs, 0, 500, 45);
      const inserted = [];
      try {
        core.checkpoint();
        for (let start = 0; start < records.length; start += batch) {
          if (options.signal && options.signal.aborted) throw new Error("Dibujo cancelado por el usuario.");
          const part = records.slice(start, start + batch);
          appendAll(objects(), part);
          appendAll(inserted, part);
          core.markChanged();
          core.requestRedraw();
          if (typeof options.onProgress === "function") options.onProgress(inserted.length, records.length);
          if (start + batch < records.length && delay > 0) await sleep(delay, timers);
        }
        const saved = core.save();
        core.requestRedraw();
        const message = options.message || `El Planero IA · ${records.length} entidades CAD editables`;
        core.setStatus(saved ? message : `${message} · respaldo local pendiente`);
        return { count: records.length, saved };
      } catch (err) {
        const mine = new Set(inserted);
        core.doc.objects = objects().filter((e) => !mine.has(e));
        core.clearSelection();
        core.markChanged();
        core.save();
        core.requestRedraw();
        core.setStatus(err.message);
        throw err;
      } finally {
        animating = false;
        globalThis.UlmaCadAIStreamBusy = false;
      }
    },

    coordinationState71: () => ({ layout: core.doc.activeLayout || MODEL_SPACE, units: core.doc.units, busy: busy() }),

    replaceLinked70(entities, message) {
      if (core.doc.activeLayout !== MODEL_SPACE) throw new Error("Vuelve a Modelo antes de coordinar.");
      if (!Array.isArray(entities)) throw new Error("Entidades inválidas.");
      const incoming = new Set(entities.map((e) => JSON.stringify(e)));
      const blocked = objects().some(
        (e) => e && e.link70 && core.layers.lockedLayers.has(entityLayer(e)) && !incoming.has(JSON.stringify(e)),
      );
      if (blocked) throw new Error("Capa vinculada bloqueada.");
      const copy = JSON.parse(JSON.stringify(entities));
      const saved = core.change((list) => {
        replaceAll(list, copy);
      });
      core.clearSelection();
      core.setStatus(`${message || ""}${saved ? "" : " · guardado local pendiente"}`);
      return { saved };
    },

    selectLinked70(ids) {
      const wanted = new Set((Array.isArray(ids) ? ids : []).map(String));
      core.clearSelection();
      const hits = [];
      objects().forEach((e, i) => {
        const link = e && e.link70;
        if (!link) return;
        const role = typeof link.role === "string" && link.role.startsWith("opening:") ? link.role.slice(8) : null;
        if (wanted.has(String(link.elementId)) || (role !== null && wanted.has(role))) hits.push(i);
      });
      core.selection.selectedSet = new Set(hits);
      core.selection.selected = hits.length ? hits[hits.length - 1] : -1;
      core.emit("selectionchange");
      core.requestRedraw();
    },
  };
  return api;
}

/** `UlmaCadFileCore` as far as the drawing core serves it: local saves and recovery points. */
export function createFileCore(core) {
  return {
    filename: () => core.currentFileName || null,
    persistProgress: () => core.persistCadProgress(true),
    restoreProgress: (slot) => core.restoreProgress(slot),
    getProgressDates: () => core.getProgressDates(),
    saveLocal: () => core.saveLocal(),
  };
}
