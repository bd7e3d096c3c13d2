// The transform gizmo on a single selected object: dragging previews in the scene, releasing
// commits one change "Transformar".
import { TransformControls } from "three/addons/controls/TransformControls.js";
import { applyPose } from "../shell/doc-edits.js";

const GIZMO_SIZE = 0.9;

export function installGizmo(editor) {
  const { viewport, state, model, events } = editor;
  const gizmo = new TransformControls(viewport.rig.camera, viewport.canvas);
  gizmo.setSize(GIZMO_SIZE);
  const helper = gizmo.getHelper();
  viewport.overlayRoot.add(helper);
  let start = null;
  let attachedId = null;

  gizmo.addEventListener("change", () => viewport.shadowsChanged());
  gizmo.addEventListener("dragging-changed", (event) => {
    viewport.rig.controls.enabled = !event.value;
    const root = gizmo.object;
    if (!root) return;
    if (event.value) {
      start = pose(root);
      return;
    }
    const end = pose(root);
    const before = start;
    start = null;
    if (!before || JSON.stringify(before) === JSON.stringify(end)) return;
    const id = attachedId;
    editor.guard(() => {
      try {
        editor.mutate("Transformar", (doc) => applyPose(doc, id, end));
      } catch (err) {
        restore(root, before); // the scene goes back to what the document says
        viewport.requestRender();
        throw err;
      }
    });
  });

  function pose(root) {
    return {
      pos: root.position.toArray(),
      rot: [root.rotation.x, root.rotation.y, root.rotation.z],
      scale: root.scale.toArray(),
    };
  }

  function restore(root, p) {
    root.position.fromArray(p.pos);
    root.rotation.set(p.rot[0], p.rot[1], p.rot[2], "XYZ");
    root.scale.fromArray(p.scale);
  }

  /** Attaches to the one selected, editable, top-level object in the selection tool. */
  function refresh() {
    gizmo.camera = viewport.rig.camera;
    const id = state.selection.length === 1 ? state.selection[0] : null;
    const object = id ? model.doc.objects.find((o) => o.id === id) : null;
    const root = object && state.tool === "select" && !model.isLocked(object) ? viewport.models.rootOf(id) : null;
    if (root && root.visible) {
      // The piece on the gizmo is drawn by itself so that dragging it moves what is seen.
      if (viewport.models.setLive([id])) viewport.shadowsChanged();
      if (gizmo.object !== root) gizmo.attach(root);
      attachedId = id;
    } else {
      if (viewport.models.setLive([])) viewport.shadowsChanged();
      if (gizmo.object) gizmo.detach();
      attachedId = null;
    }
    viewport.requestRender();
  }

  viewport.onBeforeDraw((camera) => {
    gizmo.camera = camera;
  });
  for (const name of ["selection", "rebuilt", "tool"]) events.on(name, refresh);
  events.on("escape", () => {
    if (start && gizmo.object) {
      // Escape during a drag: put the piece back and commit nothing.
      restore(gizmo.object, start);
      start = null;
      gizmo.dragging = false;
      viewport.rig.controls.enabled = true;
    }
  });

  // A press on a handle of the gizmo is a drag of the gizmo, not a click for the tool.
  editor.pointer.claim(() => gizmo.dragging || gizmo.axis !== null);
}
