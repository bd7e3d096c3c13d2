// Stroke width, dash pattern and opacity of an entity, in screen pixels (they do not change with
// the drawing scale).

export const PREVIEW_WIDTH_PX = 1.5;
export const SELECTED_WIDTH_PX = 2.2;
export const PX_PER_LINEWEIGHT_MM = 2.4;
export const PREVIEW_DASH = Object.freeze([8, 6]);

/** Lineweight (mm) × 2.4 clamped to 0.8..8 pixels; the default 0.25 mm gives 0.8. */
export function lineweightPx(lineweight) {
  const mm = Number.isFinite(lineweight) ? lineweight : 0.25;
  return Math.min(8, Math.max(0.8, mm * PX_PER_LINEWEIGHT_MM));
}

export function strokeWidthPx(entity, { selected = false, preview = false } = {}) {
  if (preview) return PREVIEW_WIDTH_PX;
  if (selected) return SELECTED_WIDTH_PX;
  return lineweightPx(entity.lineweight);
}

const NO_DASH = Object.freeze([]);
const DASH_RULES = [
  [(n) => n.includes("DASHDOT") || n.includes("CENTER"), Object.freeze([16, 5, 3, 5])],
  [(n) => n.includes("PHANTOM"), Object.freeze([18, 5, 3, 5, 3, 5])],
  [(n) => n.includes("HIDDEN") || n.includes("DASH"), Object.freeze([9, 5])],
  [(n) => n.includes("DOT"), Object.freeze([1.5, 5])],
];

/** Dash pattern in pixels from the line-type name; previews are always dashed 8/6. */
export function dashPattern(linetype, { preview = false } = {}) {
  if (preview) return PREVIEW_DASH;
  const name = String(linetype || "CONTINUOUS").toUpperCase();
  for (const [test, dashes] of DASH_RULES) if (test(name)) return dashes;
  return NO_DASH;
}

/** 0.95 for previews, else cadOpacity clamped to 0..1 (absent: 1). */
export function strokeOpacity(entity, { preview = false } = {}) {
  if (preview) return 0.95;
  const o = entity.cadOpacity;
  return Number.isFinite(o) ? Math.min(1, Math.max(0, o)) : 1;
}
