// The 3D project document: a new one, and the normalisation of its top-level members.

import { isRecord } from "./json.js";
import { normaliseUnit } from "./measure.js";

export const FORMAT_MARK = 2;
export const FORMAT_VERSION = "3.9.0";
export const MAX_TOP_LEVEL_OBJECTS = 20000;
export const MAX_LAYERS = 1000;

/** The settings of a new document; stored settings are laid over these on every load. */
export function defaultSettings() {
  return {
    snap: true,
    grid: 0.1,
    elevation: 0,
    background: "#e9eef5",
    creatorFigure: true,
    sectionFill: true,
    sectionLineWidth: 3,
  };
}

export function defaultLayer() {
  return { id: "base", name: "General", visible: true, locked: false };
}

/** A new, empty project document. */
export function newDocument() {
  return {
    korvadelo: FORMAT_MARK,
    version: FORMAT_VERSION,
    name: "Proyecto sin título",
    units: "m",
    objects: [],
    layers: [defaultLayer()],
    views: [],
    settings: defaultSettings(),
  };
}

/** Project name: text, empty becomes "Proyecto", at most 200 characters. */
export function normaliseProjectName(name) {
  const text = typeof name === "string" ? name : "";
  return (text || "Proyecto").slice(0, 200);
}

/**
 * Layers as the editor keeps them. A layer needs a text id, unique in the list, because objects
 * refer to layers only by id; an unusable layer refuses the document instead of silently
 * re-homing its objects.
 */
export function normaliseLayers(layers) {
  if (layers.length === 0) return [defaultLayer()];
  const seen = new Set();
  return layers.map((layer) => {
    if (!isRecord(layer) || typeof layer.id !== "string" || !layer.id || seen.has(layer.id)) {
      throw new Error("Capas inválidas.");
    }
    seen.add(layer.id);
    const name = (typeof layer.name === "string" ? layer.name : "").slice(0, 100);
    return { ...layer, name: name || layer.id, visible: layer.visible !== false, locked: layer.locked === true };
  });
}

export { normaliseUnit };

const VISUAL_STYLES = ["material", "sketch", "clay", "blueprint", "blueprintLight", "watercolor", "cardboard"];

function clampOr(value, min, max, fallback) {
  if (typeof value !== "number" || !Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, value));
}

/** Display style and light; every read goes through here so stray values never reach the renderer. */
export function normaliseVisual(visual) {
  const v = isRecord(visual) ? visual : {};
  return {
    ...v,
    style: VISUAL_STYLES.includes(v.style) ? v.style : "material",
    azimuth: clampOr(v.azimuth, 0, 360, 135),
    elevation: clampOr(v.elevation, 0, 90, 45),
    intensity: clampOr(v.intensity, 0, 6, 3.2),
    ambient: clampOr(v.ambient, 0, 4, 2.2),
    sun: v.sun !== false,
    shadows: v.shadows !== false,
  };
}
