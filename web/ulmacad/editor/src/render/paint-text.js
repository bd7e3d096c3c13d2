// Painter of `text` entities: the shared layout, carried to the screen by the text
// transformation about the anchor.
import { defineKind } from "../core/entity-kinds.js";
import { isPoint } from "../core/entity-records.js";
import { getDefaultTextMeasure } from "./bounds.js";
import { isParagraphText, layoutTextForPaint, textAnchor, textMatrix, textSizePx } from "./text-layout.js";
import { sx, sy } from "./paint.js";

const SELECTION_OUTLINE = "#338bfa";
// Below GREEK_PX a text's glyphs are unreadable: it is shown as a faint bar of about its size
// ("greeking"), which costs one rectangle instead of the glyph work; below HIDDEN_PX nothing shows.
const GREEK_PX = 3;
const HIDDEN_PX = 0.6;
const NO_WIDTH = () => 0;
const GREEK_ADVANCE = 0.55; // average advance of a character, in character heights

function paintGreeked(rc, e, style, sizePx) {
  const layout = layoutTextForPaint(e, rc.scale, (text, font) => {
    const px = Number((/(\d+(?:\.\d+)?)px/.exec(font) || [])[1]) || sizePx;
    return text.length * GREEK_ADVANCE * px;
  });
  const at = isPoint(textAnchor(e)) ? textAnchor(e) : e.a;
  const [m11, m12, m21, m22] = textMatrix(e, layout.widthFactor, rc.rotation);
  const ctx = rc.ctx;
  // the frame's transform, read once per frame: reading it per text costs more than the text
  const base = rc.baseTransform || (rc.baseTransform = ctx.getTransform());
  ctx.transform(m11, m21, m12, m22, sx(rc, at), sy(rc, at));
  ctx.fillStyle = style.color;
  ctx.globalAlpha = style.opacity * 0.45;
  for (const line of layout.lines) {
    if (line.text) ctx.fillRect(line.x, line.y - 0.7 * sizePx, line.text.length * GREEK_ADVANCE * sizePx, 0.7 * sizePx);
  }
  ctx.setTransform(base);
}

defineKind("text", {
  // below HIDDEN_PX a text leaves nothing: the frame neither paints it nor lets it interrupt others
  shows: (rc, e) => isPoint(e.a) && textSizePx(e, rc.scale) >= HIDDEN_PX,
  paint(rc, e, style) {
    if (!isPoint(e.a)) return;
    const anchor = textAnchor(e);
    const at = isPoint(anchor) ? anchor : e.a;
    const sizePx = textSizePx(e, rc.scale);
    if (sizePx < HIDDEN_PX) return;
    if (sizePx < GREEK_PX && !style.selected) {
      paintGreeked(rc, e, style, sizePx);
      return;
    }
    // a left-aligned single line needs no widths unless its outline is shown
    const h = Math.round(Number(e.textHorizontalAlignment)) || 0;
    const needsWidths = style.selected || isParagraphText(e) || (h >= 1 && h <= 5);
    const measure = needsWidths ? rc.measure || getDefaultTextMeasure() : NO_WIDTH;
    const layout = layoutTextForPaint(e, rc.scale, measure);
    const [m11, m12, m21, m22] = textMatrix(e, layout.widthFactor, rc.rotation);
    const ctx = rc.ctx;
    ctx.save();
    ctx.transform(m11, m21, m12, m22, sx(rc, at), sy(rc, at));
    ctx.font = layout.font;
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = "left";
    ctx.fillStyle = style.color;
    ctx.globalAlpha = style.opacity;
    for (const line of layout.lines) if (line.text) ctx.fillText(line.text, line.x, line.y);
    if (style.selected && !rc.printing) {
      // a text has no stroke to thicken: its outline shows the selection
      const { left, top, width, height } = layout.box;
      ctx.setLineDash([4, 3]);
      ctx.lineWidth = 1 / Math.max(0.05, Math.abs(layout.widthFactor));
      ctx.strokeStyle = SELECTION_OUTLINE;
      ctx.strokeRect(left, top, width, height);
    }
    ctx.restore();
  },
});
