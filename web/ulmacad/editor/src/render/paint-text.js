// Painter of `text` entities: the shared layout, carried to the screen by the text
// transformation about the anchor.
import { defineKind, isPoint } from "../core/entities.js";
import { getDefaultTextMeasure } from "./bounds.js";
import { layoutTextForPaint, textAnchor, textMatrix } from "./text-layout.js";
import { sx, sy } from "./paint.js";

const SELECTION_OUTLINE = "#338bfa";
const GREEK_PX = 1; // below this character height a text is a smudge: skip the glyph work

defineKind("text", {
  paint(rc, e, style) {
    if (!isPoint(e.a)) return;
    const anchor = textAnchor(e);
    const at = isPoint(anchor) ? anchor : e.a;
    const measure = rc.measure || getDefaultTextMeasure();
    const layout = layoutTextForPaint(e, rc.scale, measure);
    if (layout.sizePx < GREEK_PX) return;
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
