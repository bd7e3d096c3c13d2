// The placing rule of new objects: inside the group being edited they join it; otherwise the active
// layer must take them, they take its id, the active level and the paint material, a flat drawing
// re-cuts the flat faces it crosses, and the new objects become the selection.
import * as THREE from "three";
import { newObjectId } from "../../model/index.js";
import { splitFlatFaces } from "../../geometry/planar/split-faces.js";
import { locate, isLockedIn } from "../../shell/doc-edits.js";

export const SPLIT_LABEL = "Dibujar y dividir caras";
export const SPLIT_FALLBACK =
  "Se conservó el dibujo sin dividir: revisa la intersección y utiliza Deshacer si lo necesitas.";

/** The active level of the document: the stored one, else "Planta baja". */
export function activeLevel(doc) {
  const name = doc.settings?.activeLevel23;
  return typeof name === "string" && name.trim() ? name.trim().slice(0, 80) : "Planta baja";
}

function matrixOf(object) {
  const m = new THREE.Matrix4();
  m.compose(
    new THREE.Vector3(...object.pos),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(object.rot[0], object.rot[1], object.rot[2], "XYZ")),
    new THREE.Vector3(...object.scale),
  );
  return m;
}

/** World matrix of the object with `id` (product of its groups' transforms and its own). */
export function worldMatrixOf(objects, id) {
  const path = [];
  const walk = (list) => {
    for (const object of list) {
      path.push(object);
      if (object.id === id) return true;
      if (object.type === "group" && walk(object.params.children || [])) return true;
      path.pop();
    }
    return false;
  };
  if (!walk(objects)) return null;
  const m = new THREE.Matrix4();
  for (const object of path) m.multiply(matrixOf(object));
  return m;
}

/** Puts an object given in world coordinates into the frame of a parent whose world matrix is `parent`. */
export function intoFrame(object, parent) {
  const local = parent.clone().invert().multiply(matrixOf(object));
  const p = new THREE.Vector3();
  const q = new THREE.Quaternion();
  const s = new THREE.Vector3();
  local.decompose(p, q, s);
  const e = new THREE.Euler().setFromQuaternion(q, "XYZ");
  object.pos = p.toArray();
  object.rot = [e.x, e.y, e.z];
  object.scale = s.toArray();
  return object;
}

function isFlatDrawing(object) {
  return (object.type === "profile" && Math.abs(object.params.h) <= 1e-7) || object.type === "line";
}

/**
 * Adds new objects by the placing rule, as one change, and selects them.
 * @param {object} editor
 * @param {object[]} objects new records in world coordinates
 * @param {{label?: string, keepMaterial?: boolean, split?: boolean}} [options] label: the change's
 *   name (default "Crear " and the first object's name); keepMaterial: the tool keeps its own
 *   material; split: a flat drawing re-cuts the faces it crosses (default on)
 * @returns {string[]} ids of what was added (the new faces when the drawing split them)
 */
export function placeObjects(editor, objects, options = {}) {
  const { model, state } = editor;
  const doc = model.doc;
  const groupId = state.groupStack[state.groupStack.length - 1] ?? null;
  const level = activeLevel(doc);
  for (const object of objects) {
    if (!options.keepMaterial) object.material = state.paintMaterial || object.material;
    if (object.bim) object.bim = { ...object.bim, level };
  }
  if (groupId) return placeInGroup(editor, objects, groupId, options);

  const layer = doc.layers.find((l) => l.id === state.activeLayer) ?? doc.layers[0];
  if (layer.locked) throw new Error("La capa activa está bloqueada. Elige otra.");
  if (layer.visible === false) throw new Error("Activa la visibilidad de la capa antes de dibujar.");
  for (const object of objects) object.layer = layer.id;

  const label = options.label ?? "Crear " + objects[0].name;
  if (objects.length === 1 && options.split !== false && isFlatDrawing(objects[0])) {
    const placed = trySplit(editor, objects[0]);
    if (placed) return placed;
  }
  editor.mutate(label, (d) => {
    if (d.objects.length + objects.length > 20000)
      throw new Error("Proyecto demasiado grande para esta edición móvil.");
    d.objects.push(...objects);
  });
  const ids = objects.map((o) => o.id);
  editor.setSelection(ids);
  return ids;
}

function placeInGroup(editor, objects, groupId, options) {
  const label = options.label ?? "Crear " + objects[0].name;
  editor.mutate(label, (doc) => {
    const found = locate(doc.objects, groupId);
    if (!found || found.object.type !== "group") throw new Error("El grupo ya no existe.");
    if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
    const frame = worldMatrixOf(doc.objects, groupId);
    for (const object of objects) {
      object.layer = found.object.layer;
      found.object.params.children.push(intoFrame(object, frame));
    }
  });
  const ids = objects.map((o) => o.id);
  editor.setSelection(ids);
  return ids;
}

/** The re-cut of a flat drawing, or null when nothing is to be cut (or the cut failed: then the drawing goes in whole). */
function trySplit(editor, drawn) {
  const { model } = editor;
  const editable = (object) => model.layerVisible(object) && !model.isLocked(object);
  let result;
  try {
    result = splitFlatFaces(model.doc.objects, drawn, newObjectId, editable);
  } catch (err) {
    console.warn(err);
    editor.mutate("Crear " + drawn.name, (d) => d.objects.push(drawn));
    editor.toast(SPLIT_FALLBACK);
    editor.setSelection([drawn.id]);
    return [drawn.id];
  }
  if (!result) return null;
  const remove = new Set(result.removeIds);
  const added = result.faces.slice();
  if (drawn.type === "line") added.push(drawn);
  editor.mutate(SPLIT_LABEL, (d) => {
    let at = d.objects.length;
    for (let i = d.objects.length - 1; i >= 0; i--) {
      if (!remove.has(d.objects[i].id)) continue;
      d.objects.splice(i, 1);
      at = i;
    }
    d.objects.splice(Math.min(at, d.objects.length), 0, ...added);
  });
  editor.toast(`Intersección creada: ${result.faces.length} caras independientes.`);
  const ids = result.faces.map((f) => f.id);
  editor.setSelection(drawn.type === "line" ? [drawn.id] : ids);
  return ids;
}
