// Small 3D projects and 2D drawings for the coordination tests, and one in-memory exchange of both
// sides through their pure operations.
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { validate } from "../../../web/src/model/validate.js";
import {
  applyDelta70,
  cadChanges70,
  createDelta70,
  previewCadDelta70,
  updateBaselineStore70,
} from "../../../web/common/coordination/index.js";

export const PROJECT = "proyecto-1";

export function project(objects = [], extra = {}) {
  return {
    ...newDocument(),
    objects,
    collaboration70: { projectId: PROJECT, revision: 0 },
    ...extra,
  };
}

export function opening(id, offset, width = 1) {
  return { id, kind: "window", offset, width, height: 1.2, sill: 0.9 };
}

export function wall(id, extra = {}, params = {}) {
  return makeObject("wall", { length: 4, h: 2.8, openings: [], ...params }, { id, ...extra });
}

export function obj(type, id, params = {}, extra = {}) {
  return makeObject(type, params, { id, ...extra });
}

export function zone(id, name = "Cocina", extra = {}) {
  const generator23 = { kind: "zone", length: 4, width: 3, height: 3, count: 1, thickness: 0.12, name };
  const children = [makeObject("box", { w: 4, d: 3, h: 0.01 }, { id: id + "-suelo", name })];
  return makeObject("group", { children, generator23 }, { id, name, ...extra });
}

export function packet(changes, extra = {}) {
  return { schema: "korvadelo-ulmacad/1", projectId: PROJECT, units: "m", revision: 1, changes, ...extra };
}

/** Expects `fn` to throw exactly `message`. */
export function throwsMessage(assert, fn, message) {
  assert.throws(fn, (error) => {
    assert.equal(error.message, message);
    return true;
  });
}

/**
 * Both editors in memory: the 3D document with its revision, the 2D entity list and the 2D
 * baseline store, exchanging packets the way the live cycle does. Every step works on copies and
 * adopts the result only when the whole step succeeded.
 */
export class Pair {
  constructor(doc) {
    this.doc = doc;
    this.revision = 1;
    this.drawing = [];
    this.store = {};
  }

  baseline() {
    return this.store[PROJECT] || {};
  }

  /** 2D edits into the 3D document. Returns the ids changed in 3D. */
  receive2D() {
    const edits = cadChanges70(this.drawing, PROJECT, this.baseline());
    if (!edits.changes.length) return [];
    const { objects, changed } = applyDelta70(this.doc, edits, validate);
    if (changed.length) {
      this.doc = { ...this.doc, objects };
      this.revision++;
    }
    return changed;
  }

  /** 3D changes since the 2D baseline into the drawing. Returns the preview result. */
  send3D() {
    const { packet: out } = createDelta70(this.doc, this.revision, this.baseline());
    const result = previewCadDelta70(this.drawing, out);
    if (result.changed > 0) {
      this.drawing = result.shapes;
      this.store = updateBaselineStore70(this.store, out, result.shapes);
    }
    return result;
  }

  /** One live cycle: 2D edits first, then the 3D changes. */
  cycle() {
    this.receive2D();
    return this.send3D();
  }

  linked(id, role) {
    return this.drawing.find((e) => e.link70 && e.link70.elementId === id && e.link70.role === role);
  }

  object(id) {
    return this.doc.objects.find((o) => o.id === id);
  }
}
