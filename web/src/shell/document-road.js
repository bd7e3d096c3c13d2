// The document road of the 3D editor: every change goes command → `mutate` (the model's
// transaction) → scene rebuild of what the change touched → automatic local copy, and every open
// keeps the replaced document as the previous copy first. No DOM here: the page passes in what it
// needs.
import { validate } from "../model/index.js";
import {
  createCopyKeeper,
  createDeferredCopy,
  hasContent,
  localCopyStatus,
  readPreviousCopy,
  writePreviousCopy,
} from "../model/storage/index.js";

/**
 * @param {{
 *   model: import("../model/index.js").ProjectModel,
 *   state: ReturnType<import("./state.js").createState>,
 *   storage: Storage,
 *   events: ReturnType<import("../../common/event-hub.js").createEvents>,
 *   rebuild: (report: import("../model/change-report.js").ChangeReport) => void,
 *   getCamera: () => object,
 *   showView: (camera: object|null) => void,
 *   toast: (text: string) => void,
 *   setCopyStatus: (text: string) => void,
 *   confirmReplace: (proceed: () => void) => void,
 *   keeper?: ReturnType<typeof createCopyKeeper>,
 *   defer?: (run: () => void) => (() => void),
 * }} deps keeper: the tab's keeper of the local copy (by default one over `storage`); defer: runs
 *   the copy after a change later (after the frame that shows it); without it the copy is written
 *   at once
 */
export function createDocumentRoad(deps) {
  const { model, state, storage, events } = deps;
  const keeper = deps.keeper ?? createCopyKeeper(storage);

  function cancelTransient() {
    state.pendingPoints = [];
    events.emit("cancel-transient");
  }

  function writeCopy() {
    const result = keeper.save(model.doc, deps.getCamera());
    deps.setCopyStatus(localCopyStatus(result));
    events.emit("local-copy", result);
    // A copy confirmed later (the browser database) reports when it is, unless a newer one came.
    result.later?.then((confirmed) => {
      if (!confirmed) return;
      deps.setCopyStatus(localCopyStatus(confirmed));
      events.emit("local-copy", confirmed);
    });
    return result;
  }

  const deferred = deps.defer
    ? createDeferredCopy({
        write: writeCopy,
        defer: deps.defer,
        onPending: () => deps.setCopyStatus(localCopyStatus({ saved: false, reason: "pending" })),
      })
    : null;

  /** Writes and confirms the copy now (a pending one is part of it). */
  function saveLocal() {
    deferred?.drop();
    return writeCopy();
  }

  /** The copy after a change: off the input path when the page defers it. */
  function copyAfterChange() {
    if (deferred) deferred.schedule();
    else writeCopy();
  }

  /** Writes a pending copy now (page hidden or leaving, a replacement coming); null when none. */
  function flushLocal() {
    return deferred ? deferred.flush() : null;
  }

  /** The scene shows the document as it was restored (the failure itself is what the user sees). */
  function redrawAfterFailure() {
    try {
      deps.rebuild(model.fullChange());
    } catch (err) {
      console.warn(err);
    }
  }

  /**
   * The one way commands change the document.
   * @param {string} label Spanish name of the change (undo shows it)
   * @param {(doc: object) => void} change edits `doc` in place; throwing leaves it as it was
   * @param {object} [options] passed to the model (e.g. `origin`)
   * @returns {boolean} whether the document changed
   */
  function mutate(label, change, options = {}) {
    cancelTransient();
    let changed;
    let drawn = false;
    const check = (_doc, report) => {
      drawn = true;
      deps.rebuild(report);
    };
    try {
      // The scene is rebuilt inside the transaction: a change that cannot be drawn is taken back.
      changed = model.mutate(label, change, { ...options, check });
    } catch (err) {
      if (drawn) redrawAfterFailure();
      throw err;
    }
    if (!changed) return false;
    copyAfterChange();
    events.emit("changed", label);
    return true;
  }

  function step(direction) {
    cancelTransient();
    const label = direction === "undo" ? model.undo() : model.redo();
    if (!label) return false;
    state.selection = [];
    deps.rebuild(model.lastChange);
    copyAfterChange();
    deps.toast((direction === "undo" ? "Deshacer: " : "Rehacer: ") + label);
    events.emit("changed", label);
    return true;
  }

  /** Loading into the editor: the document replaces the open one and the view frames it. */
  function load(doc, camera, validated = false) {
    cancelTransient();
    model.load(doc, { stampVersion: true, validated });
    const layers = model.doc.layers;
    state.activeLayer = layers[0]?.id ?? "base";
    state.selection = [];
    state.groupStack = [];
    if (hasContent(model.doc)) state.welcomeDismissed = true;
    events.emit("loaded", model.doc);
    deps.rebuild(model.lastChange);
    deps.showView(camera);
    saveLocal();
  }

  /**
   * View-panel settings kept in the project (scale figure shown, section fill and line width):
   * written through the model without an undo entry or revision, then drawn and saved.
   * @param {{creatorFigure?: boolean, sectionFill?: boolean, sectionLineWidth?: number}} patch
   */
  function setViewSettings(patch) {
    if (!model.setViewSettings(patch)) return false;
    deps.rebuild(model.lastChange);
    copyAfterChange();
    return true;
  }

  /**
   * Opens a document in place of the current one. The current one is kept as the previous copy
   * first; when that copy cannot be written and confirmed, nothing is replaced until the user has
   * taken a .kor download (or cancels).
   * @param {object} doc any document; it is validated before anything else happens
   * @param {{toast?: string}} [options]
   * @returns {boolean} true when opened now, false when waiting for the user's choice
   */
  function openDocument(doc, options = {}) {
    const checked = validate(doc);
    // The work being replaced reaches its confirmed copy before anything else is written.
    flushLocal();
    const proceed = () => {
      load(checked, null, true); // validated just above, and held by no one else
      if (options.toast) deps.toast(options.toast);
    };
    const kept = writePreviousCopy(storage, model.doc);
    if (kept.needed && !kept.written) {
      deps.confirmReplace(proceed);
      return false;
    }
    proceed();
    return true;
  }

  /**
   * `recover`: opens the previous copy (which keeps the current document as the new previous copy).
   * A damaged copy waiting for the user's decision is shown first ("damaged-copy").
   */
  function recoverPrevious({ damagedSeen = false } = {}) {
    if (!damagedSeen && keeper.damagedCopy()) {
      events.emit("damaged-copy");
      return false;
    }
    const doc = readPreviousCopy(storage);
    if (doc === null) {
      deps.toast("Todavía no hay una copia anterior.");
      return false;
    }
    return openDocument(doc, { toast: "Copia anterior recuperada." });
  }

  return {
    mutate,
    undo: () => step("undo"),
    redo: () => step("redo"),
    load,
    openDocument,
    recoverPrevious,
    setViewSettings,
    saveLocal,
    flushLocal,
    get copyPending() {
      return deferred?.pending ?? false;
    },
    cancelTransient,
    keeper,
  };
}
