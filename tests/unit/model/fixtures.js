// Small documents for the model tests.

import { makeObject, newDocument } from "../../../web/src/model/index.js";

/** A new document holding `objects`. */
export function docWith(objects = [], extra = {}) {
  return { ...newDocument(), objects, ...extra };
}

/** A wall with fixed id and the given openings. */
export function wall(id, openings = [], params = {}, extra = {}) {
  return makeObject("wall", { length: 4, h: 2.8, openings, ...params }, { id, ...extra });
}

export function opening(id, offset, width = 1, extra = {}) {
  return { id, kind: "window", offset, width, height: 1.2, sill: 0.9, ...extra };
}

/** An object with a fixed id. */
export function obj(type, id, params = {}, extra = {}) {
  return makeObject(type, params, { id, ...extra });
}

/** Expects `fn` to throw exactly `message`. */
export function throwsMessage(assert, fn, message) {
  assert.throws(fn, (error) => {
    assert.equal(error.message, message);
    return true;
  });
}
