// The cut plane in the viewer: it clips every model material, keeps the hatched section overlay
// up to date (at most every 65 ms while the plane is dragged) and writes the cut to the document
// without an undo entry, saving the local copy 250 ms after the last change.
import * as THREE from "three";
import { classifyMaterial, meshHatch } from "../../geometry/sections/hatch.js";
import { sectionCut } from "../../geometry/sections/section-cut.js";
import { disposeOverlay, sectionOverlay, setOverlayResolution } from "../../geometry/sections/section-overlay.js";
import { cutPlane, cutRecord, readCutRecord } from "./cut-record.js";

export const SAVE_DELAY_MS = 250;
export const DRAG_REBUILD_MS = 65;
export const LIMITED_TOAST = "Sección simplificada: oculta capas o reduce el modelo para completar el corte.";

/** The object record owning a scene node (the nearest root with an object id). */
function ownerId(node) {
  for (let n = node; n; n = n.parent) if (n.userData?.objectId) return n.userData.objectId;
  return null;
}

/**
 * The hatch of a cut mesh read from the document: a layer piece by its layer's finish and name,
 * other pieces by their material; walls and structural elements with a plain finish are drawn as
 * what they are built of (masonry, concrete).
 */
export function documentHatch(model) {
  // One index of the objects per cut (made on first use): a cut asks once per piece it fills.
  let byId = null;
  const indexObjects = (objects) => {
    for (const object of objects) {
      byId.set(object.id, object);
      if (object.type === "group" && Array.isArray(object.params?.children)) indexObjects(object.params.children);
    }
  };
  return (mesh) => {
    const own = meshHatch(mesh);
    const id = ownerId(mesh);
    if (id && !byId) {
      byId = new Map();
      indexObjects(model.doc.objects);
    }
    const object = id ? byId.get(id) : null;
    if (!object) return own;
    const layers = object.params?.layers;
    const index = mesh.userData?.layerIndex;
    if (Array.isArray(layers) && Number.isInteger(index) && layers[index]) {
      const layer = layers[index];
      const kind = classifyMaterial(layer.finish, layer.name, layer.material);
      return kind === "generic" ? own : kind;
    }
    if (own !== "generic" || mesh.userData?.openingId) return own;
    const byRecord = classifyMaterial(object.material, object.bim?.category);
    if (byRecord !== "generic") return byRecord;
    if (object.type === "wall") return "brick";
    if (object.type === "slab" || object.type === "roof" || object.type === "stair") return "concrete";
    return own;
  };
}

/**
 * @param {object} editor the editor context
 * @returns the live cut and its operations
 */
export function createSectionView(editor) {
  const { viewport, model, events, toast } = editor;
  const clip = new THREE.Plane(new THREE.Vector3(0, 0, -1), 0);
  const clipList = [clip];
  let cut = null;
  let overlay = null;
  let dirty = false;
  let dragging = false;
  let lastBuild = 0;
  let saveTimer = null;
  let wasLimited = false;
  const listeners = new Set();

  function modelMaterials() {
    const set = new Set();
    const collect = (node) => {
      if (node.userData?.sectionOverlay) return;
      const m = node.material;
      if (Array.isArray(m)) m.forEach((x) => set.add(x));
      else if (m) set.add(m);
      // A display style draws a copy; the original comes back with the next style change.
      if (node.userData?.styleOriginal) set.add(node.userData.styleOriginal);
      for (const child of node.children) collect(child);
    };
    collect(viewport.modelRoot);
    collect(viewport.batchRoot);
    return set;
  }

  /** Clips every model material on the side the normal points to (or none without a cut). */
  function applyClipping() {
    const on = Boolean(cut && cut.enabled);
    if (on) {
      // three.js keeps the side where the plane's distance is positive: flip the cut's normal.
      const n = new THREE.Vector3(...cut.normal);
      clip.normal.copy(n).negate();
      clip.constant = n.dot(new THREE.Vector3(...cut.origin));
    }
    for (const material of modelMaterials()) {
      const want = on ? clipList : null;
      if (material.clippingPlanes !== want) material.clippingPlanes = want;
    }
    viewport.shadowsChanged();
  }

  function dropOverlay() {
    if (!overlay) return;
    viewport.overlayRoot.remove(overlay);
    disposeOverlay(overlay);
    overlay = null;
  }

  function rebuildOverlay() {
    dirty = false;
    lastBuild = performance.now();
    dropOverlay();
    if (!cut || !cut.enabled) return;
    const settings = model.doc.settings;
    const result = sectionCut(viewport.modelRoot, cutPlane(cut), undefined, {
      hatchOf: documentHatch(model),
      updateMatrices: false,
    });
    const width = Number.isFinite(settings.sectionLineWidth) ? settings.sectionLineWidth : 3;
    overlay = sectionOverlay(result, width, undefined, { showFill: settings.sectionFill !== false });
    const size = viewport.renderer.getSize(new THREE.Vector2());
    setOverlayResolution(overlay, size.x, size.y);
    viewport.overlayRoot.add(overlay);
    if (result.limited && !wasLimited) toast(LIMITED_TOAST);
    wasLimited = result.limited;
    viewport.requestRender();
  }

  function notify() {
    for (const fn of listeners) fn(cut);
  }

  function scheduleSave() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(() => {
      saveTimer = null;
      editor.documents.saveLocal();
    }, SAVE_DELAY_MS);
  }

  /**
   * Makes `next` the cut (null: none): written to the document at once, clipping applied, the
   * overlay marked for rebuilding, the local copy saved 250 ms after the last change.
   */
  function set(next, { save = true } = {}) {
    cut = next ? readCutRecord(next) : null;
    if (save) {
      model.setViewSettings({ section06: cutRecord(cut) });
      scheduleSave();
    }
    applyClipping();
    dirty = true;
    viewport.requestRender();
    notify();
  }

  viewport.onFrame(() => {
    if (!dirty) return false;
    if (dragging && performance.now() - lastBuild < DRAG_REBUILD_MS) return false;
    rebuildOverlay();
    return true;
  });
  viewport.onBeforeDraw(() => {
    if (!overlay) return;
    const size = viewport.renderer.getSize(new THREE.Vector2());
    setOverlayResolution(overlay, size.x, size.y);
  });

  // New pieces come with materials that have not been clipped yet; the cut changes with the model.
  events.on("rebuilt", () => {
    if (!cut) return;
    applyClipping();
    dirty = true;
  });
  events.on("loaded", (doc) => {
    wasLimited = false;
    set(readCutRecord(doc?.settings?.section06), { save: false });
  });

  return {
    get cut() {
      return cut;
    },
    get overlay() {
      return overlay;
    },
    set,
    /** While dragging, the overlay is rebuilt at most every 65 ms. */
    setDragging(on) {
      dragging = on;
      if (!on && dirty) viewport.requestRender();
    },
    /** Builds the overlay now (tests and captures need one that matches the cut). */
    rebuildNow: rebuildOverlay,
    onChange(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    /** Writes a pending save at once (before the page goes away). */
    flush() {
      if (saveTimer === null) return;
      clearTimeout(saveTimer);
      saveTimer = null;
      editor.documents.saveLocal();
    },
  };
}
