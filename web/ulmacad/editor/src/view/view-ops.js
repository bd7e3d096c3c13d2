// View operations of the core: zoom steps, zoom to extents, centring, regenerate. Every change
// of the view goes out as a "viewchange" event, which the stage turns into a cheap frame.
import { MODEL_SPACE } from "../core/layouts.js";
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
  zoomAboutOrigin,
  zoomAt,
} from "./view.js";

export function installViewOps(core, stage) {
  const view = core.view;
  const changed = () => core.emit("viewchange");

  core.toScreen = (x, y) => toScreen(view, x, y);
  core.toDrawing = (sx, sy) => toDrawing(view, sx, sy);
  core.viewCenter = () => viewCenter(view);
  core.zoomAt = (sx, sy, factor) => {
    zoomAt(view, sx, sy, factor);
    changed();
  };
  /** "＋ Zoom" / "－ Zoom": about the screen position of the origin, offset unchanged. */
  core.zoomBy = (factor) => {
    zoomAboutOrigin(view, factor);
    changed();
  };
  core.zoomIn = () => core.zoomBy(BUTTON_ZOOM_STEP);
  core.zoomOut = () => core.zoomBy(1 / BUTTON_ZOOM_STEP);
  /** The Z command without option: × 1.25, capped. */
  core.zoomCommand = () => core.zoomBy(COMMAND_ZOOM_STEP);
  core.panBy = (dx, dy) => {
    panBy(view, dx, dy);
    changed();
  };
  core.extents = () => stage.extents();
  core.zoomExtents = () => {
    stage.zoomExtents();
    changed();
  };
  /** Centres the view; false for non-finite values or a scale not above 0. */
  core.setView = (center, pixelsPerUnit = view.zoom) => {
    if (!center || !Number.isFinite(center.x) || !Number.isFinite(center.y)) return false;
    if (!Number.isFinite(pixelsPerUnit) || pixelsPerUnit <= 0) return false;
    if (core.doc.activeLayout !== MODEL_SPACE && core.switchSpace) core.switchSpace(MODEL_SPACE);
    centerOn(view, center, Math.min(MAX_MODEL_ZOOM, Math.max(MIN_MODEL_ZOOM, pixelsPerUnit)));
    changed();
    return true;
  };
  /** "Regenerar RE": re-measure the canvas and repaint, leaving the drawing untouched. */
  core.regenerate = () => {
    core.markChanged();
    stage.resize();
    core.setStatus("REGEN · vista regenerada sin modificar el dibujo");
  };
  core.setTheme = (name) => {
    if (!stage.setTheme(name)) return false;
    core.setStatus(`Fondo: ${stage.theme.toUpperCase()}`);
    return true;
  };
  core.isLightBackground = () => stage.isLight();
  core.paintEntity = (ctx, entity, opts) => stage.paintEntity(ctx, entity, opts);
  /** Paints on the overlay, which the next overlay frame clears: tools paint from an overlay. */
  core.drawEntity = (entity, selected = false, preview = false) =>
    stage.paintEntity(stage.overlayContext, entity, { selected, preview });
  core.resolveCadColor = (entity, light = stage.isLight()) =>
    resolveCadColor(entity, light, { layerColors: core.layers.colors });
  core.boundsPoints = (entity) => boundsPoints(entity, { measure: getDefaultTextMeasure(), zoom: view.zoom });
  core.cadTextBoundsWorld = (entity) => cadTextBoundsWorld(entity, getDefaultTextMeasure(), view.zoom);
}
