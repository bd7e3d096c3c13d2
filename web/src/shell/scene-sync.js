// Keeping the scene in step with the document and the shell state: the rebuild after a change,
// the selection highlight, display options, and figures that turn towards the camera.
import { considerCreatorFigure } from "../model/index.js";
import { hasContent } from "../model/storage/index.js";

export function installSceneSync(editor) {
  const { model, state, events, viewport } = editor;

  /** The scale figure joins a project once, when it is first drawn. */
  editor.considerCreatorFigure = () => considerCreatorFigure(model.doc, editor.creatorPieces);

  editor.rebuild = () => {
    editor.considerCreatorFigure();
    viewport.models.rebuild(model.doc, {
      isVisible: (object) => model.layerVisible(object),
      hidden: (object) =>
        (state.presentation && object.type === "dimension") ||
        (object.creator09 === true && model.doc.settings.creatorFigure === false),
    });
    if (hasContent(model.doc)) state.welcomeDismissed = true;
    const live = state.selection.filter((id) => model.get(id));
    if (live.length !== state.selection.length) state.selection = live;
    applyDisplay();
    viewport.showSelection(state.selection);
    events.emit("rebuilt");
    viewport.shadowsChanged();
  };

  /**
   * View-panel settings that are display preferences of the project: they change `settings`
   * directly, with no undo entry or revision, then redraw and save the local copy.
   */
  editor.setViewSetting = (key, value) => {
    model.doc.settings[key] = value;
    editor.rebuild();
    editor.session.saveLocal();
  };

  editor.setSelection = (ids) => {
    state.selection = [...new Set(ids)].filter((id) => model.get(id));
    viewport.showSelection(state.selection);
    events.emit("selection", state.selection);
  };

  function applyDisplay() {
    const guides = state.display.grid && !state.presentation;
    viewport.grid.visible = guides;
    viewport.axes.visible = guides;
    viewport.sun.castShadow = state.display.shadows;
    viewport.shadowsChanged();
    const edges = state.display.edges && !state.presentation;
    for (const root of [viewport.modelRoot, viewport.batchRoot]) {
      root.traverse((node) => {
        if (node.userData.outline) node.visible = edges;
      });
    }
    viewport.requestRender();
  }
  editor.applyDisplay = applyDisplay;

  // Picture figures and the scale figure always show their face: they turn about Z to the camera.
  viewport.onBeforeDraw((camera) => {
    for (const root of viewport.modelRoot.children) {
      if (!root.visible || !(root.userData.creator09 || root.userData.billboard14)) continue;
      const dx = camera.position.x - root.position.x;
      const dy = camera.position.y - root.position.y;
      if (Math.hypot(dx, dy) < 1e-6) continue;
      // The figure is drawn facing −Y; turn it so its front faces the camera.
      root.rotation.z = Math.atan2(dy, dx) + Math.PI / 2;
      root.updateMatrixWorld(true);
    }
  });
}
