// View operations of the editor context: zoom steps, zoom to extents, centring, regenerate,
// painting one entity. Every change of the view goes out as a "viewchange" event, which the stage
// turns into a cheap frame. `stage` is the canvas view (a test double in node tests).
import { boundsPoints, getDefaultTextMeasure } from "../render/bounds.js";
import { resolveCadColor } from "../render/colors.js";
import { cadTextBoundsWorld } from "../render/text-layout.js";
import {
  BUTTON_ZOOM_STEP,
  COMMAND_ZOOM_STEP,
  MAX_MODEL_ZOOM,
  MIN_MODEL_ZOOM,
  centerOn,
  panBy,
  toDrawing,
  toScreen,
  viewCenter,
  zoomAboutCenter,
  zoomAt,
} from "../core/view-state.js";

export function createViewOps(core, stage) {
  const view = core.view;
  const changed = () => core.emit("viewchange");
  /** "＋ Zoom" / "－ Zoom" and Z: about the centre of the view. */
  const zoomBy = (factor) => {
    zoomAboutCenter(view, factor);
    changed();
  };

  return Object.freeze({
    toScreen: (x, y) => toScreen(view, x, y),
    toDrawing: (sx, sy) => toDrawing(view, sx, sy),
    viewCenter: () => viewCenter(view),
    zoomAt(sx, sy, factor) {
      zoomAt(view, sx, sy, factor);
      changed();
    },
    zoomBy,
    zoomIn: () => zoomBy(BUTTON_ZOOM_STEP),
    zoomOut: () => zoomBy(1 / BUTTON_ZOOM_STEP),
    /** The Z command without option: × 1.25, capped. */
    zoomCommand: () => zoomBy(COMMAND_ZOOM_STEP),
    panBy(dx, dy) {
      panBy(view, dx, dy);
      changed();
    },
    extents: () => stage.extents(),
    zoomExtents() {
      stage.zoomExtents();
      changed();
    },
    /** Centres the view; false for non-finite values or a scale not above 0. */
    setView(center, pixelsPerUnit = view.zoom) {
      if (!center || !Number.isFinite(center.x) || !Number.isFinite(center.y)) return false;
      if (!Number.isFinite(pixelsPerUnit) || pixelsPerUnit <= 0) return false;
      centerOn(view, center, Math.min(MAX_MODEL_ZOOM, Math.max(MIN_MODEL_ZOOM, pixelsPerUnit)));
      changed();
      return true;
    },
    /** "Regenerar RE": re-measure the canvas and repaint, leaving the drawing untouched. */
    regenerate() {
      core.markChanged();
      stage.resize();
      core.setStatus("REGEN · vista regenerada sin modificar el dibujo");
    },
    setTheme(name) {
      if (!stage.setTheme(name)) return false;
      core.setStatus(`Fondo: ${stage.theme.toUpperCase()}`);
      return true;
    },
    isLightBackground: () => stage.isLight(),
    paintEntity: (ctx, entity, opts) => stage.paintEntity(ctx, entity, opts),
    /** Paints on the overlay, which the next overlay frame clears: tools paint from an overlay. */
    drawEntity: (entity, selected = false, preview = false) =>
      stage.paintEntity(stage.overlayContext, entity, { selected, preview }),
    resolveCadColor: (entity, light = stage.isLight()) =>
      resolveCadColor(entity, light, { layerColors: core.layers.colors }),
    boundsPoints: (entity) => boundsPoints(entity, { measure: getDefaultTextMeasure(), zoom: view.zoom }),
    cadTextBoundsWorld: (entity) => cadTextBoundsWorld(entity, getDefaultTextMeasure(), view.zoom),
  });
}
