// Hatch line generation in screen pixels, free of any canvas so the limits can be tested: the
// generated families of a patterned polygon, the imported pattern definitions of DXF hatches,
// and the gradient geometry. Only lines that can cross the shape's screen box are returned; the
// lines chosen (and the step that thins them) are those of the whole covered area, so what is
// drawn does not depend on where the shape lies.

export const MAX_LINES_PER_FAMILY = 800;
export const MAX_PATTERN_DEFINITIONS = 64;
export const MAX_PATTERN_LINES = 1200;
const DEG = Math.PI / 180;

/**
 * Parallel lines of one family: angle `angleDeg` counter-clockwise on screen, `spacingPx` apart,
 * through `origin`, covering the circle around `center` of radius `radius` (at most 800 lines;
 * the step grows in whole multiples of the spacing), restricted to those crossing `box`.
 * Returns [x1, y1, x2, y2] segments.
 */
export function hatchFamily({ angleDeg, spacingPx, origin, center, radius, box }) {
  const a = angleDeg * DEG;
  const dx = Math.cos(a);
  const dy = -Math.sin(a);
  const nx = -dy;
  const ny = dx;
  const t0 = (center.x - origin.x) * nx + (center.y - origin.y) * ny;
  let kMin = Math.ceil((t0 - radius) / spacingPx);
  let kMax = Math.floor((t0 + radius) / spacingPx);
  const count = kMax - kMin + 1;
  const step = count > MAX_LINES_PER_FAMILY ? Math.ceil(count / MAX_LINES_PER_FAMILY) : 1;
  if (box) {
    const proj = [
      [box.minX, box.minY],
      [box.maxX, box.minY],
      [box.maxX, box.maxY],
      [box.minX, box.maxY],
    ].map(([x, y]) => ((x - origin.x) * nx + (y - origin.y) * ny) / spacingPx);
    kMin = Math.max(kMin, Math.floor(Math.min(...proj)));
    kMax = Math.min(kMax, Math.ceil(Math.max(...proj)));
  }
  const first = Math.ceil(kMin / step) * step;
  const out = [];
  for (let k = first; k <= kMax; k += step) {
    const px = origin.x + k * spacingPx * nx;
    const py = origin.y + k * spacingPx * ny;
    // foot of the circle's centre on this line, then the chord across the covered circle
    const s = (center.x - px) * dx + (center.y - py) * dy;
    const fx = px + s * dx;
    const fy = py + s * dy;
    out.push([fx - radius * dx, fy - radius * dy, fx + radius * dx, fy + radius * dy]);
  }
  return out;
}

/**
 * Lines of imported pattern definitions ({angle, base, offset, dashes}) for one hatch at drawing
 * scale `scale`, mapped by `toScreen(point) → {x, y}`; at most 64 definitions and 1,200 lines.
 * Returns [{x1, y1, x2, y2, dashes, dashOffset}].
 */
export function patternLines(definitions, { scale, toScreen, box, rotation = 0 }) {
  const defs = (Array.isArray(definitions) ? definitions : []).slice(0, MAX_PATTERN_DEFINITIONS);
  const diag = Math.hypot(box.maxX - box.minX, box.maxY - box.minY);
  const length = Math.min(40000, diag + 100);
  const cx = (box.minX + box.maxX) / 2;
  const cy = (box.minY + box.maxY) / 2;
  const plans = [];
  for (const def of defs) {
    if (!def || typeof def !== "object") continue;
    const a = (Number(def.angle) || 0) * DEG + rotation;
    const dx = Math.cos(a);
    const dy = -Math.sin(a);
    const nx = -dy;
    const ny = dx;
    const base = toScreen({ x: Number(def.base?.x) || 0, y: Number(def.base?.y) || 0 });
    const origin = toScreen({ x: 0, y: 0 });
    const o = toScreen({ x: Number(def.offset?.x) || 0, y: Number(def.offset?.y) || 0 });
    const ox = o.x - origin.x; // offset vector in pixels (y reversed by the mapping)
    const oy = o.y - origin.y;
    const stepN = ox * nx + oy * ny;
    if (!Number.isFinite(stepN) || Math.abs(stepN) < 1e-7) continue;
    const ks = [
      [box.minX, box.minY],
      [box.maxX, box.minY],
      [box.maxX, box.maxY],
      [box.minX, box.maxY],
    ].map(([x, y]) => ((x - base.x) * nx + (y - base.y) * ny) / stepN);
    const kMin = Math.floor(Math.min(...ks));
    const kMax = Math.ceil(Math.max(...ks));
    const dashes = (Array.isArray(def.dashes) ? def.dashes : [])
      .slice(0, 32)
      .map(Number)
      .filter(Number.isFinite)
      .map((v) => Math.min(2000, Math.max(0.75, Math.abs(v) * scale)));
    plans.push({ dx, dy, base, ox, oy, kMin, kMax, dashes, need: Math.max(0, kMax - kMin + 1) });
  }
  const out = [];
  for (const plan of plans) {
    const remaining = MAX_PATTERN_LINES - out.length;
    if (remaining <= 0) break;
    const every = plan.need > remaining ? Math.ceil(plan.need / remaining) : 1;
    const period = plan.dashes.length ? plan.dashes.reduce((s, v) => s + v, 0) * (plan.dashes.length % 2 ? 2 : 1) : 0;
    for (let k = plan.kMin; k <= plan.kMax && out.length < MAX_PATTERN_LINES; k += every) {
      const qx = plan.base.x + k * plan.ox;
      const qy = plan.base.y + k * plan.oy;
      const s = (cx - qx) * plan.dx + (cy - qy) * plan.dy;
      const x1 = qx + (s - length / 2) * plan.dx;
      const y1 = qy + (s - length / 2) * plan.dy;
      // the dash sequence starts at the definition's base point on every line
      const along = s - length / 2;
      const dashOffset = period > 0 ? ((along % period) + period) % period : 0;
      out.push({ x1, y1, x2: x1 + length * plan.dx, y2: y1 + length * plan.dy, dashes: plan.dashes, dashOffset });
    }
  }
  return out;
}

/**
 * Linear gradient through the centre of a screen box, from −r to +r along the direction of
 * −angle on screen (that is, `angleDeg` counter-clockwise as seen), r = max(1, half diagonal).
 */
export function gradientLine(box, angleDeg) {
  const cx = (box.minX + box.maxX) / 2;
  const cy = (box.minY + box.maxY) / 2;
  const r = Math.max(1, Math.hypot(box.maxX - box.minX, box.maxY - box.minY) / 2);
  const a = -(Number(angleDeg) || 0) * DEG;
  const ux = Math.cos(a);
  const uy = Math.sin(a);
  return { x0: cx - r * ux, y0: cy - r * uy, x1: cx + r * ux, y1: cy + r * uy };
}

/** The two gradient colours (the first twice when only one is given), or null. */
export function gradientColors(list) {
  if (!Array.isArray(list) || !list.length || typeof list[0] !== "string") return null;
  return [list[0], typeof list[1] === "string" ? list[1] : list[0]];
}
