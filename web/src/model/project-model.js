// The owner of the open 3D document. Every change goes through `transact`: snapshot, run, check,
// compare, then one undo entry, one revision and one logged event. Nothing else writes `doc`: the
// scale figure that joins a project, and the view preferences kept in its settings, go through
// the model's own methods below, so the change log and the change reports see them too.

import { recordChange } from "./collaboration/diff.js";
import { elementProperties } from "./collaboration/element-index.js";
import { CHANGE_ORIGINS, checkProtection, isGuardedChange, protectedIds } from "./collaboration/protection.js";
import { ensureCollaboration } from "./collaboration/record.js";
import { componentSnapshot, propagateComponents } from "./components.js";
import { considerCreatorFigure } from "./creator.js";
import { FORMAT_VERSION, MAX_TOP_LEVEL_OBJECTS, newDocument } from "./document.js";
import { deepCopy, isRecord } from "./json.js";
import { relinkWalls } from "./level-link.js";
import { changeReport, everything } from "./change-report.js";
import { captureState, changedObjects, objectLeaves, restoreState, sameJson, stateText } from "./mirror.js";
import { validate } from "./validate.js";

export const MAX_UNDO = 50;

/** Label under which the change log records the scale figure joining a project. */
export const CREATOR_FIGURE_LABEL = "Figura de escala";

/**
 * Settings that are display preferences of the project: written by `setViewSettings`, without
 * an undo entry or a revision. Each value is checked before anything is written.
 */
const VIEW_SETTINGS = Object.freeze({
  creatorFigure: (v) => typeof v === "boolean",
  sectionFill: (v) => typeof v === "boolean",
  sectionLineWidth: (v) => Number.isFinite(v) && v > 0 && v <= 20,
  // The cut plane: a record the viewer reads (a broken one reads as no cut), or null for none.
  section06: (v) => v === null || isRecord(v),
});

/**
 * An undo or redo entry: `label` and `data`, the document's JSON text before the change. The text is
 * written from the kept state only when read; the state shares its unchanged pieces with the others.
 */
function historyEntry(label, state) {
  const entry = {
    label,
    get data() {
      return stateText(state);
    },
  };
  Object.defineProperty(entry, "state", { value: state });
  return entry;
}

/** Element property maps of the top-level objects a change touched, before and after. */
function touchedProperties(touched) {
  const shadows = (leaves) => ({ objects: leaves.map((leaf) => leaf.shadow) });
  return { before: elementProperties(shadows(touched.before)), after: elementProperties(shadows(touched.after)) };
}

function findObject(objects, id) {
  for (const object of objects) {
    if (!isRecord(object)) continue;
    if (object.id === id) return object;
    if (object.type === "group" && Array.isArray(object.params?.children)) {
      const found = findObject(object.params.children, id);
      if (found) return found;
    }
  }
  return null;
}

const shadowsOf = (leaves) => leaves.map((leaf) => leaf.shadow);

export class ProjectModel {
  /** @type {{label: string, data: string}[]} */
  undoStack = [];
  /** @type {{label: string, data: string}[]} */
  redoStack = [];
  #inChange = false;
  /** Pieces of the document as last seen by the model (see mirror.js); null until first needed. */
  #state = null;
  /** Pieces of the scale figure; when set, every project gets the figure once (see creator.js). */
  #creatorPieces = null;
  /** @type {import("./change-report.js").ChangeReport} */
  #lastChange;

  /**
   * @param {object} [document] kept as a deep copy; a new document when absent
   * @param {{creatorPieces?: object[]|Function}} [options] pieces of the scale figure: the model
   *   then adds the figure once to every project it holds (this one, loaded ones, the editor's
   *   changes), each time as a logged change of its own
   */
  constructor(document = newDocument(), options = {}) {
    this.doc = deepCopy(document);
    ensureCollaboration(this.doc);
    this.#creatorPieces = options.creatorPieces ?? null;
    this.revision = this.doc.collaboration70.revision;
    this.#state = captureState(this.doc);
    this.#considerFigure(this.#creatorPieces);
    this.#lastChange = everything(this.#state);
  }

  /**
   * What the newest commit (change, undo, redo, load, view setting) touched; a load reports
   * everything. The scene rebuilds from it.
   * @returns {import("./change-report.js").ChangeReport}
   */
  get lastChange() {
    return this.#lastChange;
  }

  /**
   * Version tokens of the top-level objects, in the order of `doc.objects`: a token stays the same
   * object while its record is unchanged. Valid between changes (inside one, the change's `check`
   * gets the versions in its report).
   */
  objectVersions() {
    return objectLeaves(this.#state);
  }

  /** A report naming everything the model holds now (to draw a scene again from scratch). */
  fullChange() {
    return everything(this.#state);
  }

  /**
   * Runs `change(doc)` as one undoable change.
   * @param {string} label Spanish label shown in the history and the change log
   * @param {(doc: object) => void} change edits the document in place; synchronous
   * @param {{origin?: "user"|"assistant"|"set"|"cad",
   *   check?: (doc: object, report: import("./change-report.js").ChangeReport) => void}} [options]
   *   `origin`: who asked for the change; anything but "user" must leave elements protected by
   *   accepted decisions untouched. `check`: runs on the changed document before it is committed,
   *   with the report of what changed (the shell rebuilds its scene there); it reads and never
   *   writes the document; if it throws, the change is taken back like any failure
   * @returns {boolean} true when the document changed
   */
  transact(label, change, options = {}) {
    if (typeof change !== "function") throw new Error("Cambio de proyecto inválido.");
    const origin = options.origin ?? "user";
    if (!CHANGE_ORIGINS.includes(origin)) throw new Error("Origen de cambio desconocido.");
    const guarded = isGuardedChange(label, origin);
    if (this.#inChange) return this.#nested(change, guarded);
    const base = this.#sync();
    const guardedIds = guarded ? protectedIds(this.doc) : null;
    let next;
    let revision;
    let report;
    this.#inChange = true;
    try {
      const result = change(this.doc);
      if (result && typeof result.then === "function") throw new Error("Los cambios del proyecto deben ser síncronos.");
      next = captureState(this.doc, base);
      if (next === base) return false;
      const touched = changedObjects(base, next);
      if (guarded) checkProtection(guardedIds, shadowsOf(touched.before), shadowsOf(touched.after));
      report = changeReport(base, next, touched);
      options.check?.(this.doc, report);
      revision = this.revision + 1;
      recordChange(this.doc, null, label, revision, touchedProperties(touched));
    } catch (error) {
      this.doc = restoreState(base, this.doc);
      this.#state = base;
      throw error;
    } finally {
      this.#inChange = false;
    }
    // The change log was written after `next` was taken; the next sync picks it up.
    this.#state = next;
    this.undoStack.push(historyEntry(label, base));
    if (this.undoStack.length > MAX_UNDO) this.undoStack.splice(0, this.undoStack.length - MAX_UNDO);
    this.redoStack = [];
    this.revision = revision;
    this.#lastChange = report;
    return true;
  }

  /**
   * A change that calls another model operation joins the change already running (the outer
   * snapshot restores both if either fails); a guarded one is still checked on its own.
   */
  #nested(change, guarded) {
    const before = guarded ? captureState(this.doc, this.#state) : null;
    const guardedIds = guarded ? protectedIds(this.doc) : null;
    change(this.doc);
    if (guarded) {
      const touched = changedObjects(before, captureState(this.doc, before));
      checkProtection(guardedIds, shadowsOf(touched.before), shadowsOf(touched.after));
    }
    return true;
  }

  /**
   * The state of the live document, sharing every unchanged piece with the last one taken. Top-level
   * objects change only inside transactions, which compare them in full, so here they are matched by
   * id alone; the other members (settings, the change log…) are compared.
   */
  #sync() {
    this.#state = captureState(this.doc, this.#state, true);
    return this.#state;
  }

  /**
   * The document part of the editor's change road: the change, then the level links of walls derived
   * again, then linked components brought in line, then the scale figure if the project has not
   * had it yet, all as one transaction. The shell rebuilds the scene and saves the local copy
   * around it.
   */
  mutate(label, change, options = {}) {
    if (typeof change !== "function") throw new Error("Cambio de proyecto inválido.");
    const components = componentSnapshot(this.doc);
    const pieces = this.#creatorPieces;
    return this.transact(
      label,
      (doc) => {
        change(doc);
        relinkWalls(doc);
        propagateComponents(doc, components);
        if (pieces) considerCreatorFigure(doc, pieces);
      },
      options,
    );
  }

  /**
   * Writes display preferences kept in the project's settings (the scale figure shown, section
   * fill and line width). They are not changes of the project: no undo entry, no revision, no
   * logged event; the report says "settings" changed.
   * @param {{creatorFigure?: boolean, sectionFill?: boolean, sectionLineWidth?: number}} patch
   * @returns {boolean} whether a value changed
   */
  setViewSettings(patch) {
    if (this.#inChange) throw new Error("Cambio de proyecto anidado no admitido.");
    if (!isRecord(patch)) throw new Error("Ajuste de vista inválido.");
    for (const [key, value] of Object.entries(patch)) {
      if (!Object.hasOwn(VIEW_SETTINGS, key) || !VIEW_SETTINGS[key](value))
        throw new Error("Ajuste de vista inválido.");
    }
    const settings = this.doc.settings;
    const changed = Object.entries(patch).filter(([key, value]) => settings[key] !== value);
    if (changed.length === 0) return false;
    const before = this.#sync();
    for (const [key, value] of changed) settings[key] = value;
    this.#state = captureState(this.doc, before, true);
    this.#lastChange = changeReport(before, this.#state);
    return true;
  }

  /** Undoes the newest change; returns its label, or false when there is nothing to undo. */
  undo() {
    return this.#travel(this.undoStack, this.redoStack);
  }

  /** Redoes the newest undone change; returns its label, or false when there is nothing to redo. */
  redo() {
    return this.#travel(this.redoStack, this.undoStack);
  }

  #travel(from, to) {
    if (this.#inChange) throw new Error("Cambio de proyecto anidado no admitido.");
    const entry = from.at(-1);
    if (!entry) return false;
    const current = this.#sync();
    const target = entry.state ?? captureState(JSON.parse(entry.data));
    const restored = restoreState(target, this.doc, current);
    const revision = this.revision + 1;
    // The log and the geometry counter describe the project's history, not a state: they go on
    // from where they are, so no revision number is ever reused for different geometry.
    const record = ensureCollaboration(restored);
    const live = ensureCollaboration(this.doc);
    record.events = deepCopy(live.events);
    if (live.geometryRevision !== undefined) record.geometryRevision = live.geometryRevision;
    recordChange(restored, null, entry.label, revision, touchedProperties(changedObjects(current, target)));
    from.pop();
    to.push(historyEntry(entry.label, current));
    // View preferences (the cut plane, section fill, the scale figure shown) are not part of the
    // history: undo and redo keep their current values instead of bringing back older ones.
    let keptView = false;
    for (const key of Object.keys(VIEW_SETTINGS)) {
      const now = this.doc.settings?.[key];
      if (!restored.settings || sameJson(restored.settings[key], now)) continue;
      if (now === undefined) delete restored.settings[key];
      else restored.settings[key] = deepCopy(now);
      keptView = true;
    }
    this.doc = restored;
    this.#state = keptView ? captureState(restored, target, true) : target;
    this.revision = revision;
    this.#considerFigure(this.#creatorPieces);
    this.#lastChange = changeReport(current, this.#state);
    return entry.label;
  }

  /**
   * The scale figure joins the open project when it has not considered it yet: a change of its
   * own, with its revision and logged event but no undo entry (it is part of opening the project,
   * not a step of the user's).
   */
  #considerFigure(pieces) {
    if (!pieces || this.doc.settings?.creatorObject09 === true) return false;
    const before = this.#sync();
    considerCreatorFigure(this.doc, pieces);
    const after = captureState(this.doc, before, true);
    const revision = this.revision + 1;
    recordChange(this.doc, null, CREATOR_FIGURE_LABEL, revision, touchedProperties(changedObjects(before, after)));
    this.#state = after; // the change log was written after; the next sync picks it up
    this.revision = revision;
    return true;
  }

  /** Adds `object` at the top level in the change "Crear " + its name; returns the stored object. */
  add(object, options = {}) {
    if (!isRecord(object)) throw new Error("Objeto no válido.");
    if (this.doc.objects.length >= MAX_TOP_LEVEL_OBJECTS) {
      throw new Error("Proyecto demasiado grande para esta edición móvil.");
    }
    if (this.get(object.id)) throw new Error("Identificadores duplicados o inválidos.");
    const copy = deepCopy(object);
    this.transact("Crear " + copy.name, (doc) => doc.objects.push(copy), options);
    return this.get(copy.id);
  }

  /** The object with `id`, searched depth-first through the top level and group children. */
  get(id) {
    return findObject(this.doc.objects, id);
  }

  #layer(object) {
    return this.doc.layers.find((l) => l.id === object?.layer);
  }

  /** False when the object or its layer is hidden. */
  layerVisible(object) {
    return object?.visible !== false && this.#layer(object)?.visible !== false;
  }

  /** True when the object or its layer is locked. */
  isLocked(object) {
    return object?.locked === true || this.#layer(object)?.locked === true;
  }

  /**
   * Replaces the document with `validate(document)`. History is cleared and the revision moves on
   * past both the model's and the document's, so it never goes back while the page lives.
   * @param {{stampVersion?: boolean, creatorPieces?: object[]|Function, validated?: boolean}} [options] `stampVersion`
   *   marks the document as written by this version (opening in the editor); `creatorPieces`
   *   (by default the model's own) adds the scale figure when the project has not considered it
   *   yet, logged under the next revision; `validated`: `document` is the caller's own fresh result
   *   of `validate` (not kept or shared elsewhere), taken over as it is instead of checked again
   */
  load(document, options = {}) {
    const doc = options.validated === true ? document : validate(document);
    const record = ensureCollaboration(doc);
    const revision = Math.max(this.revision + 1, record.revision);
    record.revision = revision;
    if (options.stampVersion) doc.version = FORMAT_VERSION;
    this.doc = doc;
    this.#state = captureState(doc);
    this.undoStack = [];
    this.redoStack = [];
    this.revision = revision;
    this.#considerFigure(options.creatorPieces ?? this.#creatorPieces);
    this.#lastChange = everything(this.#state);
    return this.doc;
  }
}
