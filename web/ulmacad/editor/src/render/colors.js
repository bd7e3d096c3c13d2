// Colour of an entity on the canvas: dark- or light-background variants, the layer colour when
// the entity has none, the "foreground" colour that flips with the background, plot styles and
// the highlight of selected fills.
import { GENERAL_LAYER, entityLayer } from "../core/layer-state.js";

export const FOREGROUND_COLOR = "#dce8f5"; // General's colour and imported colour index 7
export const INK_ON_LIGHT = "#111111";
export const INK_ON_DARK = "#ffffff";
export const SELECTED_FILL = "#338bfa";
const HEX6 = /^#[0-9a-f]{6}$/i;

/** Canvas themes and their backgrounds. */
export const CANVAS_THEMES = Object.freeze({
  white: "#ffffff",
  black: "#050709",
  dark: "#101820",
  graphite: "#242a30",
  slate: "#34424d",
  bluegray: "#405665",
});
export const DEFAULT_THEME = "dark";

function channels(hex) {
  const v = parseInt(hex.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
}

/** Luminance 0.2126·r + 0.7152·g + 0.0722·b of "#rrggbb" (channels 0..255). */
export function luminance(hex) {
  const [r, g, b] = channels(hex);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** A background counts as light above luminance 145. */
export function isLightBackground(hex) {
  return HEX6.test(hex) && luminance(hex) > 145;
}

/**
 * Resolved colour of an entity.
 * @param {object} entity
 * @param {boolean} light  the background is light
 * @param {object} [opts]  layerColors (name → colour), plotStyle, selected, printing
 */
export function resolveCadColor(entity, light, opts = {}) {
  const layerColors = opts.layerColors || {};
  let color;
  if (!light && typeof entity.colorDark === "string" && entity.colorDark) color = entity.colorDark;
  else if (typeof entity.color === "string" && entity.color) color = entity.color;
  else color = layerColors[entityLayer(entity)] || layerColors[GENERAL_LAYER] || FOREGROUND_COLOR;
  color = color.toLowerCase();
  if (color === "auto" || color === FOREGROUND_COLOR) color = light ? INK_ON_LIGHT : INK_ON_DARK;
  if (!HEX6.test(color)) color = light ? INK_ON_LIGHT : INK_ON_DARK;
  color = applyPlotStyle(color, opts.plotStyle);
  if (opts.selected && !opts.printing && isFilled(entity)) color = SELECTED_FILL;
  return color;
}

/** `monochrome` → #111111; `grayscale` → the luminance grey clamped to 40..215; else unchanged. */
export function applyPlotStyle(color, plotStyle) {
  if (plotStyle === "monochrome") return INK_ON_LIGHT;
  if (plotStyle === "grayscale" && HEX6.test(color)) {
    const g = Math.min(215, Math.max(40, Math.round(luminance(color))));
    const h = g.toString(16).padStart(2, "0");
    return `#${h}${h}${h}`;
  }
  return color;
}

/** A hatch rectangle, or a polygon with a pattern or solid fill. */
export function isFilled(entity) {
  return entity.type === "hatch" || (entity.type === "polygon" && (!!entity.solidFill || !!entity.hatchPattern));
}
