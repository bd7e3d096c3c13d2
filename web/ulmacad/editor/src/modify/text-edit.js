// The text editor's form: filled from the first selected text, checked, and applied to every
// selected text. Pure: fresh records come back. With several texts each keeps its own content and
// rotation; only the format is shared.
import { cloneRecord, isPoint } from "../core/entity-records.js";
import { isHexColor } from "../core/layer-state.js";
import { DEFAULT_FONT_FILE, FONT_CATALOG, fontEntryForFile, textStyleName, variantFile } from "../render/fonts.js";

export const TEXT_BLANK = "El contenido no puede quedar vacío.";
export const TEXT_INVALID = "Revisa altura, ancho, rotación, inclinación e interlineado.";

const fileFlags = (file) => {
  const base = String(file || "").toLowerCase();
  return { bold: /(bd|b|z)\.(ttf|otf)$/.test(base), italic: /(i|z|it)\.(ttf|otf)$/.test(base) };
};

/** The form's values from the first text; `layerColor` when its colour is not a plain hex colour. */
export function textForm(text, { zoom = 1, layerColor = "#dce8f5" } = {}) {
  const hw = text.textHeightWorld;
  const entry = fontEntryForFile(text.textFontFile || DEFAULT_FONT_FILE) || FONT_CATALOG[0];
  const flags = fileFlags(text.textFontFile);
  const content = String(text.text ?? "");
  return {
    content,
    font: entry.id,
    height: Number.isFinite(hw) && hw > 0 ? hw : (Number(text.textHeight) || 0) / zoom,
    widthFactor: Number.isFinite(text.textWidthFactor) ? text.textWidthFactor : (text.textStyleWidthFactor ?? 1),
    rotation: Number.isFinite(text.textRotation) ? text.textRotation : 0,
    oblique: Number.isFinite(text.textObliqueAngle) ? text.textObliqueAngle : (text.textStyleObliqueAngle ?? 0),
    color: isHexColor(text.color || "") ? text.color : layerColor,
    hAlign: Number.isInteger(text.textHorizontalAlignment) ? text.textHorizontalAlignment : 0,
    vAlign: Number.isInteger(text.textVerticalAlignment) ? text.textVerticalAlignment : 0,
    paragraphWidth: Number.isFinite(text.mtextWidthWorld) ? text.mtextWidthWorld : 0,
    lineSpacing: Number.isFinite(text.mtextLineSpacingFactor) ? text.mtextLineSpacingFactor : 1,
    fitWidth: Number.isFinite(text.textFitWidthWorld) ? text.textFitWidthWorld : 0,
    bold: text.textFontBold === true || flags.bold,
    italic: text.textFontItalic === true || flags.italic,
    paragraph: !!text.isMText || text.mtextWidthWorld > 0 || content.includes("\n"),
    attachment: Number.isInteger(text.mtextAttachment) ? text.mtextAttachment : 1,
  };
}

const within = (v, lo, hi) => Number.isFinite(v) && v >= lo && v <= hi;

/** Checks the form; throws the editor's message. */
export function checkTextForm(form, single) {
  if (single && String(form.content).trim() === "") throw new Error(TEXT_BLANK);
  const ok =
    Number.isFinite(form.height) &&
    form.height > 0 &&
    within(form.widthFactor, 0.05, 20) &&
    Number.isFinite(form.rotation) &&
    within(form.oblique, -80, 80) &&
    within(form.lineSpacing, 0.5, 4) &&
    Number.isFinite(form.paragraphWidth) &&
    form.paragraphWidth >= 0 &&
    Number.isFinite(form.fitWidth) &&
    form.fitWidth >= 0 &&
    isHexColor(String(form.color));
  if (!ok) throw new Error(TEXT_INVALID);
}

/** One text with the form applied (`single`: content, rotation and layout fields too). */
export function applyTextForm(text, form, single) {
  const out = cloneRecord(text);
  const entry = FONT_CATALOG.find((e) => e.id === form.font) || FONT_CATALOG[0];
  if (single) out.text = String(form.content);
  out.textHeightWorld = form.height;
  delete out.textHeight;
  out.textWidthFactor = form.widthFactor;
  if (single) out.textRotation = form.rotation;
  out.textObliqueAngle = form.oblique;
  out.textFontFile = variantFile(entry, form.bold, form.italic);
  out.textFontFamily = entry.family;
  out.textFontBold = !!form.bold;
  out.textFontItalic = !!form.italic;
  out.textStyleFixedHeight = 0;
  out.textStyleWidthFactor = form.widthFactor;
  out.textStyleObliqueAngle = form.oblique;
  out.textStyleName = textStyleName(entry.id, form.bold, form.italic);
  out.color = String(form.color).toLowerCase();
  if (!single) return out;
  delete out.mtextRaw;
  if (form.paragraph || String(form.content).includes("\n")) {
    out.isMText = true;
    out.mtextWidthWorld = form.paragraphWidth;
    out.mtextAttachment = form.attachment;
    out.mtextLineSpacingFactor = form.lineSpacing;
    out.mtextPlain = String(form.content);
    delete out.textAlignmentPoint;
    delete out.textFitWidthWorld;
  } else {
    for (const key of ["isMText", "mtextWidthWorld", "mtextAttachment", "mtextLineSpacingFactor", "mtextPlain"])
      delete out[key];
    out.textHorizontalAlignment = form.hAlign;
    out.textVerticalAlignment = form.vAlign;
    if ((form.hAlign === 3 || form.hAlign === 5) && form.fitWidth > 0 && isPoint(text.a)) {
      const r = (form.rotation * Math.PI) / 180;
      out.textFitWidthWorld = form.fitWidth;
      out.textAlignmentPoint = { x: text.a.x + form.fitWidth * Math.cos(r), y: text.a.y + form.fitWidth * Math.sin(r) };
    } else {
      delete out.textFitWidthWorld;
      delete out.textAlignmentPoint;
    }
  }
  return out;
}
