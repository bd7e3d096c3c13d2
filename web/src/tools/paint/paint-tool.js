// The paint bucket: a click on a face gives it the current finish ("Una cara"), or gives the
// whole piece the finish ("Pieza completa"). The face is found by casting the pointer's ray into
// the picked object's own pieces, so the key names the face the user sees under the cursor.
import * as THREE from "three";
import { catalogEntry } from "../../geometry/index.js";
import { faceKey } from "../../geometry/materials/faces.js";
import { paintFace, paintPiece } from "../../geometry/materials/paint.js";
import { setTextureListener } from "../../geometry/materials/textures.js";
import { PICK_LAYER } from "../../shell/scene-batches.js";

function isShown(node) {
  for (let n = node; n; n = n.parent) if (!n.visible) return false;
  return true;
}

/** The nearest ancestor of `node` (itself included) that is an object's root. */
function objectRootOf(node) {
  for (let n = node; n; n = n.parent) if (n.userData?.objectId) return n;
  return null;
}

/** The record with `id` at any depth of `objects`. */
function findRecord(objects, id) {
  for (const object of objects) {
    if (object.id === id) return object;
    const found = object.type === "group" ? findRecord(object.params.children || [], id) : null;
    if (found) return found;
  }
  return null;
}

/**
 * The face under a pointer event: the top-level id, the record and root of the object hit (a
 * nested one inside a group), the piece and its triangle; null when the ray hits no piece.
 */
export function faceUnderPointer(editor, event) {
  const { viewport, model } = editor;
  const topId = viewport.pick(event);
  if (!topId) return null;
  const top = viewport.models.rootOf(topId);
  if (!top) return null;
  const rect = viewport.canvas.getBoundingClientRect();
  const ndc = new THREE.Vector2(
    ((event.clientX - rect.left) / rect.width) * 2 - 1,
    -((event.clientY - rect.top) / rect.height) * 2 + 1,
  );
  const raycaster = new THREE.Raycaster();
  raycaster.layers.enable(PICK_LAYER);
  raycaster.setFromCamera(ndc, viewport.rig.camera);
  top.updateMatrixWorld(true);
  for (const hit of raycaster.intersectObject(top, true)) {
    if (!hit.object.isMesh || hit.object.userData.outline || !isShown(hit.object) || hit.faceIndex == null) continue;
    const root = objectRootOf(hit.object);
    const record = root && findRecord(model.doc.objects, root.userData.objectId);
    if (!record) continue;
    return { topId, record, root, mesh: hit.object, triangle: hit.faceIndex };
  }
  return null;
}

export function installPaintTool(editor) {
  const { state, toolbox, viewport, panel } = editor;
  setTextureListener(() => viewport.requestRender());

  /** Paints what is under the pointer with the current finish, as the brush target says. */
  function paintAt(event) {
    const hit = faceUnderPointer(editor, event);
    if (!hit) return;
    const material = state.paintMaterial;
    if (state.paintScope === "piece") {
      editor.mutate("Pintar pieza", (doc) => paintPiece(doc, [hit.topId], material));
    } else {
      const face = faceKey(hit.record, hit.mesh, hit.triangle, hit.root);
      editor.mutate("Pintar cara", (doc) => paintFace(doc, hit.record.id, face, material));
    }
  }

  toolbox.register({
    id: "paint",
    label: "Bote de pintura",
    icon: "▧",
    get hint() {
      const scope = state.paintScope === "piece" ? "la pieza" : "la cara";
      return `Pulsa ${scope} que quieres pintar con «${catalogEntry(state.paintMaterial).name}». Elige otro acabado en Materiales.`;
    },
    activate() {
      viewport.canvas.style.cursor = "cell";
      // The finish is chosen in the materials page; on a narrow screen it would cover the view.
      if (window.innerWidth > 800 && !(panel.isOpen() && state.panel === "materials")) panel.open("materials");
    },
    deactivate() {
      viewport.canvas.style.cursor = "";
    },
    onClick: ({ event }) => paintAt(event),
  });
}
