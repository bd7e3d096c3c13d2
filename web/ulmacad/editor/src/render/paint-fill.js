// Painters of the filled kinds: `polygon` (outline, solid or gradient fill, generated or imported
// hatch patterns; all loops form one even-odd path) and the older rectangular `hatch`.
import { defineKind } from "../core/entity-kinds.js";
import { rectCorners } from "../core/entity-geometry.js";
import { isPoint } from "../core/entity-records.js";
import { gradientColors, gradientLine, hatchFamily, patternLines } from "./hatch.js";
import { sx, sy } from "./paint.js";

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
// below this screen size a hatch's pattern cannot show a single full line: only the outline
const MIN_PATTERN_PX = 3;

function loopsOf(e) {
  if (Array.isArray(e.hatchLoops)) {
    const loops = e.hatchLoops.filter((l) => Array.isArray(l) && l.filter(isPoint).length >= 2);
    if (loops.length) return loops;
  }
  return Array.isArray(e.pts) ? [e.pts] : [];
}

/** Adds the closed loops to the current path; returns their screen box or null. */
function tracePath(rc, loops) {
  const ctx = rc.ctx;
  let box = null;
  for (const loop of loops) {
    let started = false;
    for (const p of loop) {
      if (!isPoint(p)) continue;
      const x = sx(rc, p);
      const y = sy(rc, p);
      if (started) ctx.lineTo(x, y);
      else ctx.moveTo(x, y);
      started = true;
      if (!box) box = { minX: x, minY: y, maxX: x, maxY: y };
      else {
        if (x < box.minX) box.minX = x;
        if (x > box.maxX) box.maxX = x;
        if (y < box.minY) box.minY = y;
        if (y > box.maxY) box.maxY = y;
      }
    }
    if (started) ctx.closePath();
  }
  return box;
}

function fillStyleFor(rc, e, box, color, selected) {
  const colors = !selected && gradientColors(e.hatchGradientColors);
  if (!colors) return color;
  const g = gradientLine(box, e.hatchGradientAngle);
  const gradient = rc.ctx.createLinearGradient(g.x0, g.y0, g.x1, g.y1);
  gradient.addColorStop(0, colors[0]);
  gradient.addColorStop(1, colors[1]);
  return gradient;
}

function strokeSegments(ctx, segments) {
  ctx.beginPath();
  for (const [x1, y1, x2, y2] of segments) {
    ctx.moveTo(x1, y1);
    ctx.lineTo(x2, y2);
  }
  ctx.stroke();
}

function drawPatternDefinitions(rc, e, box, style) {
  const ctx = rc.ctx;
  const lines = patternLines(e.hatchPatternLines, {
    scale: rc.scale,
    toScreen: (p) => ({ x: sx(rc, p), y: sy(rc, p) }),
    box,
    rotation: rc.rotation,
  });
  ctx.lineWidth = clamp((Number.isFinite(e.lineweight) ? e.lineweight : 0.25) * 2.4, 0.7, 2);
  ctx.strokeStyle = style.color;
  for (const line of lines) {
    ctx.setLineDash(line.dashes);
    ctx.lineDashOffset = line.dashOffset;
    ctx.beginPath();
    ctx.moveTo(line.x1, line.y1);
    ctx.lineTo(line.x2, line.y2);
    ctx.stroke();
  }
  ctx.setLineDash([]);
  ctx.lineDashOffset = 0;
}

function coverage(rc) {
  const w = rc.width;
  const h = rc.height;
  return { center: { x: w / 2, y: h / 2 }, radius: Math.hypot(w, h) + 40 };
}

/** Segments of the generated pattern lines that cross the shape's screen box, family by family. */
function generatedFamilies(rc, e, pattern, box) {
  const spacing = Number.isFinite(e.hatchSpacingWorld) ? Math.abs(e.hatchSpacingWorld) : 0.2;
  const spacingPx = clamp(spacing * rc.scale, 5, 100);
  const angle = (Number.isFinite(e.hatchAngle) ? e.hatchAngle : 45) + (rc.rotation * 180) / Math.PI;
  const o = isPoint(e.hatchOrigin) ? e.hatchOrigin : { x: 0, y: 0 };
  const origin = { x: sx(rc, o), y: sy(rc, o) };
  const { center, radius } = coverage(rc);
  const families = [hatchFamily({ angleDeg: angle, spacingPx, origin, center, radius, box })];
  if (pattern === "CROSS" || pattern === "GRID") {
    families.push(hatchFamily({ angleDeg: angle + 90, spacingPx, origin, center, radius, box }));
  }
  return families;
}

function showOutline(e, style) {
  if (e.civilTin || e.civilSlope) return true;
  return !e.importedHatch || style.selected || style.preview;
}

defineKind("polygon", {
  paint(rc, e, style) {
    const loops = loopsOf(e);
    if (!loops.length) return;
    const ctx = rc.ctx;
    ctx.beginPath();
    const box = tracePath(rc, loops);
    if (!box) return;
    const pattern = typeof e.hatchPattern === "string" ? e.hatchPattern.toUpperCase() : "";
    const solid = !!e.solidFill || pattern === "SOLID";
    if (!style.preview && solid) {
      ctx.globalAlpha = (Number.isFinite(e.hatchOpacity) ? clamp(e.hatchOpacity, 0, 1) : 1) * style.opacity;
      ctx.fillStyle = fillStyleFor(rc, e, box, style.color, style.selected);
      ctx.fill("evenodd");
    } else if (!style.preview && pattern && Math.max(box.maxX - box.minX, box.maxY - box.minY) >= MIN_PATTERN_PX) {
      const imported = Array.isArray(e.hatchPatternLines) && e.hatchPatternLines.length;
      const families = imported ? null : generatedFamilies(rc, e, pattern, box);
      // a shape smaller than the spacing may cross no line at all: then there is nothing to clip
      if (imported || families.some((f) => f.length)) {
        ctx.save();
        ctx.clip("evenodd");
        ctx.globalAlpha = Number.isFinite(e.hatchOpacity) ? clamp(e.hatchOpacity, 0, 1) : 0.65;
        if (imported) drawPatternDefinitions(rc, e, box, style);
        else {
          ctx.lineWidth = 0.9;
          ctx.setLineDash([]);
          for (const segments of families) if (segments.length) strokeSegments(ctx, segments);
        }
        ctx.restore();
        // the clip consumed the path: trace it again for the outline
        ctx.beginPath();
        tracePath(rc, loops);
      }
    }
    if (showOutline(e, style)) {
      ctx.globalAlpha = style.opacity;
      ctx.stroke();
    }
  },
});

defineKind("hatch", {
  paint(rc, e, style) {
    if (!isPoint(e.a) || !isPoint(e.b)) return;
    const ctx = rc.ctx;
    const loops = [rectCorners(e.a, e.b)];
    ctx.beginPath();
    const box = tracePath(rc, loops);
    if (showOutline(e, style)) ctx.stroke();
    const pattern = typeof e.hatchPattern === "string" && e.hatchPattern ? e.hatchPattern.toUpperCase() : "ANSI31";
    ctx.save();
    ctx.clip();
    ctx.lineWidth = 0.8;
    ctx.setLineDash([]);
    if (pattern === "SOLID") {
      ctx.globalAlpha = Number.isFinite(e.hatchOpacity) ? clamp(e.hatchOpacity, 0, 1) : 0.18;
      ctx.fillStyle = fillStyleFor(rc, e, box, style.color, style.selected);
      ctx.fill();
    } else if (Array.isArray(e.hatchPatternLines) && e.hatchPatternLines.length) {
      drawPatternDefinitions(rc, e, box, style);
    } else {
      // spacing in screen pixels: the older rectangle keeps its look at every zoom
      const spacingPx = clamp(Number.isFinite(e.hatchSpacing) ? e.hatchSpacing : 10, 5, 60);
      const origin = { x: box.minX, y: box.minY };
      const center = { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 };
      const radius = Math.hypot(box.maxX - box.minX, box.maxY - box.minY) / 2 + spacingPx;
      const family = (angleDeg) => hatchFamily({ angleDeg, spacingPx, origin, center, radius, box });
      strokeSegments(ctx, family(45));
      if (pattern === "CROSS") strokeSegments(ctx, family(135));
      if (pattern === "GRID") {
        strokeSegments(ctx, family(90));
        strokeSegments(ctx, family(0));
      }
    }
    ctx.restore();
  },
});
