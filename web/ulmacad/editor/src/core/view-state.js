// The model view: `zoom` is pixels per drawing unit, `offset` the screen displacement in CSS
// pixels of the drawing origin from the canvas centre (x right, y down). Drawing y points up,
// screen y down, hence the sign flips below.

export const DEFAULT_ZOOM = 35;
export const MIN_MODEL_ZOOM = 0.000001;
export const MAX_MODEL_ZOOM = 10_000_000;
export const WHEEL_ZOOM_IN = 1.12;
export const WHEEL_ZOOM_OUT = 0.89;
export const BUTTON_ZOOM_STEP = 1.2;
export const COMMAND_ZOOM_STEP = 1.25;

export function createView(width = 800, height = 600) {
  return { zoom: DEFAULT_ZOOM, offset: { x: 0, y: 0 }, width, height };
}

export function clampZoom(zoom, min = MIN_MODEL_ZOOM, max = MAX_MODEL_ZOOM) {
  return Math.min(max, Math.max(min, zoom));
}

/** Drawing point under the screen point (CSS pixels). */
export function toDrawing(view, sx, sy) {
  return {
    x: (sx - view.width / 2 - view.offset.x) / view.zoom,
    y: (view.height / 2 + view.offset.y - sy) / view.zoom,
  };
}

/** Screen point (CSS pixels) of a drawing point. */
export function toScreen(view, x, y) {
  return {
    x: view.width / 2 + view.offset.x + x * view.zoom,
    y: view.height / 2 + view.offset.y - y * view.zoom,
  };
}

/** Affine map drawing → screen as [a, b, c, d, e, f] (screen = (a·x + c·y + e, b·x + d·y + f)). */
export function viewMatrix(view) {
  return [view.zoom, 0, 0, -view.zoom, view.width / 2 + view.offset.x, view.height / 2 + view.offset.y];
}

/** Zooms by `factor` keeping the drawing point under the screen point (sx, sy) in place. */
export function zoomAt(view, sx, sy, factor) {
  const anchor = toDrawing(view, sx, sy);
  view.zoom = clampZoom(view.zoom * factor);
  view.offset.x = sx - view.width / 2 - anchor.x * view.zoom;
  view.offset.y = sy - view.height / 2 + anchor.y * view.zoom;
}

/**
 * Zoom about the canvas centre, as the zoom buttons and the Z command do: the drawing point in the
 * middle of the view stays there, so a drawing far from the origin stays on screen.
 */
export function zoomAboutCenter(view, factor) {
  zoomAt(view, view.width / 2, view.height / 2, factor);
}

export function panBy(view, dx, dy) {
  view.offset.x += dx;
  view.offset.y += dy;
}

/** Drawing point at the canvas centre. */
export function viewCenter(view) {
  return { x: -view.offset.x / view.zoom, y: view.offset.y / view.zoom };
}

/** Centres the view on a drawing point, optionally with a new scale. */
export function centerOn(view, point, zoom = view.zoom) {
  view.zoom = zoom;
  view.offset.x = -point.x * zoom;
  view.offset.y = point.y * zoom;
}

/** Visible drawing rectangle {minX, minY, maxX, maxY}, widened by `marginPx` pixels. */
export function visibleRect(view, marginPx = 0) {
  const a = toDrawing(view, -marginPx, view.height + marginPx);
  const b = toDrawing(view, view.width + marginPx, -marginPx);
  return { minX: a.x, minY: a.y, maxX: b.x, maxY: b.y };
}

/**
 * Zoom to extents of a box {minX, minY, maxX, maxY} (null: reset to the origin at 35 px/unit).
 * A zero extent counts as 1 and the available sizes are at least 20 pixels.
 */
export function fitBox(view, box) {
  if (!box) {
    view.zoom = DEFAULT_ZOOM;
    view.offset.x = 0;
    view.offset.y = 0;
    return;
  }
  const w = box.maxX - box.minX || 1;
  const h = box.maxY - box.minY || 1;
  const zoom = clampZoom(
    Math.min(Math.max(20, view.width - 80) / w, Math.max(20, view.height - 80) / h),
    0.001,
    MAX_MODEL_ZOOM,
  );
  centerOn(view, { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 }, zoom);
}
