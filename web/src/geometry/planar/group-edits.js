// Grouping and ungrouping objects as document edits (run inside one change). A new group takes the
// lowest corner of its pieces' positions as its origin, so the gizmo sits at the group; ungrouping
// composes each piece's transform with the group's.
import * as THREE from "three";

function find(objects, id) {
  for (let i = 0; i < objects.length; i++) {
    const o = objects[i];
    if (o.id === id) return { list: objects, index: i, object: o };
    if (o.type === "group") {
      const found = find(o.params.children || [], id);
      if (found) return found;
    }
  }
  return null;
}

function matrixOf(object) {
  const rot = object.rot || [0, 0, 0];
  return new THREE.Matrix4().compose(
    new THREE.Vector3(...object.pos),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(rot[0], rot[1], rot[2], "XYZ")),
    new THREE.Vector3(...object.scale),
  );
}

function setPose(object, matrix) {
  const p = new THREE.Vector3();
  const q = new THREE.Quaternion();
  const s = new THREE.Vector3();
  matrix.decompose(p, q, s);
  const e = new THREE.Euler().setFromQuaternion(q, "XYZ");
  object.pos = p.toArray();
  object.rot = [e.x, e.y, e.z];
  object.scale = s.toArray();
  // A pose that cannot hold the matrix (a turned piece in an unevenly scaled group) would move it.
  const back = matrixOf(object).elements;
  if (matrix.elements.some((v, i) => Math.abs(v - back[i]) > 1e-6 * Math.max(1, Math.abs(v)))) {
    throw new Error("El grupo tiene una escala desigual que no se puede repartir entre sus piezas.");
  }
}

/**
 * Puts the objects with `ids` (all in one list: the top level or one group) into a new group in
 * place of the first of them. Returns the group.
 * @param {(object: object) => boolean} isLocked
 */
export function groupObjects(doc, ids, newId, isLocked, name = "Grupo") {
  if (!ids.length) throw new Error("Selecciona los objetos que quieres agrupar.");
  const found = ids.map((id) => find(doc.objects, id));
  if (found.some((f) => !f)) throw new Error("El objeto ya no existe.");
  const list = found[0].list;
  if (found.some((f) => f.list !== list)) throw new Error("Los objetos deben estar en el mismo nivel para agruparlos.");
  if (found.some((f) => isLocked(f.object))) throw new Error("El objeto o su capa están bloqueados.");
  const members = found.sort((a, b) => a.index - b.index).map((f) => f.object);
  const origin = [0, 1, 2].map((k) => Math.min(...members.map((o) => o.pos[k])));
  const group = {
    id: newId(),
    type: "group",
    name,
    pos: origin,
    rot: [0, 0, 0],
    scale: [1, 1, 1],
    material: members[0].material,
    color: null,
    layer: members[0].layer,
    visible: true,
    locked: false,
    params: { children: [] },
  };
  const at = found[0].index;
  for (const object of members) {
    list.splice(list.indexOf(object), 1);
    object.pos = object.pos.map((v, k) => v - origin[k]);
    group.params.children.push(object);
  }
  list.splice(at, 0, group);
  return group;
}

/**
 * Replaces each group with `ids` by its pieces, their transforms composed with the group's.
 * Returns the ids of the pieces.
 */
export function ungroupObjects(doc, ids, isLocked) {
  const pieces = [];
  for (const id of ids) {
    const found = find(doc.objects, id);
    if (!found) throw new Error("El objeto ya no existe.");
    if (found.object.type !== "group") throw new Error("Selecciona un grupo.");
    if (isLocked(found.object)) throw new Error("El objeto o su capa están bloqueados.");
    const group = found.object;
    const frame = matrixOf(group);
    const children = group.params.children || [];
    for (const child of children) {
      setPose(child, frame.clone().multiply(matrixOf(child)));
      if (!child.layer || child.layer === "base") child.layer = group.layer;
      pieces.push(child.id);
    }
    found.list.splice(found.index, 1, ...children);
  }
  return pieces;
}
