// Moving, copying, rotating, mirroring and scaling a set of entities: the pure half of the
// transform tools. Each entity is mapped by its kind's `transform` trait; a refusal of any one
// refuses the whole operation before anything is changed.
import { cloneRecord } from "../core/entity-records.js";
import { transformEntity } from "../core/entity-transforms.js";

/** Fresh records of the targets mapped by t, in the order of `indices`. Throws the refusal. */
export function mappedTargets(objects, indices, t) {
  return indices.map((i) => transformEntity(objects[i], t));
}

/**
 * Mapped deep copies of the targets; every group they belong to gets one fresh id, shared by the
 * copies of its members, so the copies form groups of their own.
 */
export function copiedTargets(objects, indices, t, newGroupId) {
  const fresh = new Map();
  return indices.map((i) => {
    const copy = transformEntity(cloneRecord(objects[i]), t);
    const group = objects[i].groupId;
    if (typeof group === "string" && group !== "") {
      if (!fresh.has(group)) fresh.set(group, newGroupId());
      copy.groupId = fresh.get(group);
    }
    return copy;
  });
}

/** Largest distance from `base` to the bounding points of the targets, at least 0.000001. */
export function referenceDistance(points, base) {
  let best = 0.000001;
  for (const p of points) {
    const d = Math.hypot(p.x - base.x, p.y - base.y);
    if (d > best) best = d;
  }
  return best;
}
