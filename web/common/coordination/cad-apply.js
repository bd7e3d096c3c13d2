// A 3D packet applied to the 2D drawing: computed on a copy of the entity list, checked for every
// element against what the 2D side last saw, so a concurrent 2D edit is reported, never lost.
import { isRecord } from "../records.js";
import { sameRecord, validatePacket70 } from "./packet.js";
import { entityGeometry, represent70 } from "./represent.js";
import { drawnRoles, geometryChanged, linkOf, recordFromEntities } from "./cad-edits.js";

const GEOMETRY_TOLERANCE = 1e-6; // m: rounding left by the trip through angles and lengths

function sameGeometry(a, b) {
  if (typeof a === "number" && typeof b === "number") return Math.abs(a - b) <= GEOMETRY_TOLERANCE;
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return a === b;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((k) => Object.hasOwn(b, k) && sameGeometry(a[k], b[k]));
}

/**
 * True when the 3D side sends back exactly what the 2D entities already show: either the record
 * the 2D edits describe, or (for records the 3D side normalised on the way) the same shapes.
 */
function isAcknowledgement(linked, replacement, after) {
  if (after && linked.length) {
    try {
      if (sameRecord(recordFromEntities(linked), after)) return true;
    } catch {
      // entities the 2D side could not export anyway are compared by their shapes below
    }
  }
  if (linked.length !== replacement.length) return false;
  const byRole = new Map(replacement.map((e) => [e.link70.role, e]));
  return linked.every((e) => {
    const twin = byRole.get(e.link70.role);
    return twin !== undefined && sameGeometry(entityGeometry(e), twin.link70.geometry);
  });
}

/**
 * True when the 2D user changed the element: a shape moved, or one of its entities (an opening
 * line, say) was deleted, which no remaining entity's geometry would tell.
 */
function editedIn2D(linked, before) {
  if (linked.some(geometryChanged)) return true;
  if (!linked.length) return false;
  const expected = drawnRoles(before);
  const roles = new Set(linked.map((e) => e.link70.role));
  return !expected || expected.length !== roles.size || !expected.every((r) => roles.has(r));
}

function drawable(record) {
  try {
    represent70(record, "", 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * The entity list after a 3D packet, without touching `entities`. Elements without a 2D form
 * become warnings and are left out; `changed` counts the changes that were drawn.
 */
export function previewCadDelta70(entities, packet) {
  const plan = planCadDelta70(entities, packet);
  return { shapes: shapesAfter(entities, plan), warnings: plan.warnings, changed: plan.changed };
}

/** The list a plan leaves: the entities it keeps, in their order, then the ones it adds. */
export function shapesAfter(entities, { removed, added }) {
  const gone = new Set(removed);
  const shapes = [];
  entities.forEach((entity, index) => {
    if (!gone.has(index)) shapes.push(entity);
  });
  for (const e of added) shapes.push(e);
  return shapes;
}

/**
 * What a 3D packet does to the entity list, checked whole before anything is written: `removed`,
 * the indices of the linked entities it replaces (ascending), and `added`, their replacements in
 * packet order, with the warnings and the count of drawn changes. Applying it touches only the
 * elements the packet names.
 */
export function planCadDelta70(entities, packet) {
  validatePacket70(packet);
  const projectId = packet.projectId;
  const warnings = [];
  const removed = new Set();
  const added = [];
  const linkedById = new Map();
  entities.forEach((entity, index) => {
    const link = linkOf(entity, projectId);
    if (!link) return;
    let list = linkedById.get(link.elementId);
    if (!list) linkedById.set(link.elementId, (list = []));
    list.push({ entity, index });
  });
  for (const change of packet.changes) {
    const drawn = change.after ?? change.before;
    let replacement;
    try {
      replacement = represent70(drawn, projectId, packet.revision);
    } catch (err) {
      warnings.push(err.message);
      continue;
    }
    if (change.after == null) replacement = [];
    const linkedItems = linkedById.get(change.id) || [];
    const linked = linkedItems.map((item) => item.entity);
    if (change.before != null) {
      // An element the 2D side could not draw before has nothing to miss: it is drawn now.
      if (!linked.length && change.after != null && drawnRoles(change.before) !== null && drawable(change.before)) {
        throw new Error("Falta el elemento de origen en UlmaCAD: " + change.id);
      }
      const ack = isAcknowledgement(linked, replacement, change.after);
      const conflict =
        linked.some((e) => !sameRecord(e.link70.source, change.before)) || (!ack && editedIn2D(linked, change.before));
      if (conflict) throw new Error("Conflicto de edición en UlmaCAD: " + change.id);
    } else if (linked.length) {
      throw new Error("El elemento ya existe en UlmaCAD: " + change.id);
    }
    for (const item of linkedItems) removed.add(item.index);
    linkedById.delete(change.id);
    for (const e of replacement) added.push(e);
  }
  const order = [...removed].sort((a, b) => a - b);
  return { removed: order, added, warnings, changed: packet.changes.length - warnings.length };
}

/**
 * The 2D baseline store after an applied packet: elements the packet deleted are forgotten, then
 * every linked entity of the new list records its element's `source`. Returns a new store.
 */
export function updateBaselineStore70(store, packet, shapes) {
  // Stored records are shared, not copied: neither side ever changes a record in place.
  const next = isRecord(store) ? { ...store } : {};
  const projectId = packet.projectId;
  const project = isRecord(next[projectId]) ? { ...next[projectId] } : {};
  for (const change of packet.changes) if (change.after == null) delete project[change.id];
  for (const entity of shapes) {
    const link = linkOf(entity, projectId);
    if (link && isRecord(link.source)) project[link.elementId] = link.source;
  }
  next[projectId] = project;
  return next;
}

/** The selection as element ids: an opening line stands for its opening id. */
export function linkedSelectionIds(selected, projectId) {
  const ids = [];
  for (const entity of selected) {
    const link = linkOf(entity, projectId);
    if (!link) continue;
    const role = String(link.role);
    const id = role.startsWith("opening:") ? role.slice(8) : String(link.elementId);
    if (!ids.includes(id)) ids.push(id);
  }
  return ids;
}
