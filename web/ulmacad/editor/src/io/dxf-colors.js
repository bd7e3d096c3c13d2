// Colours between DXF and the editor: the AutoCAD colour index, 24-bit true colours (420) and
// transparency (440). Index 7 ("white or black") becomes the editor's adaptive foreground.

const FIXED = Object.freeze({
  1: "#ff0000",
  2: "#ffff00",
  3: "#00ff00",
  4: "#00ffff",
  5: "#0000ff",
  6: "#ff00ff",
  7: "#dce8f5",
  8: "#808080",
  9: "#c0c0c0",
  250: "#000000",
  251: "#656565",
  252: "#666666",
  253: "#999999",
  254: "#cccccc",
  255: "#ffffff",
});
const SHADE_VALUES = [255, 255, 165, 165, 127, 127, 76, 76, 38, 38];

const hex2 = (n) => n.toString(16).padStart(2, "0");
export const rgbHex = (r, g, b) => `#${hex2(r)}${hex2(g)}${hex2(b)}`;

function hsvToHex(hueDeg, s, v) {
  const h = (hueDeg % 360) / 60;
  const i = Math.floor(h);
  const f = h - i;
  const p = v * (1 - s);
  const q = v * (1 - s * f);
  const t = v * (1 - s * (1 - f));
  const rgb = [
    [v, t, p],
    [q, v, p],
    [p, v, t],
    [p, q, v],
    [t, p, v],
    [v, p, q],
  ][i % 6];
  return rgbHex(...rgb.map((c) => Math.floor(c)));
}

/** Colour of an AutoCAD colour index, or null for an index without one. */
export function aciColor(index) {
  if (!Number.isInteger(index)) return null;
  if (FIXED[index]) return FIXED[index];
  if (index < 10 || index > 249) return null;
  const n = index - 10;
  const shade = n % 10;
  return hsvToHex(15 * Math.floor(n / 10), shade % 2 === 0 ? 1 : 0.5, SHADE_VALUES[shade]);
}

/** "#rrggbb" of a 420 true-colour value. */
export function trueColorHex(value) {
  const n = Number(value) & 0xffffff;
  return rgbHex((n >> 16) & 255, (n >> 8) & 255, n & 255);
}

/** 420 value of "#rrggbb"; anything else (such as "auto") is white. */
export function hexTrueColor(color) {
  return typeof color === "string" && /^#[0-9a-f]{6}$/i.test(color) ? parseInt(color.slice(1), 16) : 0xffffff;
}

const BY_VALUE = 0x2000000;

/** Opacity 0..1 of a 440 value: by-value transparency keeps its low byte, anything else is opaque. */
export function opacityFrom440(value) {
  const n = Number(value);
  if (!Number.isFinite(n)) return 1;
  return n >>> 24 === 2 ? (n & 255) / 255 : 1;
}

/** 440 value of an opacity (by-value flag plus the opacity as a byte). */
export function opacityTo440(opacity) {
  const o = Math.min(1, Math.max(0, opacity));
  return BY_VALUE + Math.round(o * 255);
}
