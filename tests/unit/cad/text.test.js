import assert from "node:assert/strict";
import { test } from "node:test";
import {
  cadTextBoundsWorld,
  fixTextHeight,
  layoutTextForPaint,
  textAnchor,
  wrapCadTextLines,
} from "../../../web/ulmacad/editor/src/render/text-layout.js";
import {
  FONT_CATALOG,
  cssFontFamily,
  fontEntryForFile,
  fontFamilyForFile,
  inferFontFamily,
  textStyleName,
  variantFile,
} from "../../../web/ulmacad/editor/src/render/fonts.js";

// every character is half the font size wide
const measure = (text, font) => [...text].length * 0.5 * Number(/(\d+(?:\.\d+)?)px/.exec(font)[1]);
const round = (v) => Math.round(v * 1e6) / 1e6;
const text = (extra) => ({ type: "text", a: { x: 10, y: 20 }, text: "ABCD", textHeightWorld: 2, ...extra });

test("single-line alignments: box relative to the anchor (local pixels, y down)", () => {
  // scale 10 px/unit: size 20 px, "ABCD" is 40 px wide
  const cases = [
    [{}, { left: 0, top: -16 }, "left, baseline"],
    [{ textHorizontalAlignment: 1 }, { left: -20, top: -16 }, "centre"],
    [{ textHorizontalAlignment: 4 }, { left: -20, top: -16 }, "middle"],
    [{ textHorizontalAlignment: 2 }, { left: -40, top: -16 }, "right"],
    [{ textVerticalAlignment: 1 }, { left: 0, top: -20 }, "bottom"],
    [{ textVerticalAlignment: 2 }, { left: 0, top: -10 }, "middle vertical"],
    [{ textVerticalAlignment: 3 }, { left: 0, top: 0 }, "top"],
  ];
  for (const [extra, expected, name] of cases) {
    const layout = layoutTextForPaint(text(extra), 10, measure);
    assert.deepEqual({ left: layout.box.left, top: layout.box.top }, expected, name);
    assert.equal(layout.box.width, 40, name);
    assert.equal(layout.lines[0].y, layout.box.top + 16, `${name}: baseline 0.8 size below the top`);
  }
});

test("paragraph attachments place the anchor on the box", () => {
  // box width 10 units → 100 px; two lines of 24 px line height
  const base = { isMText: true, mtextWidthWorld: 10, text: "uno\ndos" };
  for (let att = 1; att <= 9; att++) {
    const layout = layoutTextForPaint(text({ ...base, mtextAttachment: att }), 10, measure);
    const col = (att - 1) % 3;
    const row = Math.floor((att - 1) / 3);
    assert.equal(layout.box.left, [0, -50, -100][col], `attachment ${att} x`);
    assert.equal(layout.box.top, [0, -24, -48][row], `attachment ${att} y`);
    assert.equal(layout.lines.length, 2);
    // lines aligned on the anchor's column: "uno" is 30 px wide
    assert.equal(layout.lines[0].x, layout.box.left + [0, 35, 70][col], `attachment ${att} line x`);
  }
  const centre = cadTextBoundsWorld(text({ ...base, mtextAttachment: 5 }), measure);
  const cx = (centre[0].x + centre[2].x) / 2;
  const cy = (centre[0].y + centre[2].y) / 2;
  assert.deepEqual([round(cx), round(cy)], [10, 20], "attachment 5: anchor at the box centre");
});

test("paragraph text wraps to its box width and keeps line breaks", () => {
  const m = (s) => s.length;
  assert.deepEqual(wrapCadTextLines("uno dos tres", 7, m), ["uno dos", "tres"]);
  assert.deepEqual(wrapCadTextLines("a\r\n\nb", 5, m), ["a", "", "b"]);
  assert.deepEqual(wrapCadTextLines("abcdefghij xy", 4, m), ["abcd", "efgh", "ij", "xy"]);
  assert.deepEqual(wrapCadTextLines("", 4, m), [""]);
  assert.deepEqual(wrapCadTextLines("  uno   dos ", 50, m), ["uno dos"]);
});

test("outline corners follow rotation, width factor, mirror and slant", () => {
  const plain = cadTextBoundsWorld(text(), measure);
  // 4 characters × 0.5 × 2 units high = 4 units wide; from 0.8 size above to 0.2 size below the baseline
  assert.deepEqual(
    plain.map((p) => [round(p.x), round(p.y)]),
    [
      [10, 21.6],
      [14, 21.6],
      [14, 19.6],
      [10, 19.6],
    ],
  );
  const rotated = cadTextBoundsWorld(text({ textRotation: 90 }), measure);
  assert.deepEqual([round(rotated[1].x), round(rotated[1].y)], [8.4, 24]);
  const wide = cadTextBoundsWorld(text({ textWidthFactor: 2 }), measure);
  assert.equal(round(wide[1].x), 18);
  const styled = cadTextBoundsWorld(text({ textStyleWidthFactor: 0.5 }), measure);
  assert.equal(round(styled[1].x), 12, "width factor falls back to the style's");
  const mirrored = cadTextBoundsWorld(text({ textGenerationFlags: 2 }), measure);
  assert.equal(round(mirrored[1].x), 6);
  const upside = cadTextBoundsWorld(text({ textGenerationFlags: 4 }), measure);
  assert.equal(round(upside[0].y), 18.4);
  const slanted = cadTextBoundsWorld(text({ textObliqueAngle: 45 }), measure);
  assert.equal(round(slanted[0].x), 11.6, "top edge leans right by its height above the baseline");
  const clamped = cadTextBoundsWorld(text({ textObliqueAngle: 89 }), measure);
  assert.equal(round(clamped[0].x), round(10 + 1.6 * Math.tan((80 * Math.PI) / 180)));
});

test("fit and aligned texts stretch to their width; other alignments use the second point", () => {
  const fitted = cadTextBoundsWorld(
    text({ textHorizontalAlignment: 5, textFitWidthWorld: 10, textAlignmentPoint: { x: 99, y: 99 } }),
    measure,
  );
  assert.deepEqual([round(fitted[0].x), round(fitted[1].x)], [10, 20]);
  const right = text({ textHorizontalAlignment: 2, textAlignmentPoint: { x: 30, y: 5 } });
  assert.deepEqual(textAnchor(right), { x: 30, y: 5 });
  assert.equal(round(cadTextBoundsWorld(right, measure)[1].x), 30);
  assert.deepEqual(
    textAnchor(text({ textAlignmentPoint: { x: 30, y: 5 } })),
    { x: 10, y: 20 },
    "left-baseline ignores it",
  );
});

test("texts sized in pixels keep their screen size until edited; empty texts paint as Texto", () => {
  const pixel = { type: "text", a: { x: 0, y: 0 }, text: "AB", textHeight: 20 };
  assert.equal(layoutTextForPaint(pixel, 1, measure).sizePx, 20);
  assert.equal(layoutTextForPaint(pixel, 1000, measure).sizePx, 20);
  const near = cadTextBoundsWorld(pixel, measure, 10);
  const far = cadTextBoundsWorld(pixel, measure, 1);
  assert.equal(round(near[1].x - near[0].x), 2);
  assert.equal(round(far[1].x - far[0].x), 20);
  assert.equal(layoutTextForPaint({ type: "text", a: { x: 0, y: 0 }, text: "" }, 1, measure).lines[0].text, "Texto");
  // once edited at 10 px per unit it keeps 2 units of height at every zoom
  assert.equal(fixTextHeight(pixel, 10), true);
  assert.equal(pixel.textHeightWorld, 2);
  assert.equal(layoutTextForPaint(pixel, 100, measure).sizePx, 200);
  assert.equal(fixTextHeight(pixel, 1), false);
  assert.equal(
    layoutTextForPaint({ type: "text", a: { x: 0, y: 0 }, textHeightWorld: 0.0001 }, 1, measure).sizePx,
    0.5,
  );
});

test("font catalog, file matching, inference and variants", () => {
  assert.equal(FONT_CATALOG.length, 32);
  assert.equal(new Set(FONT_CATALOG.map((e) => e.id)).size, 32);
  assert.equal(fontEntryForFile("C:\\Windows\\Fonts\\ARIALBD.TTF").id, "arial");
  assert.equal(fontEntryForFile("fonts/antquabi.ttf").id, "book-antiqua");
  assert.equal(fontEntryForFile("desconocida.ttf"), null);
  const inferred = [
    ["impact2.ttf", "Impact"],
    ["swiss-condensed.ttf", "Arial Narrow"],
    ["isocpeur.ttf", "Arial Narrow"],
    ["verdana-pro.ttf", "Arial"],
    ["dutch-serif.ttf", "Times New Roman"],
    ["mono-sans.ttf", "Courier New"],
    ["italic-script.ttf", "Segoe Script"],
    ["xyz.shx", "Arial"],
  ];
  for (const [file, first] of inferred) assert.equal(inferFontFamily(file).split(",")[0], first, file);
  assert.equal(fontFamilyForFile("romans.shx"), "Times New Roman, Georgia, serif");
  const arial = fontEntryForFile("arial.ttf");
  assert.deepEqual(
    [
      variantFile(arial, true, true),
      variantFile(arial, true, false),
      variantFile(arial, false, true),
      variantFile(arial, false, false),
    ],
    ["arialbi.ttf", "arialbd.ttf", "ariali.ttf", "arial.ttf"],
  );
  assert.equal(textStyleName("arial"), "ULMACAD_ARIAL");
  assert.equal(textStyleName("times-new-roman", true, true), "ULMACAD_TIMES_NEW_ROMAN_B_I");
});

test("Windows families map to installed equivalents after themselves", () => {
  assert.equal(cssFontFamily("Arial, Helvetica, sans-serif"), '"Arial", "Liberation Sans", "Helvetica", sans-serif');
  assert.equal(
    cssFontFamily("Arial Narrow, Liberation Sans Narrow, Arial, sans-serif"),
    '"Arial Narrow", "Liberation Sans Narrow", "Arial", "Liberation Sans", sans-serif',
  );
  assert.match(cssFontFamily("Times New Roman, Georgia, serif"), /^"Times New Roman", "Liberation Serif", "Georgia"/);
  assert.match(cssFontFamily("Consolas, Courier New, monospace"), /"Liberation Mono".*monospace$/);
  // every catalog family reaches an installed font before its generic family
  for (const e of FONT_CATALOG) assert.match(cssFontFamily(e.family), /Liberation|DejaVu/, e.id);
});
