// One invariant check for every builder: finite positions, indices within range, normals on every
// mesh, the bounding box the parameters call for, the part names of the type, and the same output
// for the same record (without changing the record).
import assert from "node:assert/strict";
import * as THREE from "three";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { outlinedElsewhere } from "../../../web/src/geometry/outlines.js";

function isDecoration(node) {
  return node.userData.outline || node.userData.dimensionLabel;
}

/** Meshes and line sets of a built node, outlines and labels left out. */
export function drawables(root) {
  const out = [];
  root.traverse((node) => {
    if ((node.isMesh || node.isLine) && !isDecoration(node)) out.push(node);
  });
  return out;
}

/** Bounding box of the drawables in the root's own frame (its pos, rot and scale not applied). */
export function localBounds(root) {
  root.updateMatrixWorld(true);
  const toRoot = root.matrixWorld.clone().invert();
  const box = new THREE.Box3();
  for (const node of drawables(root)) {
    const geometry = node.geometry;
    geometry.computeBoundingBox();
    const relative = toRoot.clone().multiply(node.matrixWorld);
    if (!geometry.boundingBox.isEmpty()) box.union(geometry.boundingBox.clone().applyMatrix4(relative));
  }
  return box;
}

function checkGeometry(node, where) {
  const geometry = node.geometry;
  const position = geometry.attributes.position;
  assert.ok(position && position.count > 0, `${where}: sin posiciones`);
  for (const v of position.array) assert.ok(Number.isFinite(v), `${where}: posición no finita`);
  if (geometry.index) {
    for (const i of geometry.index.array)
      assert.ok(i >= 0 && i < position.count, `${where}: índice ${i} fuera de rango`);
    if (node.isMesh) assert.equal(geometry.index.count % 3, 0, `${where}: índices no forman triángulos`);
  } else if (node.isMesh) {
    assert.equal(position.count % 3, 0, `${where}: vértices no forman triángulos`);
  }
  if (node.isMesh) {
    const normal = geometry.attributes.normal;
    assert.ok(normal && normal.count === position.count, `${where}: faltan normales`);
    for (const v of normal.array) assert.ok(Number.isFinite(v), `${where}: normal no finita`);
  }
}

/** A stable text of everything the builder produced, for the same-output check. */
export function digest(root) {
  const parts = [];
  root.traverse((node) => {
    const entry = {
      type: node.type,
      name: node.name,
      data: node.userData,
      transform: [...node.position.toArray(), ...node.rotation.toArray(), ...node.scale.toArray()],
      visible: node.visible,
    };
    if (node.geometry) {
      entry.position = Array.from(node.geometry.attributes.position.array);
      entry.index = node.geometry.index ? Array.from(node.geometry.index.array) : null;
    }
    if (node.material) entry.material = [node.material.name, node.material.color?.getHexString()];
    parts.push(entry);
  });
  return JSON.stringify(parts);
}

/** Part names of the pieces under the root (a door leaf hangs under its pivot), sorted. */
export function partNames(root) {
  const names = [];
  for (const child of root.children) {
    if (child.userData.outline) continue;
    if (child.userData.surfacePart) names.push(child.userData.surfacePart);
    else for (const inner of child.children) if (!isDecoration(inner)) names.push(inner.userData.surfacePart);
  }
  return names.sort();
}

/**
 * Runs every invariant on one object record.
 * @param {object} object
 * @param {{box: number[][], parts: string[], tolerance?: number}} expected box [[minX, minY, minZ], [maxX, maxY, maxZ]]
 */
export function checkBuilder(object, expected) {
  const before = JSON.stringify(object);
  const root = buildObjectMesh(object);
  assert.equal(JSON.stringify(object), before, "el constructor cambió el registro");
  assert.equal(root.userData.objectId, object.id);
  const nodes = drawables(root);
  for (const node of nodes) checkGeometry(node, `${object.type}/${node.userData.surfacePart || node.name}`);
  // Every piece is outlined: by its own outline, or, for the pieces of a wall body, by the one
  // outline of the whole body that the first of them carries.
  let outlines = 0;
  root.traverse((node) => {
    if (node.isMesh && !isDecoration(node)) {
      const outline = node.children.find((c) => c.userData.outline);
      if (outline) outlines++;
      else
        assert.ok(outlinedElsewhere(node), `${object.type}: la pieza ${node.userData.surfacePart} no tiene contorno`);
    }
  });
  assert.ok(outlines > 0 || drawables(root).every((n) => !n.isMesh), `${object.type}: ningún contorno`);

  const tolerance = expected.tolerance ?? 1e-5;
  const box = localBounds(root);
  const [lo, hi] = expected.box;
  if (!Number.isFinite(lo[0])) assert.ok(box.isEmpty(), `${object.type}: debía quedar vacío`);
  else
    for (let axis = 0; axis < 3; axis++) {
      assert.ok(
        Math.abs(box.min.getComponent(axis) - lo[axis]) <= tolerance,
        `${object.type}: mínimo ${axis} ${box.min.getComponent(axis)} ≠ ${lo[axis]}`,
      );
      assert.ok(
        Math.abs(box.max.getComponent(axis) - hi[axis]) <= tolerance,
        `${object.type}: máximo ${axis} ${box.max.getComponent(axis)} ≠ ${hi[axis]}`,
      );
    }
  assert.deepEqual(partNames(root), [...expected.parts].sort());
  assert.equal(digest(buildObjectMesh(object)), digest(root), "el mismo registro dio otra geometría");
  return root;
}
