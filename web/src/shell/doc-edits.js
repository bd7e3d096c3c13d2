// Edits of the shell's own commands as pure functions on a document (they run inside `mutate`).
// Objects may sit at the top level or inside groups; ids name objects at any depth.

const LOCKED = "El objeto o su capa están bloqueados.";

/** Where an object sits: its list and index, or null. */
export function locate(objects, id) {
  for (let i = 0; i < objects.length; i++) {
    const object = objects[i];
    if (object.id === id) return { list: objects, index: i, object };
    if (object.type === "group") {
      const found = locate(object.params.children || [], id);
      if (found) return found;
    }
  }
  return null;
}

function layerOf(doc, object) {
  return doc.layers.find((l) => l.id === object.layer);
}

/** True when the object or its layer is locked. */
export function isLockedIn(doc, object) {
  return object.locked === true || layerOf(doc, object)?.locked === true;
}

/** The objects with these ids, failing when one is gone or locked (unless `allowLocked`). */
export function editableObjects(doc, ids, { allowLocked = false } = {}) {
  return ids.map((id) => {
    const found = locate(doc.objects, id);
    if (!found) throw new Error("El objeto ya no existe.");
    if (!allowLocked && isLockedIn(doc, found.object)) throw new Error(LOCKED);
    return found.object;
  });
}

/** Removes the objects from wherever they sit; returns how many went. */
export function removeObjects(doc, ids) {
  editableObjects(doc, ids);
  let removed = 0;
  for (const id of ids) {
    const found = locate(doc.objects, id);
    if (!found) continue; // already gone with a removed group
    found.list.splice(found.index, 1);
    removed += 1;
  }
  return removed;
}

function freshIds(object, newId) {
  object.id = newId();
  for (const opening of object.params?.openings ?? []) opening.id = newId();
  for (const child of object.params?.children ?? []) freshIds(child, newId);
}

/**
 * Copies each object beside its source with new ids at every depth, " · copia" after the name and
 * 0.4 m along X and Y. Returns the copies' ids.
 */
export function duplicateObjects(doc, ids, newId) {
  editableObjects(doc, ids, { allowLocked: true });
  const made = [];
  for (const id of ids) {
    const found = locate(doc.objects, id);
    const copy = JSON.parse(JSON.stringify(found.object));
    freshIds(copy, newId);
    delete copy.component20; // a copy is a new piece, not another instance of a linked component
    copy.name = (copy.name + " · copia").slice(0, 200);
    copy.pos = [copy.pos[0] + 0.4, copy.pos[1] + 0.4, copy.pos[2]];
    found.list.splice(found.index + 1, 0, copy);
    made.push(copy.id);
  }
  return made;
}

/** Negates the X scale of each object. */
export function mirrorObjects(doc, ids) {
  for (const object of editableObjects(doc, ids)) object.scale = [-object.scale[0], object.scale[1], object.scale[2]];
}

function paintTree(object, material, colour) {
  object.material = material;
  object.color = colour;
  delete object.faceMaterials;
  if (object.type === "mesh" && Array.isArray(object.params.colors)) object.params.colors = [];
  for (const child of object.params?.children ?? []) paintTree(child, material, colour);
}

/** Applies a material preset to each object (groups recursively), clearing colour overrides and finishes. */
export function paintObjects(doc, ids, material) {
  for (const object of editableObjects(doc, ids)) paintTree(object, material, null);
}

/** Applies material "white" with a colour to each object (groups recursively). */
export function colourObjects(doc, ids, colour) {
  if (!/^#[0-9a-f]{6}$/i.test(colour)) throw new Error("Elige un color válido.");
  for (const object of editableObjects(doc, ids)) paintTree(object, "white", colour.toLowerCase());
}

/** Moves each object to a layer of the document. */
export function assignLayer(doc, ids, layerId) {
  if (!doc.layers.some((l) => l.id === layerId)) throw new Error("La capa elegida ya no existe.");
  for (const object of editableObjects(doc, ids)) object.layer = layerId;
}

/** Adds a visible, unlocked layer; returns it. */
export function addLayer(doc, name, id) {
  const trimmed = String(name ?? "").trim();
  if (!trimmed) throw new Error("Escribe un nombre.");
  if (doc.layers.length >= 1000) throw new Error("Proyecto demasiado grande para esta edición móvil.");
  const layer = { id, name: trimmed.slice(0, 100), visible: true, locked: false };
  doc.layers.push(layer);
  return layer;
}

/** The layer with `id` or a failure. */
export function requireLayer(doc, id) {
  const layer = doc.layers.find((l) => l.id === id);
  if (!layer) throw new Error("La capa elegida ya no existe.");
  return layer;
}

/** A gizmo pose committed to an object; tiny scales stay invertible. */
export function applyPose(doc, id, pose) {
  const [object] = editableObjects(doc, [id]);
  const keep = (v) => (Math.abs(v) < 0.001 ? (v < 0 ? -0.001 : 0.001) : v);
  object.pos = pose.pos.slice(0, 3);
  object.rot = pose.rot.slice(0, 3);
  object.scale = pose.scale.slice(0, 3).map(keep);
}
