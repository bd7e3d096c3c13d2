// Geometry helpers of the DXF reader: bulge arcs, sampled arcs and ellipses, loop cleaning.
const TAU = Math.PI * 2;
const DEG = Math.PI / 180;

export const P = (x, y) => ({ x, y });

/**
 * Points of a polyline with bulges: vertices [{x, y, bulge}], closed flag. A bulge of at least
 * 1e-9 turns the segment to the next vertex into an arc sampled in max(4, ⌈|sweep| / 10°⌉) steps.
 */
export function bulgePoints(vertices, closed) {
  const out = [];
  const n = vertices.length;
  for (let i = 0; i < n; i++) {
    const v = vertices[i];
    out.push(P(v.x, v.y));
    const last = i === n - 1;
    if (last && !closed) break;
    const w = vertices[last ? 0 : i + 1];
    const b = v.bulge || 0;
    if (Math.abs(b) < 1e-9) continue;
    const dx = w.x - v.x;
    const dy = w.y - v.y;
    const c = Math.hypot(dx, dy);
    if (c < 1e-12) continue;
    const sweep = 4 * Math.atan(b);
    const off = (c * (1 - b * b)) / (4 * b);
    const mx = (v.x + w.x) / 2 - (dy / c) * off;
    const my = (v.y + w.y) / 2 + (dx / c) * off;
    const r = Math.hypot(v.x - mx, v.y - my);
    const a0 = Math.atan2(v.y - my, v.x - mx);
    const steps = Math.max(4, Math.ceil(Math.abs(sweep) / (10 * DEG)));
    for (let k = 1; k < steps; k++) {
      const a = a0 + (sweep * k) / steps;
      out.push(P(mx + r * Math.cos(a), my + r * Math.sin(a)));
    }
  }
  if (closed && out.length > 2) dropClosingDuplicate(out);
  return out;
}

/** Removes a last point equal to the first. */
export function dropClosingDuplicate(pts, eps = 1e-9) {
  const a = pts[0];
  const z = pts[pts.length - 1];
  if (pts.length > 1 && Math.abs(a.x - z.x) <= eps && Math.abs(a.y - z.y) <= eps) pts.pop();
  return pts;
}

/** Points of a circular arc from `start` over signed `sweep` (radians), `steps` segments. */
export function sampleArc(cx, cy, r, start, sweep, steps) {
  const out = [];
  for (let k = 0; k <= steps; k++) {
    const a = start + (sweep * k) / steps;
    out.push(P(cx + r * Math.cos(a), cy + r * Math.sin(a)));
  }
  return out;
}

/** Points of an elliptic arc: centre, major axis vector, ratio, parameters t0..t1, steps. */
export function sampleEllipse(c, major, ratio, t0, t1, steps) {
  const minor = { x: -major.y * ratio, y: major.x * ratio };
  const out = [];
  for (let k = 0; k <= steps; k++) {
    const t = t0 + ((t1 - t0) * k) / steps;
    const ct = Math.cos(t);
    const st = Math.sin(t);
    out.push(P(c.x + major.x * ct + minor.x * st, c.y + major.y * ct + minor.y * st));
  }
  return out;
}

/** Counter-clockwise sweep from a0 to a1 (radians) in (0, 2π]; equal angles are a full turn. */
export function ccwSweep(a0, a1) {
  let s = (a1 - a0) % TAU;
  if (s <= 1e-12) s += TAU;
  return s;
}

/** Twice the signed area of a ring. */
export function signedArea2(pts) {
  let s = 0;
  for (let i = 0, n = pts.length; i < n; i++) {
    const p = pts[i];
    const q = pts[(i + 1) % n];
    s += p.x * q.y - q.x * p.y;
  }
  return s;
}

/** A loop cleaned of points closer than 1e-8 to their predecessor and of its closing duplicate. */
export function cleanLoop(pts) {
  const out = [];
  for (const p of pts) {
    if (!Number.isFinite(p.x) || !Number.isFinite(p.y)) continue;
    const q = out[out.length - 1];
    if (q && Math.hypot(p.x - q.x, p.y - q.y) < 1e-8) continue;
    out.push(p);
  }
  if (out.length > 1) dropClosingDuplicate(out, 1e-8);
  return out;
}

/** Bounding box of points {minX, minY, maxX, maxY}. */
export function boxOf(pts) {
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity; // prettier-ignore
  for (const p of pts) {
    if (p.x < minX) minX = p.x;
    if (p.y < minY) minY = p.y;
    if (p.x > maxX) maxX = p.x;
    if (p.y > maxY) maxY = p.y;
  }
  return { minX, minY, maxX, maxY };
}

export { TAU, DEG };
