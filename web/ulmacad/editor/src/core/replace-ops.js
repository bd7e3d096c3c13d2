// Operations that replace the whole drawing (new drawing, erase everything, recover the previous
// copy, restore a progress point) and the recovery-point services around them. Each runs the
// replacement guard first and then replaces the drawing in one transaction, so Undo brings the
// former entities back (not their layouts or units). The guard has just kept the drawing being
// replaced, so these transactions write no previous-state copy of their own. A replacement is
// written at once, as is the drawing it replaces, before the guard keeps a copy of it.
import { isCadUnit } from "../../../../common/cad-units.js";
import { createAutosave } from "./autosave.js";
import { isRecord, replaceAll } from "./entity-records.js";
import { MODEL_SPACE, createDefaultLayout, ensurePaperLayout, paperLayouts, validActiveLayout } from "./layouts.js";
import { RECOVERY_KEYS } from "./recovery-store.js";
import { protectDrawingBeforeReplacement } from "./replacement-guard.js";
import { acceptSnapshot, makeSnapshot, pickNewer, snapshotSavedAt } from "./snapshots.js";
import { restoreNewestDrawing } from "./startup.js";
import { STORAGE_KEYS, readStored } from "./storage.js";
import { fitBox } from "./view-state.js";

export const REPLACE_MESSAGES = Object.freeze({
  confirmNew: "¿Crear un dibujo nuevo? Primero se conservará una copia recuperable del dibujo actual.",
  newDone: "Dibujo nuevo creado · plano anterior respaldado",
  newUnsaved: "Dibujo nuevo creado · comprueba el almacenamiento antes de salir",
  newCancelled: "Nuevo dibujo cancelado: el plano original no se modificó",
  confirmErase: "¿Borrar todo el dibujo? Primero se guardará una copia recuperable.",
  eraseDone: "Dibujo borrado · usa Deshacer para recuperarlo",
  eraseCancelled: "Borrado cancelado: el plano original no se modificó",
  noPrevious: "No hay una copia anterior disponible en el navegador.",
  confirmRecover: "¿Recuperar la copia anterior? Se protegerá primero el dibujo que tienes abierto.",
  recovered: "Copia anterior recuperada",
  recoveredUnsaved: "Copia recuperada · almacenamiento local pendiente",
  recoverCancelled: "Recuperación cancelada: el plano original no se modificó",
  badSlot: "Punto de recuperación inválido.",
  noProgress: "No hay copias automáticas para recuperar.",
  guardFailed: "No se pudo respaldar el plano actual.",
  newerPoint: "Dibujo restaurado desde el punto de recuperación automático (no cabía en el almacenamiento local)",
  importCancelled: "Importación cancelada: conserva o descarga una copia del dibujo anterior.",
});

const unavailableStore = {
  get: () => Promise.reject(new Error("IndexedDB no disponible")),
  put: () => Promise.reject(new Error("IndexedDB no disponible")),
};

/** The replacement and recovery services of the editor context. */
export function createRecoveryOps(core) {
  const env = core.env;
  const store = () => env.store || unavailableStore;
  const now = () => (env.now ? env.now() : Date.now());
  const previous = { previous: false };

  const autosave = createAutosave({
    snapshot: () => {
      const savedAt = now();
      return { savedAt, text: core.snapshotText(savedAt) };
    },
    store: { get: (k) => store().get(k), put: (k, v) => store().put(k, v) },
    now,
    timers: env.timers,
    log: env.log,
    onWritten: (time) => core.emit("progress", time),
  });
  // every change to be saved counts for the next automatic recovery point
  core.on("savepending", () => autosave.noteChange());
  const persistCadProgress = (force = false) => autosave.persist(force);

  // the drawing being replaced is first written where the page keeps it, then kept by the guard
  const protect = async () => {
    await core.flushDrawing();
    return protectDrawingBeforeReplacement({
      doc: core.doc,
      snapshotText: () => core.snapshotText(),
      storage: env.storage,
      writeLocal: core.writeLocal,
      store: store(),
      download: (name, text, type) => (env.download ? env.download(name, text, type) : false),
      confirm: core.confirm,
      alert: core.alert,
      setStatus: core.setStatus,
      date: () => new Date(now()),
    });
  };

  async function readLastBackup() {
    const local = readStored(env.storage, STORAGE_KEYS.previous);
    let stored = null;
    try {
      stored = await store().get(RECOVERY_KEYS.previous);
    } catch (err) {
      (env.log || console.warn)(`Copia anterior no leída: ${err.message}`);
    }
    const a = acceptSnapshot(local);
    const b = acceptSnapshot(stored);
    const snapshot = pickNewer(a, b);
    // a snapshot parsed from text here is ours alone; a stored record is the store's copy
    const owned = snapshot === a ? typeof local === "string" : typeof stored === "string";
    return { snapshot, owned };
  }

  function afterReplacement() {
    core.clearSelection();
    core.emit("documentreplaced");
  }

  /**
   * Takes a snapshot's entities, valid units, layouts, viewports and active space. `owned`: the
   * snapshot was just parsed from text and nobody else holds it, so it needs no copy.
   */
  function applySnapshot(snapshot, label, owned = false) {
    const copy = owned ? (v) => v : (v) => JSON.parse(JSON.stringify(v));
    const saved = core.transaction(
      label,
      (objects) => {
        const d = core.doc;
        replaceAll(objects, copy(snapshot.shapes).filter(isRecord));
        if (isCadUnit(snapshot.units)) d.units = snapshot.units;
        if (Array.isArray(snapshot.layouts)) d.layouts = paperLayouts(copy(snapshot.layouts));
        if (Array.isArray(snapshot.viewports)) d.layoutViewportRecords = copy(snapshot.viewports);
        ensurePaperLayout(d);
        d.activeLayout = validActiveLayout(d, snapshot.activeLayout);
      },
      previous,
    );
    afterReplacement();
    core.saveLayoutState();
    core.flushDrawing();
    return saved;
  }

  /** "Nuevo" (Ctrl+N). */
  async function newDrawing() {
    if (core.doc.objects.length && !core.confirm(REPLACE_MESSAGES.confirmNew)) {
      core.setStatus(REPLACE_MESSAGES.newCancelled);
      return false;
    }
    if (!(await protect())) {
      core.setStatus(REPLACE_MESSAGES.newCancelled);
      return false;
    }
    core.transaction(
      "Dibujo nuevo",
      (objects) => {
        const d = core.doc;
        replaceAll(objects, []);
        d.layouts = [createDefaultLayout()];
        d.layoutViewportRecords = [];
        d.activeLayout = MODEL_SPACE;
        d.hideModelAnnotations = false;
        d.geolocation = null;
      },
      previous,
    );
    fitBox(core.view, null);
    core.emit("newdrawing");
    afterReplacement();
    core.emit("importreportclear");
    core.saveLayoutState();
    core.flushDrawing();
    core.statusAfterSave(REPLACE_MESSAGES.newDone, REPLACE_MESSAGES.newUnsaved);
    return true;
  }

  /**
   * Opening a file: after the guard, the converted drawing (entities, layouts, viewport records,
   * units when the file gives them, geolocation) replaces the open one in one undo step.
   * `payload.activeLayout` is taken when it names one of the new layouts.
   */
  async function importDrawing(payload, label = "Archivo abierto") {
    if (!(await protect())) throw new Error(REPLACE_MESSAGES.importCancelled);
    core.transaction(
      label,
      (objects) => {
        const d = core.doc;
        replaceAll(objects, payload.entities.filter(isRecord));
        d.layouts = paperLayouts(Array.isArray(payload.layouts) ? payload.layouts : []);
        d.layoutViewportRecords = Array.isArray(payload.viewports) ? payload.viewports : [];
        ensurePaperLayout(d);
        d.activeLayout = validActiveLayout(d, payload.activeLayout);
        d.hideModelAnnotations = false;
        if (isCadUnit(payload.units)) d.units = payload.units;
        if (payload.geolocation !== undefined) d.geolocation = payload.geolocation;
      },
      previous,
    );
    afterReplacement();
    if (isCadUnit(payload.units)) core.emit("unitschange", core.doc.units);
    core.saveLayoutState();
    core.flushDrawing();
    return true;
  }

  /** "Eliminar" with an empty selection. */
  async function eraseAll() {
    if (!core.doc.objects.length) {
      core.setStatus("El dibujo ya está vacío");
      return false;
    }
    if (!core.confirm(REPLACE_MESSAGES.confirmErase)) return false;
    if (!(await protect())) {
      core.setStatus(REPLACE_MESSAGES.eraseCancelled);
      return false;
    }
    core.transaction("Dibujo borrado", (objects) => replaceAll(objects, []), previous);
    afterReplacement();
    core.flushDrawing();
    core.statusAfterSave(REPLACE_MESSAGES.eraseDone);
    return true;
  }

  /** "Recuperar anterior". */
  async function recoverPrevious() {
    const { snapshot: backup, owned } = await readLastBackup();
    if (!backup) {
      core.alert(REPLACE_MESSAGES.noPrevious);
      return false;
    }
    if (!core.confirm(REPLACE_MESSAGES.confirmRecover)) return false;
    if (!(await protect())) {
      core.setStatus(REPLACE_MESSAGES.recoverCancelled);
      return false;
    }
    applySnapshot(backup, "Copia anterior recuperada", owned);
    core.statusAfterSave(REPLACE_MESSAGES.recovered, REPLACE_MESSAGES.recoveredUnsaved);
    return true;
  }

  /** Restores an automatic recovery point ("autosave-latest" or "autosave-previous"). */
  async function restoreProgress(slot) {
    if (slot !== RECOVERY_KEYS.latest && slot !== RECOVERY_KEYS.older) throw new Error(REPLACE_MESSAGES.badSlot);
    const stored = await store().get(slot);
    const snapshot = acceptSnapshot(stored);
    if (!snapshot || !snapshot.shapes.length) throw new Error(REPLACE_MESSAGES.noProgress);
    if (!(await protect())) throw new Error(REPLACE_MESSAGES.guardFailed);
    applySnapshot(snapshot, "Punto de recuperación restaurado", typeof stored === "string");
    return { count: snapshot.shapes.length, date: snapshot.savedAt || null };
  }

  /**
   * Start-up, after the local drawing was loaded: restores the newest confirmed state, from the
   * drawing store or, when it holds newer work than any saved drawing, from the automatic recovery
   * point (as an undoable change, keeping the loaded drawing one Undo away). Resolves to the place
   * taken: "local", "store", "journal" or "point".
   */
  function restoreNewest() {
    return restoreNewestDrawing(core, {
      log: env.log,
      applyPoint(snapshot, owned) {
        applySnapshot(snapshot, "Punto de recuperación restaurado", owned);
        core.setStatus(REPLACE_MESSAGES.newerPoint);
      },
    });
  }

  /** savedAt of both automatic points, each or null. */
  async function getProgressDates() {
    const read = async (key) => {
      try {
        const time = snapshotSavedAt(await store().get(key));
        return time > 0 ? time : null;
      } catch {
        return null;
      }
    };
    return { latest: await read(RECOVERY_KEYS.latest), previous: await read(RECOVERY_KEYS.older) };
  }

  /** The drawing written now plus a forced recovery point; true once the drawing is confirmed. */
  async function saveLocal() {
    const saved = await core.flushDrawing();
    await persistCadProgress(true);
    return saved;
  }

  return Object.freeze({
    autosave,
    persistCadProgress,
    protectDrawingBeforeReplacement: protect,
    cadRecoverySnapshot: () => makeSnapshot(core.doc, now(), core.changeSeq),
    /** Newest of the two "previous" copies (local storage and recovery store), or null. */
    cadReadLastBackup: async () => (await readLastBackup()).snapshot,
    newDrawing,
    eraseAll,
    importDrawing,
    recoverPrevious,
    restoreProgress,
    restoreNewestDrawing: restoreNewest,
    getProgressDates,
    saveLocal,
  });
}
