// The two pictures of "Guardar como": the chosen objects drawn by the viewer's own renderer with
// its camera, ground, light and cut plane, either in plain materials ("png", a clean photograph:
// no outlines, no dimension labels) or exactly in the viewer's display style ("png-style"). The
// picture has the size of the 3D view in device pixels.
//
// The scene is borrowed for one synchronous draw: everything that is not part of the picture is
// hidden, the canvas is copied and the scene is put back before the browser shows a frame, so the
// user never sees the borrowed state.
import * as THREE from "three";
import { sectionCut } from "../../geometry/sections/section-cut.js";
import { disposeOverlay, sectionOverlay, setOverlayResolution } from "../../geometry/sections/section-overlay.js";
import { PICK_LAYER } from "../../shell/scene-batches.js";
import { cutPlane, readCutRecord } from "../../tools/section/cut-record.js";
import { documentHatch } from "../../tools/section/section-view.js";

export const PICTURE_FAILED = "No se pudo crear la imagen PNG.";
const DEFAULT_BACKGROUND = "#e9eef5";

/** Undo list of property changes made to borrow the scene; `restore` puts them back in reverse. */
function borrowed() {
  const changes = [];
  return {
    set(target, key, value) {
      changes.push([target, key, target[key]]);
      target[key] = value;
    },
    restore() {
      for (let i = changes.length - 1; i >= 0; i--) {
        const [target, key, value] = changes[i];
        target[key] = value;
      }
    },
  };
}

/** The canvas's current pixels as PNG bytes (the pixels are copied when this is called). */
function canvasPng(canvas) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (!blob) reject(new Error(PICTURE_FAILED));
      else blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
    }, "image/png");
  });
}

/**
 * Draws the chosen objects once and returns the picture as PNG bytes.
 * @param {{viewport: object, model: object}} editor
 * @param {object[]} objects the top-level objects of the picture
 * @param {{styled: boolean}} options styled: the viewer's display style, else plain materials
 * @returns {Promise<Uint8Array>}
 */
export function renderViewPng({ viewport, model }, objects, { styled }) {
  const chosen = new Set(objects.map((o) => o.id));
  const plain = new Set(objects.filter((o) => o.type === "dimension").map((o) => o.id));
  const { scene, renderer, modelRoot, batchRoot, overlayRoot, rig } = viewport;
  const camera = rig.camera;
  const undo = borrowed();
  let overlay = null;
  let picture;
  try {
    // The object roots are drawn directly instead of through the batches, which mix objects.
    undo.set(batchRoot, "visible", false);
    undo.set(camera.layers, "mask", camera.layers.mask | (1 << PICK_LAYER));
    for (const name of ["grid", "axes"]) if (viewport[name]) undo.set(viewport[name], "visible", false);
    for (const child of overlayRoot.children) undo.set(child, "visible", false);

    for (const root of modelRoot.children) {
      const id = root.userData.objectId;
      const shown = root.visible && chosen.has(id) && !(plain.has(id) && !styled);
      if (shown !== root.visible) undo.set(root, "visible", shown);
      if (!shown || styled) continue;
      root.traverse((node) => {
        if (node.userData.outline && node.visible) undo.set(node, "visible", false);
        // A display style draws copies of the materials; the photograph uses the originals.
        if (node.userData.styleOriginal) undo.set(node, "material", node.userData.styleOriginal);
      });
    }
    if (!styled) {
      undo.set(scene, "background", new THREE.Color(model.doc.settings.background || DEFAULT_BACKGROUND));
    }

    // The cut fill of the chosen objects only (the view's own fill covers every visible object).
    const cut = readCutRecord(model.doc.settings.section06);
    if (cut && cut.enabled) {
      const result = sectionCut(modelRoot, cutPlane(cut), undefined, {
        hatchOf: documentHatch(model),
        updateMatrices: false,
      });
      const width = Number.isFinite(model.doc.settings.sectionLineWidth) ? model.doc.settings.sectionLineWidth : 3;
      overlay = sectionOverlay(result, width, undefined, { showFill: model.doc.settings.sectionFill !== false });
      const size = renderer.getSize(new THREE.Vector2());
      setOverlayResolution(overlay, size.x, size.y);
      overlayRoot.add(overlay);
    }

    // Shadows of hidden objects must not fall on the picture, nor stay after it.
    renderer.shadowMap.needsUpdate = true;
    viewport.drawNow();
    picture = canvasPng(viewport.canvas);
  } finally {
    if (overlay) {
      overlayRoot.remove(overlay);
      disposeOverlay(overlay);
    }
    undo.restore();
    viewport.shadowsChanged();
    viewport.drawNow();
  }
  return picture;
}
