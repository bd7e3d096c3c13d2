// Keeping the scene in step with the document and the shell state: the rebuild after a change
// (from the model's report of what changed), the selection highlight, display options, and
// figures that turn towards the camera.
import { hasContent } from "../model/storage/index.js";

/**
 * @param {{
 *   model: import("../model/index.js").ProjectModel,
 *   state: ReturnType<import("./state.js").createState>,
 *   events: ReturnType<import("../../common/event-hub.js").createEvents>,
 *   viewport: NonNullable<ReturnType<import("./viewport.js").createViewport>>,
 * }} deps
 */
export function createSceneSync({ model, state, events, viewport }) {
  const models = viewport.models;
  let shownModes = null; // the display modes the roots' visibility was last decided with

  const hidden = (object) =>
    (state.presentation && object.type === "dimension") ||
    (object.creator09 === true && model.doc.settings.creatorFigure === false);

  /**
   * Rebuilds what `report` says changed (by default everything the model holds) and refreshes
   * what depends on it. Returns what was done: roots built and removed, chunks merged, time.
   * @param {import("../model/change-report.js").ChangeReport} [report]
   */
  function rebuild(report = model.fullChange()) {
    const started = performance.now();
    const modes = String(state.presentation);
    const stats = models.sync(model.doc, report, {
      isVisible: (object) => model.layerVisible(object) && !hidden(object),
      visibilityChanged: modes !== shownModes,
    });
    shownModes = modes;
    if (!state.welcomeDismissed && hasContent(model.doc)) state.welcomeDismissed = true;
    if (state.selection.length) {
      const live = state.selection.filter((id) => model.get(id));
      if (live.length !== state.selection.length) state.selection = live;
    }
    applyDisplay();
    viewport.showSelection(state.selection);
    viewport.shadowsChanged();
    const done = { ...stats, ms: performance.now() - started };
    events.emit("rebuilt", done);
    return done;
  }

  function setSelection(ids) {
    state.selection = [...new Set(ids)].filter((id) => model.get(id));
    viewport.showSelection(state.selection);
    events.emit("selection", state.selection);
  }

  /** Grid, axes, edges and shadows as the view options and presentation mode say. */
  function applyDisplay() {
    const guides = state.display.grid && !state.presentation;
    viewport.grid.visible = guides;
    viewport.axes.visible = guides;
    if (viewport.sun.castShadow !== state.display.shadows) {
      viewport.sun.castShadow = state.display.shadows;
      viewport.shadowsChanged();
    }
    models.setEdges(state.display.edges && !state.presentation);
    viewport.requestRender();
  }

  // Picture figures and the scale figure always show their face: they turn about Z to the camera.
  viewport.onBeforeDraw((camera) => {
    for (const root of models.facingRoots()) {
      if (!root.visible) continue;
      const dx = camera.position.x - root.position.x;
      const dy = camera.position.y - root.position.y;
      if (Math.hypot(dx, dy) < 1e-6) continue;
      // The figure is drawn facing −Y; turn it so its front faces the camera.
      root.rotation.z = Math.atan2(dy, dx) + Math.PI / 2;
      root.updateMatrixWorld(true);
    }
  });

  return { rebuild, setSelection, applyDisplay };
}
