// The model part of the scene: one root per top-level object, rebuilt from the document after
// every change. A root whose record did not change is reused, so one edit in a large project
// builds one object, not all of them.
import * as THREE from "three";
import { buildObjectMesh } from "../geometry/index.js";
import { createBatches } from "./scene-batches.js";

function disposeTree(root) {
  // Materials come from the builder's shared cache and stay, except those that a node owns
  // (dimension labels); geometry is owned by the root.
  root.traverse((node) => {
    node.geometry?.dispose?.();
    if (node.material?.userData?.ownedByNode) {
      node.material.map?.dispose();
      node.material.dispose();
    }
  });
}

// Every piece casts and receives shadows; the shadows toggle of the view switches the sun's.
function prepareShadows(root) {
  root.traverse((node) => {
    if (node.isMesh && !node.userData.outline) {
      node.castShadow = !root.userData.creator09;
      node.receiveShadow = true;
    }
  });
}

/**
 * @param {THREE.Group} modelRoot the object roots (picked, measured, never drawn themselves)
 * @param {THREE.Group} batchRoot what is drawn
 */
export function createModelScene(modelRoot, batchRoot) {
  const batches = createBatches(batchRoot);
  /** @type {Map<string, {key: string, root: THREE.Object3D}>} */
  let built = new Map();

  /**
   * Rebuilds from `doc`. `isVisible(object)` decides each root's visibility (object and layer);
   * `hidden(object)` hides more (dimensions in presentation mode).
   * @returns {{built: number, reused: number, merged: number}} roots built, reused, and chunks merged again
   */
  function rebuild(doc, { isVisible, hidden = () => false }) {
    const units = doc.units || "m";
    const next = new Map();
    const roots = [];
    let fresh = 0;
    for (const object of doc.objects) {
      const key = units + "|" + JSON.stringify(object);
      const old = built.get(object.id);
      let root;
      if (old && old.key === key && !next.has(object.id)) {
        root = old.root;
        built.delete(object.id);
      } else {
        root = buildObjectMesh(object, { units });
        prepareShadows(root);
        fresh += 1;
      }
      root.visible = isVisible(object) && !hidden(object);
      next.set(object.id, { key, root });
      roots.push(root);
    }
    for (const { root } of built.values()) disposeTree(root);
    built = next;
    modelRoot.children.length = 0;
    for (const root of roots) {
      root.parent = null;
      modelRoot.add(root);
    }
    const merged = batches.update(doc.objects.map((o) => ({ id: o.id, root: next.get(o.id).root })));
    return { built: fresh, reused: roots.length - fresh, merged };
  }

  /** Draws these objects directly instead of through their batch (the gizmo moves them). */
  function setLive(ids) {
    const same =
      ids.length === [...built.keys()].filter((id) => batches.isLive(id)).length && ids.every(batches.isLive);
    if (same) return false;
    batches.setLive(ids);
    batches.update([...built].map(([id, { root }]) => ({ id, root })));
    return true;
  }

  return {
    rebuild,
    setLive,
    /** The root of a top-level object, or undefined. */
    rootOf(id) {
      return built.get(id)?.root;
    },
    /** World bounding box of one top-level object's root, or null. */
    boxOf(id) {
      const root = built.get(id)?.root;
      if (!root) return null;
      const box = new THREE.Box3().setFromObject(root);
      return box.isEmpty() ? null : { min: box.min.toArray(), max: box.max.toArray() };
    },
    /** Bounding box of every visible root, or null when nothing is visible. */
    visibleBox(filter = () => true) {
      const box = new THREE.Box3();
      for (const root of modelRoot.children) {
        if (root.visible && filter(root)) box.expandByObject(root);
      }
      return box.isEmpty() ? null : { min: box.min.toArray(), max: box.max.toArray() };
    },
    /** Drops every built root (a new document). */
    clear() {
      for (const { root } of built.values()) disposeTree(root);
      built = new Map();
      modelRoot.clear();
      batches.clear();
    },
  };
}
