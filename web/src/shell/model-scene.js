// The model part of the scene: one root per top-level object, kept in step with the document
// from the model's change reports. A change builds the roots of the objects it touched and merges
// again the chunks that hold them; every other root stays as it is, unvisited. A root is keyed by
// the model's version of its record (and the document's unit, which labels depend on), so a
// report that names every object (a load, a redraw) still builds only what differs.
import * as THREE from "three";
import { buildObjectMesh, retainMaterials, releaseMaterials } from "../geometry/index.js";
import { isSharedGeometry } from "../geometry/pieces.js";
import { createBatches } from "./scene-batches.js";

function disposeTree(root) {
  // Materials come from the builder's shared cache and stay, except those that a node owns
  // (dimension labels); geometry is owned by the root, except geometry shared between equal pieces
  // (it stays with the builder's cache). Textured materials are counted per root so their texture
  // sets can be released once no root shows them.
  releaseMaterials(root);
  root.traverse((node) => {
    if (node.geometry && !isSharedGeometry(node.geometry)) node.geometry.dispose?.();
    if (node.material?.userData?.ownedByNode) {
      node.material.map?.dispose();
      node.material.dispose();
    }
  });
}

/**
 * A new root's display flags, set once when it is built: every piece casts and receives shadows
 * (the shadows toggle of the view switches the sun's), outlines follow the edges toggle.
 */
function prepareRoot(root, edges) {
  const billboards = [];
  root.traverse((node) => {
    if (node.userData.billboard14) billboards.push(node);
    if (node.userData.outline) node.visible = edges;
    else if (node.isMesh) {
      node.castShadow = !root.userData.creator09;
      node.receiveShadow = true;
    }
  });
  return billboards;
}

/** Figures that turn about Z to face the camera (picture figures and the scale figure). */
function facesCamera(root) {
  return Boolean(root.userData.creator09 || root.userData.billboard14);
}

/**
 * @param {THREE.Group} modelRoot the object roots (picked, measured, never drawn themselves)
 * @param {THREE.Group} batchRoot what is drawn
 */
export function createModelScene(modelRoot, batchRoot) {
  const batches = createBatches(batchRoot);
  /** @type {Map<string, {version: object, units: string, root: THREE.Object3D}>} */
  const built = new Map();
  const facing = new Set();
  /** Picture-figure nodes (at any depth) of each root that has some; the flat list once asked for. */
  const billboards = new Map();
  let billboardList = null;
  let edges = true;
  /** Roots to take out of `modelRoot` at the end of a pass over every object (see `drop`). */
  let leaving = null;

  function place(root) {
    modelRoot.add(root);
    if (facesCamera(root)) facing.add(root);
    return root;
  }

  /**
   * Takes the root of `id` out of the scene. An object that is only being rebuilt (`rebuilt`)
   * keeps its place in its batch, where the new root may be written over the old one.
   */
  function drop(id, { rebuilt = false } = {}) {
    const old = built.get(id);
    if (!old) return;
    built.delete(id);
    if (!rebuilt) batches.delete(id);
    // One removal searches the children; a pass over every object removes its roots together.
    if (leaving) leaving.add(old.root);
    else modelRoot.remove(old.root);
    facing.delete(old.root);
    if (billboards.delete(old.root)) billboardList = null;
    disposeTree(old.root);
  }

  /** Shows or hides a root, drawn directly or through its batch. */
  function show(id, root, visible) {
    root.visible = visible;
    batches.set(id, root, visible);
  }

  /** The root of `object` at `version`: the built one when it matches, else a new one. */
  function rootFor(object, version, units, stats) {
    const old = built.get(object.id);
    if (old && old.version === version && old.units === units) return old.root;
    const root = buildObjectMesh(object, { units });
    // Counted before the old root lets go, so a texture both use is never released in between.
    retainMaterials(root);
    if (old) drop(object.id, { rebuilt: true });
    const figures = prepareRoot(root, edges);
    if (figures.length) {
      billboards.set(root, figures);
      billboardList = null;
    }
    built.set(object.id, { version, units, root });
    stats.built += 1;
    return place(root);
  }

  /**
   * Brings the scene in line with `doc` after the change described by `report` (see the model's
   * change reports). `view.isVisible(object)` decides a root's visibility (object, layer, display
   * modes); `view.visibilityChanged` says that it may have changed for any object (a display mode
   * of the shell), so every root's visibility is looked at again.
   * @param {object} doc
   * @param {import("../model/change-report.js").ChangeReport} report
   * @param {{isVisible: (object: object) => boolean, visibilityChanged?: boolean}} view
   * @returns {{built: number, removed: number, merged: number, patched: number}} roots built and
   *   dropped, chunks merged again, objects written again in place in their chunk
   */
  function sync(doc, report, view) {
    const units = doc.units || "m";
    const stats = { built: 0, removed: 0, merged: 0, patched: 0 };
    const whole = report.objects === null || report.members === null || report.members.has("units");
    if (whole) {
      leaving = new Set();
      try {
        const versions = report.versions();
        const seen = new Set();
        doc.objects.forEach((object, i) => {
          if (seen.has(object.id)) return; // a repeated id draws once
          seen.add(object.id);
          show(object.id, rootFor(object, versions[i], units, stats), view.isVisible(object));
        });
        for (const id of [...built.keys()]) {
          if (seen.has(id)) continue;
          drop(id);
          stats.removed += 1;
        }
      } finally {
        const kept = modelRoot.children.filter((root) => !leaving.has(root));
        for (const root of leaving) root.parent = null;
        modelRoot.children.length = 0;
        modelRoot.children.push(...kept);
        leaving = null;
      }
    } else {
      const changed = report.objects;
      if (changed.size > 0) {
        // The live records of the changed ids, found in one pass that stops once all are found.
        const objects = new Map();
        let wanted = 0;
        for (const version of changed.values()) if (version !== null) wanted += 1;
        for (const object of doc.objects) {
          if (objects.size === wanted) break;
          if (changed.get(object.id) && !objects.has(object.id)) objects.set(object.id, object);
        }
        for (const [id, version] of changed) {
          const object = objects.get(id);
          if (!object) {
            if (built.has(id)) stats.removed += 1;
            drop(id);
            continue;
          }
          show(id, rootFor(object, version, units, stats), view.isVisible(object));
        }
      }
      // Layers and settings decide what is shown: the flags of every root are looked at again,
      // which touches no geometry (a root whose visibility holds costs one comparison).
      if (view.visibilityChanged || report.members.has("layers") || report.members.has("settings")) {
        for (const object of doc.objects) {
          const entry = built.get(object.id);
          if (entry) show(object.id, entry.root, view.isVisible(object));
        }
      }
    }
    const { merged, patched } = batches.flush();
    stats.merged = merged;
    stats.patched = patched;
    return stats;
  }

  return {
    sync,
    /** Draws these objects directly instead of through their batch (the gizmo moves them). */
    setLive(ids) {
      if (!batches.setLive(ids)) return false;
      batches.flush();
      return true;
    },
    /** Shows or hides the outlines of every root and batch; costs a walk only when it changes. */
    setEdges(on) {
      if (on === edges) return;
      edges = on;
      for (const { root } of built.values()) {
        root.traverse((node) => {
          if (node.userData.outline) node.visible = on;
        });
      }
      batches.setEdges(on);
    },
    /** Roots that turn to face the camera before each frame. */
    facingRoots: () => facing,
    /** Every picture-figure node of the model, kept up to date by each sync (no walk of the scene). */
    billboards() {
      billboardList ??= [...billboards.values()].flat();
      return billboardList;
    },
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
    /** Drops every built root (a new document, or a scene drawn again from scratch). */
    clear() {
      for (const { root } of built.values()) disposeTree(root);
      built.clear();
      facing.clear();
      billboards.clear();
      billboardList = null;
      modelRoot.clear();
      batches.clear();
    },
  };
}
