// Screen measures of the grid and the crosshair.

/**
 * Displayed grid spacing in pixels: the step times the view scale, doubled while below 18
 * pixels and halved while above 80, so lines never crowd nor vanish. Null when not drawable.
 */
export function displayedGridSpacing(stepUnits, pixelsPerUnit) {
  let s = stepUnits * pixelsPerUnit;
  if (!(s > 0) || !Number.isFinite(s)) return null;
  while (s < 18) s *= 2;
  while (s > 80) s /= 2;
  return s;
}

/** Screen positions of grid lines from `origin` (pixels) every `spacing` across 0..`size`. */
export function gridLines(origin, spacing, size) {
  const out = [];
  const first = origin - Math.floor(origin / spacing) * spacing;
  for (let v = first; v <= size; v += spacing) out.push(v);
  return out;
}

/** Arm length in pixels: the whole screen at 100 %, else a share of the smaller canvas side. */
export function crosshairArm(sizePercent, width, height) {
  if (sizePercent >= 100) return Math.max(width, height) * 2;
  return Math.max(12, (Math.min(width, height) * sizePercent) / 200);
}

/** Half-size in pixels of the pick box in the middle of the crosshair. */
export function pickboxHalf(pickbox) {
  return Math.max(6, pickbox / 2);
}

/** Crosshair colour: dark on a light background and white on a dark one, unless customised. */
export function crosshairColor(prefs, lightBackground) {
  if (prefs.mode === "custom") return prefs.color;
  return lightBackground ? "#1a1a1a" : "#ffffff";
}
