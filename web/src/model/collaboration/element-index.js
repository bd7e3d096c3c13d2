// The flat element index: every object and wall opening, depth-first in document order, with what
// comparisons, assistants and coordination need to know about its place in the model.

import { isRecord } from "../json.js";

export const NO_LEVEL = "Sin nivel";

/**
 * @typedef {object} ElementEntry
 * @property {string} id
 * @property {object} object the object or opening record (live, not a copy)
 * @property {object|null} host the parent group or wall
 * @property {boolean} locked the element, its layer or any ancestor is locked
 * @property {string} level
 * @property {string} category
 * @property {string} type
 * @property {boolean} opening
 */

/** @returns {ElementEntry[]} */
export function elementIndex(doc) {
  const lockedLayers = new Set();
  for (const layer of Array.isArray(doc?.layers) ? doc.layers : []) {
    if (isRecord(layer) && layer.locked === true) lockedLayers.add(layer.id);
  }
  const out = [];
  const visit = (objects, host, hostLocked, hostLevel) => {
    if (!Array.isArray(objects)) return;
    for (const object of objects) {
      if (!isRecord(object)) continue;
      const bim = isRecord(object.bim) ? object.bim : {};
      const locked = hostLocked || object.locked === true || lockedLayers.has(object.layer);
      const level = bim.level || hostLevel || NO_LEVEL;
      out.push({
        id: object.id,
        object,
        host,
        locked,
        level,
        category: bim.category || object.type,
        type: bim.typeId || object.type,
        opening: false,
      });
      const params = isRecord(object.params) ? object.params : {};
      if (object.type === "wall" && Array.isArray(params.openings)) {
        for (const opening of params.openings) {
          if (!isRecord(opening)) continue;
          out.push({
            id: opening.id,
            object: opening,
            host: object,
            locked,
            level,
            category: opening.kind,
            type: opening.typeId || opening.kind,
            opening: true,
          });
        }
      }
      if (object.type === "group") visit(params.children, object, locked, level);
    }
  };
  visit(doc?.objects, null, false, "");
  return out;
}

/** Map from id to index entry. */
export function elementMap(doc) {
  const map = new Map();
  for (const entry of elementIndex(doc)) map.set(entry.id, entry);
  return map;
}

const OPENING_FIELDS = ["kind", "width", "height", "sill", "offset", "typeId"];
const OBJECT_FIELDS = ["pos", "rot", "scale", "params", "bim"];

/**
 * The properties compared between revisions. Mesh coordinates are left out (only the mark that the
 * element is a mesh remains): they are bulky and their edits show up in the other properties anyway.
 */
export function comparedProperties(entry) {
  const element = entry.object;
  const props = { material: element.material ?? null, color: element.color ?? null };
  if (!entry.opening) {
    for (const key of OBJECT_FIELDS) {
      if (element[key] === undefined) continue;
      props[key] = key === "params" && element.type === "mesh" ? "mesh" : element[key];
    }
  } else {
    for (const key of OPENING_FIELDS) if (element[key] !== undefined) props[key] = element[key];
  }
  if (element.name !== undefined) props.name = element.name;
  return props;
}

/**
 * Map from element id to `{ parts, text }`: the JSON text of each compared property and of all of
 * them together. Texts, not values, so the map stays a true record of the moment it was built even
 * when the live document changes afterwards.
 */
export function elementProperties(doc) {
  const map = new Map();
  for (const entry of elementIndex(doc)) {
    const props = comparedProperties(entry);
    const parts = {};
    let text = "";
    for (const key of Object.keys(props)) {
      parts[key] = JSON.stringify(props[key]);
      text += key + ":" + parts[key] + ";";
    }
    map.set(entry.id, { parts, text });
  }
  return map;
}
