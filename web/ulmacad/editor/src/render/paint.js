// Painting one entity: the render context, the resolved stroke style, and the per-kind paint
// and path traits. Kinds that are plain outlines declare `path(rc, entity)` (subpaths only), so
// the frame can stroke long runs of equally styled entities as one path; the others declare
// `paint(rc, entity, style)`.
import { kindOf } from "../core/entity-kinds.js";
import { resolveCadColor } from "./colors.js";
import { dashPattern, strokeOpacity, strokeWidthPx } from "./stroke.js";

/**
 * Render context: `m` maps drawing to screen pixels, screen = (a·x + c·y + e, b·x + d·y + f);
 * `scale` is pixels per drawing unit; `rotation` the counter-clockwise screen angle of the drawing
 * x axis (0 in model space).
 */
export function createRenderContext(ctx, opts) {
  return {
    ctx,
    m: opts.m,
    scale: opts.scale,
    rotation: opts.rotation || 0,
    light: !!opts.light,
    plotStyle: opts.plotStyle || "color",
    printing: !!opts.printing,
    layerColors: opts.layerColors || {},
    units: opts.units || "m",
    measure: opts.measure,
    width: opts.width || 0,
    height: opts.height || 0,
  };
}

/** Screen x of a drawing point. */
export const sx = (rc, p) => rc.m[0] * p.x + rc.m[2] * p.y + rc.m[4];
/** Screen y of a drawing point. */
export const sy = (rc, p) => rc.m[1] * p.x + rc.m[3] * p.y + rc.m[5];

/** Colour, width, dashes and opacity of an entity for this context. */
export function strokeStyleOf(rc, entity, selected = false, preview = false) {
  return {
    color: resolveCadColor(entity, rc.light, {
      layerColors: rc.layerColors,
      plotStyle: rc.plotStyle,
      selected,
      printing: rc.printing,
    }),
    width: strokeWidthPx(entity, { selected, preview }),
    dash: dashPattern(entity.linetype, { preview }),
    opacity: strokeOpacity(entity, { preview }),
    selected,
    preview,
  };
}

export function applyStroke(ctx, style) {
  ctx.strokeStyle = style.color;
  ctx.fillStyle = style.color;
  ctx.lineWidth = style.width;
  ctx.setLineDash(style.dash);
  ctx.globalAlpha = style.opacity;
}

/** Paints one entity with its own style (selection highlight and preview look included). */
export function paintEntity(rc, entity, { selected = false, preview = false } = {}) {
  const kind = entity && kindOf(entity.type);
  if (!kind) return;
  const style = strokeStyleOf(rc, entity, selected, preview);
  const ctx = rc.ctx;
  ctx.save();
  applyStroke(ctx, style);
  if (kind.paint) kind.paint(rc, entity, style);
  else if (kind.path) {
    ctx.beginPath();
    kind.path(rc, entity);
    ctx.stroke();
  }
  ctx.restore();
}
