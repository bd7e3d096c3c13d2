// Second stage of a picked point: grid snap when no object snap was found, then the drawing
// constraints (ORTHO, parallel, POLAR) measured from the tool's base point, then rounding.
import { kindOf } from "../core/entity-kinds.js";
import { closestOnSegment, dist, pt } from "../core/plane-geometry.js";
import { roundPoint } from "./rounding.js";

const SIN_5_DEG = Math.sin((5 * Math.PI) / 180);

/** Nearest grid node at `step` drawing units (the stored step, never the displayed spacing). */
export function gridSnap(p, step) {
  const snap = (v) => parseFloat((Math.round(v / step) * step).toPrecision(12)) + 0;
  return step > 0 ? pt(snap(p.x), snap(p.y)) : pt(p.x, p.y);
}

/**
 * The reference line of the parallel constraint: the first visible line of the list, longer than
 * 1e-9, within the capture radius of p. Returns its unit direction a→b, or null.
 */
export function parallelReference(p, { index, objects, usable, capture }) {
  for (const i of index.near(p.x, p.y, capture)) {
    const e = objects[i];
    const line = kindOf(e.type)?.snapLine?.(e);
    if (!line || !usable(i)) continue;
    const [a, b] = line;
    const len = dist(a, b);
    if (len > 1e-9 && dist(p, closestOnSegment(p, a, b).point) <= capture) {
      return pt((b.x - a.x) / len, (b.y - a.y) / len);
    }
  }
  return null;
}

/**
 * Applies ORTHO, parallel or POLAR from `base`, then rounds at the view scale. Without a base point
 * the point comes back unchanged and unrounded.
 * @param {{x:number,y:number}} p
 * @param {object} ctx
 * @param {{x:number,y:number}|null} ctx.base
 * @param {object} ctx.prefs drafting preferences
 * @param {number} ctx.pixelsPerUnit
 * @param {boolean} ctx.parallelAllowed the active tool draws lines that may follow a reference line
 * @param {{x:number,y:number}|null} ctx.parallelDirection direction kept from earlier moves
 * @param {(p:object)=>({x:number,y:number}|null)} [ctx.findParallel] reference line search
 * @returns {{point:{x:number,y:number}, parallelDirection:object|null, parallel:boolean}}
 */
export function constrain(p, ctx) {
  const { base, prefs } = ctx;
  let parallelDirection = ctx.parallelDirection || null;
  if (!base) return { point: pt(p.x, p.y), parallelDirection, parallel: false };
  let dx = p.x - base.x;
  let dy = p.y - base.y;
  let parallel = false;
  if (prefs.orthoOn) {
    if (Math.abs(dx) >= Math.abs(dy)) dy = 0;
    else dx = 0;
  } else {
    const parallelActive = prefs.osParallel && prefs.osnapOn && !!ctx.parallelAllowed;
    if (parallelActive) {
      parallelDirection = (ctx.findParallel && ctx.findParallel(p)) || parallelDirection;
      const len = Math.hypot(dx, dy);
      if (parallelDirection && len > 1e-9) {
        const along = dx * parallelDirection.x + dy * parallelDirection.y;
        const sine = Math.abs(dx * parallelDirection.y - dy * parallelDirection.x) / len;
        if (sine < SIN_5_DEG) {
          dx = along * parallelDirection.x;
          dy = along * parallelDirection.y;
          parallel = true;
        }
      }
    }
    // POLAR turns the direction only when the parallel constraint did not already fix it.
    if (!parallel && prefs.polarOn) {
      const len = Math.hypot(dx, dy);
      const step = (prefs.polarStep * Math.PI) / 180;
      const angle = Math.round(Math.atan2(dy, dx) / step) * step;
      dx = len * Math.cos(angle);
      dy = len * Math.sin(angle);
    }
  }
  return { point: roundPoint(pt(base.x + dx, base.y + dy), ctx.pixelsPerUnit), parallelDirection, parallel };
}
