// The text engine: size, font, alignment, paragraph wrapping and attachment of `text` entities.
// Layout happens in local pixels around the anchor (x right, y down, the first baseline of a
// left-baseline text at y = 0) and is then carried by one transformation about the anchor:
// rotation, width factor (negated when mirrored in x), mirror in y, slant. Painting and the
// outline used for picking and extents share this layout, so what is picked is what is seen.
import { DEFAULT_FONT_FILE, cssFontFamily, fontFamilyForFile } from "./fonts.js";

const DEG = Math.PI / 180;
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

/**
 * Wraps `text` to `maxWidth` with `measure(string) → width`: carriage returns dropped, each
 * line-feed paragraph on its own, words joined by one blank, a word wider than the line broken
 * character by character. Never returns an empty list.
 */
export function wrapCadTextLines(text, maxWidth, measure) {
  const out = [];
  for (const paragraph of String(text ?? "")
    .replace(/\r/g, "")
    .split("\n")) {
    const words = paragraph.match(/\S+/g);
    if (!words) {
      out.push("");
      continue;
    }
    let line = "";
    const emit = () => {
      out.push(line);
      line = "";
    };
    for (const word of words) {
      const candidate = line ? `${line} ${word}` : word;
      if (!line || measure(candidate) <= maxWidth) {
        line = candidate;
      } else {
        emit();
        line = word;
      }
      if (measure(line) > maxWidth && [...line].length > 1 && line === word) {
        // a word wider than the line alone: break it greedily
        let piece = "";
        for (const ch of line) {
          if (piece && measure(piece + ch) > maxWidth) {
            out.push(piece);
            piece = ch;
          } else piece += ch;
        }
        line = piece;
      }
    }
    if (line || !out.length) emit();
  }
  return out.length ? out : [""];
}

/** Content shown for a text: its string, or "Texto" when empty. */
export function textContent(entity) {
  const t = entity.text;
  return typeof t === "string" && t !== "" ? t : typeof t === "number" ? String(t) : "Texto";
}

export function isParagraphText(entity) {
  return !!entity.isMText || (Number.isFinite(entity.mtextWidthWorld) && entity.mtextWidthWorld > 0);
}

function fontFileOf(entity) {
  return typeof entity.textFontFile === "string" && entity.textFontFile ? entity.textFontFile : DEFAULT_FONT_FILE;
}

/** Font style used for painting: flags, or "bd"/"bold" and "italic"/"oblique" in the file name. */
export function paintFontStyle(entity) {
  const file = fontFileOf(entity).toLowerCase();
  return {
    bold: !!entity.textFontBold || file.includes("bd") || file.includes("bold"),
    italic: !!entity.textFontItalic || file.includes("italic") || file.includes("oblique"),
  };
}

/** Font style used for the outline: name endings before .ttf/.otf as well. */
export function outlineFontStyle(entity) {
  const stem =
    (fontFileOf(entity)
      .toLowerCase()
      .match(/^(.*)\.(ttf|otf)$/) || [])[1] || "";
  return {
    bold: !!entity.textFontBold || /(bd|bold|bi)$/.test(stem),
    italic: !!entity.textFontItalic || /(italic|oblique|i|it|z|bi)$/.test(stem),
  };
}

const familyCache = new Map(); // family list or font file → CSS family (few distinct values)

/** CSS font of a text at `sizePx`. */
export function cssFont(entity, sizePx, style) {
  const own = typeof entity.textFontFamily === "string" && entity.textFontFamily ? entity.textFontFamily : "";
  const key = own ? `f:${own}` : `t:${fontFileOf(entity)}`;
  let family = familyCache.get(key);
  if (family === undefined) {
    family = cssFontFamily(own || fontFamilyForFile(fontFileOf(entity)));
    if (familyCache.size > 1000) familyCache.clear();
    familyCache.set(key, family);
  }
  return `${style.italic ? "italic " : ""}${style.bold ? "bold " : ""}${sizePx}px ${family}`;
}

function attachmentOf(entity) {
  const a = Math.round(Number(entity.mtextAttachment));
  return Number.isFinite(a) ? clamp(a, 1, 9) : 1;
}

function lineSpacing(entity) {
  const f = entity.mtextLineSpacingFactor;
  return Number.isFinite(f) && f > 0 ? clamp(f, 0.5, 4) : 1;
}

/**
 * Layout of a text in local pixels.
 * @param {object} entity
 * @param {object} o
 * @param {number} o.sizePx       character height in pixels
 * @param {number} o.scale        pixels per drawing unit (for the paragraph box and fit width)
 * @param {(s: string, font: string) => number} o.measure
 * @param {number} o.widthFactor  base width factor
 * @param {{bold, italic}} o.style
 * @returns {{font, sizePx, lineHeight, widthFactor, lines: {text, x, y}[], box: {left, top, width, height}}}
 */
export function layoutTextLocal(entity, { sizePx, scale, measure, widthFactor, style }) {
  const font = cssFont(entity, sizePx, style);
  const m = (s) => measure(s, font);
  const content = textContent(entity);
  const lineHeight = 1.2 * sizePx * lineSpacing(entity);
  let factor = clamp(widthFactor, 0.05, 20);
  const lines = [];

  if (isParagraphText(entity)) {
    const boxPx =
      Number.isFinite(entity.mtextWidthWorld) && entity.mtextWidthWorld > 0
        ? (entity.mtextWidthWorld * scale) / factor
        : 0;
    const texts = boxPx > 0 ? wrapCadTextLines(content, boxPx, m) : content.replace(/\r/g, "").split("\n");
    const widths = texts.map(m);
    const width = boxPx > 0 ? boxPx : Math.max(0, ...widths);
    const att = attachmentOf(entity);
    const col = (att - 1) % 3;
    const row = Math.floor((att - 1) / 3);
    const left = [0, -width / 2, -width][col];
    const blockHeight = texts.length * lineHeight;
    const top = [0, -blockHeight / 2, -blockHeight][row];
    texts.forEach((text, i) => {
      const x = left + [0, (width - widths[i]) / 2, width - widths[i]][col];
      lines.push({ text, x, y: top + i * lineHeight + 0.8 * sizePx });
    });
    const height = Math.max(sizePx, blockHeight);
    return {
      font,
      sizePx,
      lineHeight,
      widthFactor: factor,
      lines,
      box: { left, top: [0, -height / 2, -height][row], width, height },
    };
  }

  const texts = content.replace(/\r/g, "").split("\n");
  const widths = texts.map(m);
  const width = Math.max(0, ...widths);
  const h = Math.round(Number(entity.textHorizontalAlignment)) || 0;
  const v = Math.round(Number(entity.textVerticalAlignment)) || 0;
  if ((h === 3 || h === 5) && Number.isFinite(entity.textFitWidthWorld) && entity.textFitWidthWorld > 0 && width > 0) {
    factor *= (entity.textFitWidthWorld * scale) / (width * factor);
  }
  const shift = (w) => (h === 1 || h === 4 ? -w / 2 : h === 2 ? -w : 0);
  // box top relative to the anchor, then the first baseline sits 0.8 of the size below it
  const top = v === 1 ? -sizePx : v === 2 ? -0.5 * sizePx : v === 3 ? 0 : -0.8 * sizePx;
  texts.forEach((text, i) => lines.push({ text, x: shift(widths[i]), y: top + 0.8 * sizePx + i * lineHeight }));
  const height = sizePx + (texts.length - 1) * lineHeight;
  return { font, sizePx, lineHeight, widthFactor: factor, lines, box: { left: shift(width), top, width, height } };
}

/** Anchor of a text: the second alignment point when its alignment uses one, else `a`. */
export function textAnchor(entity) {
  const p = entity.textAlignmentPoint;
  const h = Math.round(Number(entity.textHorizontalAlignment)) || 0;
  const v = Math.round(Number(entity.textVerticalAlignment)) || 0;
  const usesSecond = !isParagraphText(entity) && !(h === 0 && v === 0) && h !== 3 && h !== 5;
  if (usesSecond && p && Number.isFinite(p.x) && Number.isFinite(p.y)) return p;
  return entity.a;
}

/**
 * 2×2 matrix [m11, m12, m21, m22] of the text transformation in screen pixels (y down):
 * rotation counter-clockwise, width factor (negated for the x mirror), y mirror, slant.
 */
export function textMatrix(entity, widthFactor, extraRotationRad = 0) {
  const rot = (Number(entity.textRotation) || 0) * DEG + extraRotationRad;
  const flags = Math.round(Number(entity.textGenerationFlags)) || 0;
  const sx = widthFactor * (flags & 2 ? -1 : 1);
  const sy = flags & 4 ? -1 : 1;
  const slant = Math.tan(clamp(Number(entity.textObliqueAngle) || 0, -80, 80) * DEG);
  const c = Math.cos(rot);
  const s = Math.sin(rot);
  // R · S · K with R = [[c, s], [-s, c]], S = diag(sx, sy), K = [[1, -slant], [0, 1]]
  return [c * sx, -c * sx * slant + s * sy, -s * sx, s * sx * slant + c * sy];
}

/** Pixel size of a text at `scale` pixels per unit; at least 0.5. */
export function textSizePx(entity, scale) {
  const hw = entity.textHeightWorld;
  const px = Number.isFinite(hw) && hw > 0 ? hw * scale : Number(entity.textHeight) || 0;
  return Math.max(0.5, px);
}

/**
 * Gives a text sized in screen pixels (older files) its height in drawing units at the current
 * scale, as the text editor does the first time such a text is edited; from then on the text
 * keeps its size in the drawing instead of on screen. Returns whether it changed.
 */
export function fixTextHeight(entity, zoom) {
  if (Number.isFinite(entity.textHeightWorld) && entity.textHeightWorld > 0) return false;
  const px = Number(entity.textHeight);
  if (!Number.isFinite(px) || px <= 0 || !(zoom > 0)) return false;
  entity.textHeightWorld = px / zoom;
  return true;
}

/** Width factor used for painting. */
export function paintWidthFactor(entity) {
  return Number.isFinite(entity.textWidthFactor) ? entity.textWidthFactor : 1;
}

/** Full painting layout of a text at drawing scale `scale`. */
export function layoutTextForPaint(entity, scale, measure) {
  const sizePx = textSizePx(entity, scale);
  return layoutTextLocal(entity, {
    sizePx,
    scale,
    measure,
    widthFactor: paintWidthFactor(entity),
    style: paintFontStyle(entity),
  });
}

const OUTLINE_PX = 100; // outlines are measured at a fixed pixel size: proportional and zoom-free

/**
 * The four corners of a text's outline in drawing coordinates (empty for other kinds). `zoom` is
 * needed only by texts that carry a pixel height instead of a drawing height.
 */
export function cadTextBoundsWorld(entity, measure, zoom = 1) {
  if (!entity || entity.type !== "text" || !entity.a || !Number.isFinite(entity.a.x) || !Number.isFinite(entity.a.y)) {
    return [];
  }
  const hw = entity.textHeightWorld;
  const heightWorld = Math.max(0.001, Number.isFinite(hw) && hw > 0 ? hw : (Number(entity.textHeight) || 0) / zoom);
  const scale = OUTLINE_PX / heightWorld;
  const widthFactor = Number.isFinite(entity.textWidthFactor)
    ? entity.textWidthFactor
    : Number.isFinite(entity.textStyleWidthFactor)
      ? entity.textStyleWidthFactor
      : 1;
  const layout = layoutTextLocal(entity, {
    sizePx: OUTLINE_PX,
    scale,
    measure,
    widthFactor,
    style: outlineFontStyle(entity),
  });
  const { left, top, width, height } = layout.box;
  const [m11, m12, m21, m22] = textMatrix(entity, layout.widthFactor);
  const anchor = textAnchor(entity);
  const base = anchor && Number.isFinite(anchor.x) && Number.isFinite(anchor.y) ? anchor : entity.a;
  return [
    [left, top],
    [left + width, top],
    [left + width, top + height],
    [left, top + height],
  ].map(([x, y]) => ({
    x: base.x + (m11 * x + m12 * y) / scale,
    y: base.y - (m21 * x + m22 * y) / scale,
  }));
}
