// Painters of the outline kinds (point, line, poly, rect, circle, ellipse, arc) and of the two
// annotated kinds drawn with a system font (leader, dim/dimaligned).
import { formatCadLength } from "../../../../common/cad-units.js";
import { defineKind } from "../core/entity-kinds.js";
import { dimensionLine, rectCorners } from "../core/entity-geometry.js";
import { isPoint } from "../core/entity-records.js";
import { circleThrough } from "../core/plane-geometry.js";
import { resolveCadColor } from "./colors.js";
import { sx, sy } from "./paint.js";

export const SYSTEM_FONT_12 = '12px "Segoe UI", "Liberation Sans", Arial, sans-serif';
const POINT_ARM_PX = 4; // two 8-pixel strokes
const TICK_PX = 8;

function pathPoints(rc, pts, close) {
  const ctx = rc.ctx;
  let started = false;
  for (const p of pts) {
    if (!isPoint(p)) continue;
    if (started) ctx.lineTo(sx(rc, p), sy(rc, p));
    else {
      ctx.moveTo(sx(rc, p), sy(rc, p));
      started = true;
    }
  }
  if (started && close) ctx.closePath();
}

defineKind("point", {
  path(rc, e) {
    if (!isPoint(e.a)) return;
    const x = sx(rc, e.a);
    const y = sy(rc, e.a);
    rc.ctx.moveTo(x - POINT_ARM_PX, y);
    rc.ctx.lineTo(x + POINT_ARM_PX, y);
    rc.ctx.moveTo(x, y - POINT_ARM_PX);
    rc.ctx.lineTo(x, y + POINT_ARM_PX);
  },
});

defineKind("line", {
  path(rc, e) {
    if (isPoint(e.a) && isPoint(e.b)) pathPoints(rc, [e.a, e.b], false);
  },
});

defineKind("poly", {
  path(rc, e) {
    if (Array.isArray(e.pts)) pathPoints(rc, e.pts, false);
  },
});

defineKind("rect", {
  path(rc, e) {
    if (!isPoint(e.a) || !isPoint(e.b)) return;
    pathPoints(rc, rectCorners(e.a, e.b), true);
  },
});

defineKind("circle", {
  path(rc, e) {
    if (!isPoint(e.a) || !isPoint(e.b)) return;
    const r = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y) * rc.scale;
    const x = sx(rc, e.a);
    const y = sy(rc, e.a);
    rc.ctx.moveTo(x + r, y);
    rc.ctx.arc(x, y, r, 0, Math.PI * 2);
  },
});

defineKind("ellipse", {
  path(rc, e) {
    if (!isPoint(e.a) || !isPoint(e.b)) return;
    const rx = Math.abs(e.b.x - e.a.x) * rc.scale;
    const ry = Math.abs(e.b.y - e.a.y) * rc.scale;
    const x = sx(rc, e.a);
    const y = sy(rc, e.a);
    const rot = -rc.rotation;
    rc.ctx.moveTo(x + rx * Math.cos(rot), y + rx * Math.sin(rot));
    rc.ctx.ellipse(x, y, rx, ry, rot, 0, Math.PI * 2);
  },
});

defineKind("arc", {
  // Computed on screen: the arc runs from the first point to the third through the second; three
  // collinear screen points become a quadratic curve with the second as control point.
  path(rc, e) {
    const p = e.pts;
    if (!Array.isArray(p) || p.length < 3 || !p.slice(0, 3).every(isPoint)) return;
    const [x1, y1, x2, y2, x3, y3] = [
      sx(rc, p[0]),
      sy(rc, p[0]),
      sx(rc, p[1]),
      sy(rc, p[1]),
      sx(rc, p[2]),
      sy(rc, p[2]),
    ];
    const ctx = rc.ctx;
    const area2 = Math.abs((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1));
    const c = area2 < 1e-6 ? null : circleThrough({ x: x1, y: y1 }, { x: x2, y: y2 }, { x: x3, y: y3 }, 0);
    ctx.moveTo(x1, y1);
    if (!c) {
      ctx.quadraticCurveTo(x2, y2, x3, y3);
      return;
    }
    const a1 = Math.atan2(y1 - c.cy, x1 - c.cx);
    const a2 = Math.atan2(y2 - c.cy, x2 - c.cx);
    const a3 = Math.atan2(y3 - c.cy, x3 - c.cx);
    const tau = Math.PI * 2;
    const norm = (a) => ((a % tau) + tau) % tau;
    // increasing screen angle is clockwise on screen; pick the direction that meets the second point
    const clockwise = norm(a2 - a1) <= norm(a3 - a1);
    ctx.arc(c.cx, c.cy, c.r, a1, a3, !clockwise);
  },
});

defineKind("leader", {
  paint(rc, e, style) {
    if (!isPoint(e.a) || !isPoint(e.b)) return;
    const ctx = rc.ctx;
    ctx.beginPath();
    pathPoints(rc, [e.a, e.b], false);
    ctx.stroke();
    if (e.text !== undefined && e.text !== null && String(e.text) !== "") {
      ctx.font = SYSTEM_FONT_12;
      ctx.textBaseline = "alphabetic";
      ctx.textAlign = "left";
      ctx.globalAlpha = style.opacity;
      ctx.fillText(String(e.text), sx(rc, e.b) + 4, sy(rc, e.b) - 4);
    }
  },
});

/** Text of a dimension: the length with two decimals, a blank and the unit label. */
export function dimensionText(e, units) {
  return formatCadLength(Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y), units, 2);
}

function paintDimension(rc, e, style) {
  if (!isPoint(e.a) || !isPoint(e.b)) return;
  const ctx = rc.ctx;
  const line = dimensionLine(e);
  ctx.beginPath();
  pathPoints(rc, [e.a, line.a], false);
  pathPoints(rc, [e.b, line.b], false);
  pathPoints(rc, [line.a, line.b], false);
  for (const p of [line.a, line.b]) {
    const x = sx(rc, p);
    const y = sy(rc, p);
    ctx.moveTo(x - TICK_PX, y + TICK_PX);
    ctx.lineTo(x + TICK_PX, y - TICK_PX);
  }
  ctx.stroke();
  // the text keeps the entity's own colour: plot styles do not apply to dimension texts
  ctx.fillStyle = style.selected
    ? style.color
    : resolveCadColor(e, rc.light, { layerColors: rc.layerColors, printing: rc.printing });
  ctx.font = SYSTEM_FONT_12;
  ctx.textBaseline = "alphabetic";
  ctx.textAlign = "left";
  const mx = (sx(rc, line.a) + sx(rc, line.b)) / 2;
  const my = (sy(rc, line.a) + sy(rc, line.b)) / 2;
  ctx.fillText(dimensionText(e, rc.units), mx + 7, my - 8);
}

defineKind("dim", { paint: paintDimension });
defineKind("dimaligned", { paint: paintDimension });
