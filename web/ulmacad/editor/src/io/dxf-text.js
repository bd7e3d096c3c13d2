// Text values of DXF: the inline formatting of paragraph text (MTEXT) and the look of a text
// style. Cleaning keeps the words, line breaks and special signs, and drops the formatting.
import { fontFamilyForFile } from "../render/fonts.js";

const CONTROL_CODES = { d: "°", p: "±", c: "Ø" };
const ESCAPED = { "{": "\uE000", "}": "\uE001", "\\": "\uE002" };
const RESTORED = { "\uE000": "{", "\uE001": "}", "\uE002": "\\" };

/** MTEXT formatting → plain text with "\n" line breaks, in the order the codes nest. */
export function cleanMText(raw) {
  // escaped braces and backslashes are set aside first so no later code reads them
  return (
    String(raw)
      .replace(/\\([{}\\])/g, (_, c) => ESCAPED[c])
      // exactly four digits: a greedy read of up to six would swallow hexadecimal letters after it
      .replace(/\\U\+([0-9A-Fa-f]{4})/g, (_, h) => String.fromCodePoint(parseInt(h, 16)))
      .replace(/\\S([^;]*);/g, (_, s) => s.replace(/[#^]/g, "/"))
      .replace(/\\p[^;]*;/g, "")
      .replace(/\\[PX]/g, "\n")
      .replace(/\\~/g, " ")
      .replace(/\\[ACFHQTWacfhqtw][^;]*;/g, "")
      .replace(/\\[LOKlok]/g, "")
      .replace(/%%([dpcDPC])/g, (_, c) => CONTROL_CODES[c.toLowerCase()])
      .replace(/[{}]/g, "")
      .replace(/[\uE000-\uE002]/g, (c) => RESTORED[c])
  );
}

/** True when MTEXT carries formatting codes beyond plain line breaks. */
export function hasMTextFormatting(raw) {
  return /\\[ACFHQTWLOKSacfhqtwlokp]|[{}]/.test(raw);
}

/** Control codes of single-line text (%%d, %%p, %%c). */
export function cleanTextCodes(text) {
  return String(text).replace(/%%([dpcDPC])/g, (_, c) => CONTROL_CODES[c.toLowerCase()]);
}

const BOLD = /(bd|bold|bi)\.(ttf|otf)$/i;
const ITALIC = /(italic|oblique|i|it|z|bi)\.(ttf|otf)$/i;

/** Text fields that a style gives: font, family, bold and italic, and the style's values. */
export function styleFields(style, name) {
  const file = style ? style.font : "txt.shx";
  const out = {
    textStyleName: name,
    textFontFile: file,
    textFontFamily: fontFamilyForFile(file),
    textFontBold: BOLD.test(file),
    textFontItalic: ITALIC.test(file) && !/(arial|times|cour|tahoma|verdana|calibri|segoeui)\.(ttf|otf)$/i.test(file),
  };
  if (style && style.bigFont) out.textBigFontFile = style.bigFont;
  if (style) {
    out.textStyleFixedHeight = style.fixedHeight;
    out.textStyleWidthFactor = style.widthFactor;
    out.textStyleObliqueAngle = style.oblique;
    out.textStyleGenerationFlags = style.flags;
  }
  return out;
}
