// The owner of the open 3D document. Every change goes through `transact`: snapshot, run, check,
// compare, then one undo entry, one revision and one logged event. Nothing else writes `doc`.

import { recordChange } from "./collaboration/diff.js";
import { elementProperties } from "./collaboration/element-index.js";
import { CHANGE_ORIGINS, checkProtection, isGuardedChange, protectedIds } from "./collaboration/protection.js";
import { ensureCollaboration } from "./collaboration/record.js";
import { componentSnapshot, propagateComponents } from "./components.js";
import { considerCreatorFigure } from "./creator.js";
import { FORMAT_VERSION, MAX_TOP_LEVEL_OBJECTS, newDocument } from "./document.js";
import { deepCopy, isRecord } from "./json.js";
import { relinkWalls } from "./level-link.js";
import { captureState, changedObjects, restoreState, stateText } from "./mirror.js";
import { validate } from "./validate.js";

export const MAX_UNDO = 50;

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

  /**
   * @param {object} [document] kept as a deep copy; a new document when absent
   * @param {{creatorPieces?: object[]|Function}} [options] pieces of the scale figure, added once
   */
  constructor(document = newDocument(), options = {}) {
    this.doc = deepCopy(document);
    ensureCollaboration(this.doc);
    if (options.creatorPieces) considerCreatorFigure(this.doc, options.creatorPieces);
    this.revision = this.doc.collaboration70.revision;
    this.#state = captureState(this.doc);
  }

  /**
   * Runs `change(doc)` as one undoable change.
   * @param {string} label Spanish label shown in the history and the change log
   * @param {(doc: object) => void} change edits the document in place; synchronous
   * @param {{origin?: "user"|"assistant"|"set"|"cad", check?: (doc: object) => void}} [options]
   *   `origin`: who asked for the change; anything but "user" must leave elements protected by
   *   accepted decisions untouched. `check`: runs on the changed document before it is committed
   *   (the shell rebuilds its scene there); if it throws, the change is taken back like any failure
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
    this.#inChange = true;
    try {
      const result = change(this.doc);
      if (result && typeof result.then === "function") throw new Error("Los cambios del proyecto deben ser síncronos.");
      next = captureState(this.doc, base);
      if (next === base) return false;
      let touched = changedObjects(base, next);
      if (guarded) checkProtection(guardedIds, shadowsOf(touched.before), shadowsOf(touched.after));
      if (options.check) {
        options.check(this.doc);
        next = captureState(this.doc, next);
        touched = changedObjects(base, next);
      }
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
   * again, then linked components brought in line, all as one transaction. The shell rebuilds the
   * scene and saves the local copy around it.
   */
  mutate(label, change, options = {}) {
    if (typeof change !== "function") throw new Error("Cambio de proyecto inválido.");
    const components = componentSnapshot(this.doc);
    return this.transact(
      label,
      (doc) => {
        change(doc);
        relinkWalls(doc);
        propagateComponents(doc, components);
      },
      options,
    );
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
    this.doc = restored;
    this.#state = target;
    this.revision = revision;
    return entry.label;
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
   * @param {{stampVersion?: boolean, creatorPieces?: object[]|Function}} [options] `stampVersion`
   *   marks the document as written by this version (opening in the editor); `creatorPieces` adds
   *   the scale figure when the project has not considered it yet
   */
  load(document, options = {}) {
    const doc = validate(document);
    const record = ensureCollaboration(doc);
    const revision = Math.max(this.revision + 1, record.revision);
    record.revision = revision;
    if (options.stampVersion) doc.version = FORMAT_VERSION;
    if (options.creatorPieces) considerCreatorFigure(doc, options.creatorPieces);
    this.doc = doc;
    this.#state = captureState(doc);
    this.undoStack = [];
    this.redoStack = [];
    this.revision = revision;
    return doc;
  }
}
