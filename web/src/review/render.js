// Painting review marks on a canvas of width W and height H (the live sheet or an export). Sizes
// scale with W so a mark looks the same on the sheet and in the exported image.
import { MARK_COLOUR } from "./store.js";

const SELECTED_COLOUR = "#00d4f0";
const SELECTED_BOX = 14; // px

function head(ctx, from, to, lineWidth, W) {
  const length = Math.max(5 * lineWidth, 0.022 * W);
  const back = Math.atan2(from.y - to.y, from.x - to.x);
  for (const d of [-0.5, 0.5]) {
    ctx.moveTo(to.x, to.y);
    ctx.lineTo(to.x + length * Math.cos(back + d), to.y + length * Math.sin(back + d));
  }
}

/** Paints one mark; `selected` adds the cyan square around its first point. */
export function paintMark(ctx, mark, W, H, selected = false) {
  const colour = mark.color || MARK_COLOUR;
  const lineWidth = ((mark.width || 5) * W) / 1000;
  const px = (p) => ({ x: p.x * W, y: p.y * H });
  ctx.save();
  ctx.lineJoin = "round";
  ctx.lineCap = "round";
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.lineWidth = lineWidth;
  ctx.shadowColor = "rgba(0,0,0,0.85)";
  ctx.shadowBlur = (2 * W) / 1000;
  const points = (mark.points ?? []).map(px);
  if (mark.type === "text") {
    const anchor = px({ x: mark.x, y: mark.y });
    const maxWidth = Math.max(0.55 * W, 120);
    ctx.font = `bold ${Math.max(14, 0.024 * W)}px system-ui, sans-serif`;
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 0.004 * W;
    ctx.strokeText(mark.text ?? mark.note ?? "", anchor.x, anchor.y, maxWidth);
    ctx.fillText(mark.text ?? mark.note ?? "", anchor.x, anchor.y, maxWidth);
  } else if (points.length) {
    const a = points[0];
    const b = points[points.length - 1];
    ctx.beginPath();
    if (mark.type === "rect")
      ctx.rect(Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(b.x - a.x), Math.abs(b.y - a.y));
    else if (mark.type === "circle") {
      ctx.ellipse(
        (a.x + b.x) / 2,
        (a.y + b.y) / 2,
        Math.max(1, Math.abs(b.x - a.x) / 2),
        Math.max(1, Math.abs(b.y - a.y) / 2),
        0,
        0,
        2 * Math.PI,
      );
    } else {
      points.forEach((p, i) => (i ? ctx.lineTo(p.x, p.y) : ctx.moveTo(p.x, p.y)));
      if (mark.type === "arrow" && points.length > 1) head(ctx, points[points.length - 2], b, lineWidth, W);
    }
    ctx.stroke();
  }
  if (selected) {
    const p = mark.type === "text" ? px({ x: mark.x, y: mark.y }) : points[0];
    if (p) {
      ctx.shadowColor = "transparent";
      ctx.shadowBlur = 0;
      ctx.strokeStyle = SELECTED_COLOUR;
      ctx.lineWidth = Math.max(2, 0.003 * W);
      ctx.strokeRect(p.x - SELECTED_BOX / 2, p.y - SELECTED_BOX / 2, SELECTED_BOX, SELECTED_BOX);
    }
  }
  ctx.restore();
}

/** Paints every mark in drawing order. */
export function paintMarks(ctx, marks, W, H, selectedId = null) {
  for (const mark of marks) paintMark(ctx, mark, W, H, mark.id === selectedId);
}
