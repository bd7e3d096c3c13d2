// Moving objects by a world displacement: reading the typed displacement of the move tool, the
// free displacement that follows the pointer, and the edit of the document that moves objects at
// any depth (a piece inside a group moves in its group's frame). Pure: vectors are [x, y, z] in
// metres.
import * as THREE from "three";
import { parseMeasure } from "../../model/index.js";
import { snapToGrid } from "./point-rule.js";

export const MOVE_MESSAGES = Object.freeze({
  empty: "Escribe una distancia o X;Y;Z.",
  noReference: "Primero toma un punto de referencia sobre la selección.",
  threeValues: "Usa tres valores: X;Y;Z.",
  noDirection: "Mueve el cursor para indicar una dirección antes de escribir la distancia.",
  orthoOneAxis: "Orto admite un solo eje. Desactívalo para usar X;Y;Z simultáneamente.",
  locked: "El objeto o su capa están bloqueados.",
  gone: "El objeto ya no existe.",
  range: "El desplazamiento excede el límite de coordenadas.",
});

/** Positions stay within this many metres of the origin. */
export const MOVE_COORD_LIMIT = 1000000;

/**
 * The displacement typed in the move field: "X;Y;Z" (three measures) or one distance along the
 * current drag direction. Every value is read with the document unit.
 * @param {string} text
 * @param {{units?: string, hasReference: boolean, direction?: number[]|null, ortho?: boolean}} context
 *   direction: the unit direction of the current drag (null before the pointer moved)
 * @returns {number[]} the displacement in metres
 */
export function parseMoveText(text, { units = "m", hasReference, direction = null, ortho = false }) {
  const source = String(text ?? "").trim();
  if (!source) throw new Error(MOVE_MESSAGES.empty);
  if (!hasReference) throw new Error(MOVE_MESSAGES.noReference);
  const parts = source.split(";");
  if (parts.length === 1) {
    const distance = parseMeasure(parts[0], units);
    const length = direction ? Math.hypot(direction[0], direction[1], direction[2]) : 0;
    if (!(length > 1e-12)) throw new Error(MOVE_MESSAGES.noDirection);
    return direction.map((c) => clean((c / length) * distance));
  }
  if (parts.length !== 3 || parts.some((p) => !p.trim())) throw new Error(MOVE_MESSAGES.threeValues);
  const delta = parts.map((p) => parseMeasure(p, units));
  if (ortho && delta.filter((c) => c !== 0).length > 1) throw new Error(MOVE_MESSAGES.orthoOneAxis);
  return delta;
}

function clean(value) {
  const r = Math.round(value * 1e9) / 1e9;
  return Object.is(r, -0) ? 0 : r;
}

/**
 * The displacement from the reference point to the pointer's point. With the grid on, each
 * component is a multiple of the step; with ortho on, only the component along the ortho axis
 * stays (`auto`: the largest one).
 * @param {number[]} from reference point
 * @param {number[]} to pointer point
 * @param {{snap?: boolean, grid?: number, ortho?: {enabled: boolean, axis: string}, snapped?: boolean}} options
 *   snapped: the pointer point is an object snap, which is taken as it is (no grid)
 */
export function freeDisplacement(from, to, { snap = false, grid, ortho, snapped = false } = {}) {
  let delta = to.map((c, i) => c - from[i]);
  if (snap && !snapped) delta = delta.map((c) => snapToGrid(c, grid));
  if (ortho?.enabled) {
    const fixed = { x: 0, y: 1, z: 2 }[ortho.axis];
    const abs = delta.map(Math.abs);
    const axis = fixed ?? abs.indexOf(Math.max(...abs));
    delta = delta.map((c, i) => (i === axis ? c : 0));
  }
  return delta.map(clean);
}

/** The object with `id` at any depth, with the groups above it (outermost first). */
function locateWithParents(objects, id, parents = []) {
  for (const object of objects) {
    if (object.id === id) return { object, parents };
    if (object.type === "group") {
      const found = locateWithParents(object.params.children || [], id, [...parents, object]);
      if (found) return found;
    }
  }
  return null;
}

function isLocked(doc, object) {
  return object.locked === true || doc.layers.find((l) => l.id === object.layer)?.locked === true;
}

/**
 * The displacement seen in the frame of an object's parent groups: world → the innermost group's
 * axes, through the inverse of each group's rotation and scale (translation does not matter).
 */
export function localDisplacement(parents, delta) {
  const linear = new THREE.Matrix4();
  for (const group of parents) {
    const m = new THREE.Matrix4().compose(
      new THREE.Vector3(),
      new THREE.Quaternion().setFromEuler(new THREE.Euler(...(group.rot ?? [0, 0, 0]), "XYZ")),
      new THREE.Vector3(...(group.scale ?? [1, 1, 1])),
    );
    linear.multiply(m);
  }
  if (Math.abs(linear.determinant()) < 1e-12) throw new Error("La escala del grupo no permite mover la pieza.");
  return new THREE.Vector3(...delta).applyMatrix4(linear.invert()).toArray();
}

/**
 * The objects with these ids and their parent groups, failing when one is gone or locked (it, its
 * layer or a group holding it).
 * @returns {{object: object, parents: object[]}[]}
 */
export function movableObjects(doc, ids) {
  return ids.map((id) => {
    const found = locateWithParents(doc.objects, id);
    if (!found) throw new Error(MOVE_MESSAGES.gone);
    if (isLocked(doc, found.object) || found.parents.some((g) => isLocked(doc, g))) {
      throw new Error(MOVE_MESSAGES.locked);
    }
    return found;
  });
}

/**
 * Moves the objects with these ids by a world displacement (inside `mutate`). Every object must
 * exist and be unlocked (neither it nor its layer), and stay within the coordinate limit; on any
 * failure nothing is moved.
 * @returns {number} how many objects moved
 */
export function moveObjects(doc, ids, delta) {
  if (!delta.every((c) => Number.isFinite(c))) throw new Error(MOVE_MESSAGES.range);
  const plans = movableObjects(doc, ids).map((found) => {
    const local = found.parents.length ? localDisplacement(found.parents, delta) : delta;
    const pos = found.object.pos.map((c, i) => c + local[i]);
    if (!pos.every((c) => Number.isFinite(c) && Math.abs(c) <= MOVE_COORD_LIMIT)) {
      throw new Error(MOVE_MESSAGES.range);
    }
    return { object: found.object, pos };
  });
  for (const { object, pos } of plans) object.pos = pos;
  return plans.length;
}
