// Linked components: top-level groups sharing a `component20.id` are instances of one design.
// Editing one instance carries its params to every other instance, while each instance keeps the
// ids of its own pieces so that links, decisions and the change log still point at them.

import { newObjectId } from "./ids.js";
import { deepCopy, isRecord } from "./json.js";

/** Deep copies of the top-level objects that carry a component link, taken before a change. */
export function componentSnapshot(doc) {
  return doc.objects.filter((o) => isRecord(o?.component20)).map(deepCopy);
}

function paramsWithoutIds(params) {
  return JSON.stringify(params, (key, value) => (key === "id" ? undefined : value));
}

function mapChildren(children, oldChildren) {
  if (!Array.isArray(children)) return;
  children.forEach((child, i) => {
    if (!isRecord(child)) return;
    const old = Array.isArray(oldChildren) ? oldChildren[i] : undefined;
    const same = isRecord(old) && old.type === child.type;
    child.id = same ? old.id : newObjectId();
    if (isRecord(child.params)) mapParamIds(child.params, same ? old.params : undefined);
  });
}

function mapOpenings(openings, oldOpenings) {
  if (!Array.isArray(openings)) return;
  openings.forEach((opening, i) => {
    if (!isRecord(opening)) return;
    const old = Array.isArray(oldOpenings) ? oldOpenings[i] : undefined;
    opening.id = isRecord(old) && old.kind === opening.kind ? old.id : newObjectId();
  });
}

/** Gives the pieces inside copied `params` the receiver's ids where they correspond, new ids elsewhere. */
export function mapParamIds(params, oldParams) {
  const old = isRecord(oldParams) ? oldParams : {};
  mapChildren(params.children, old.children);
  mapOpenings(params.openings, old.openings);
}

/**
 * Carries the params of every edited instance to the other instances of its component.
 * `before` is the `componentSnapshot` taken before the change.
 * @returns {number} the number of instances updated
 */
export function propagateComponents(doc, before) {
  const beforeById = new Map(before.map((o) => [o.id, o]));
  const sources = new Map();
  for (const object of doc.objects) {
    const old = beforeById.get(object?.id);
    if (!old || !isRecord(object.component20)) continue;
    if (paramsWithoutIds(object.params) !== paramsWithoutIds(old.params)) sources.set(object.component20.id, object);
  }
  let updated = 0;
  for (const [componentId, source] of sources) {
    for (const receiver of doc.objects) {
      if (receiver === source || receiver?.component20?.id !== componentId) continue;
      const params = deepCopy(source.params);
      mapParamIds(params, receiver.params);
      receiver.params = params;
      updated++;
    }
  }
  return updated;
}
