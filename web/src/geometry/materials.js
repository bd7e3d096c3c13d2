// Render materials of the object mesh builder. Knows the ten basic finishes; any other id
// renders as `white`, so a document naming a finish this build lacks still shows. The materials
// library replaces this lookup with the full catalog behind the same two functions.
//
// Materials are shared between meshes (one per finish, colour and vertex-colour flag): never
// change one in place; clone it first (previews, highlights).
import * as THREE from "three";

/** The ten basic catalog entries, in catalog order. */
export const BASIC_MATERIALS = Object.freeze(
  [
    { id: "white", name: "Enlucido", color: "#e9e4d9", roughness: 0.86 },
    { id: "concrete", name: "Hormigón", color: "#9ba4a5", roughness: 0.95 },
    { id: "wood", name: "Madera", color: "#b98650", roughness: 0.72 },
    { id: "brick", name: "Terracota", color: "#b86143", roughness: 0.91 },
    { id: "steel", name: "Acero", color: "#526579", metalness: 0.8, roughness: 0.25 },
    { id: "glass", name: "Vidrio", color: "#a6d6e0", opacity: 0.32, roughness: 0.08, clearcoat: 1 },
    { id: "grass", name: "Césped", color: "#8a9e65", roughness: 1 },
    { id: "blue", name: "Azul KORVADELO", color: "#185be8", roughness: 0.5 },
    { id: "yellow", name: "Amarillo KORVADELO", color: "#ffcf23", roughness: 0.6 },
    { id: "dark", name: "Carbón", color: "#313d4d", roughness: 0.64 },
  ].map((entry) => Object.freeze(entry)),
);

const BY_ID = new Map(BASIC_MATERIALS.map((entry) => [entry.id, entry]));
const HEX_COLOUR = /^#[0-9a-f]{6}$/i;

/** True for "#" followed by six hexadecimal digits. */
export function isHexColour(value) {
  return typeof value === "string" && HEX_COLOUR.test(value);
}

/** The catalog entry of an id; unknown ids give `white`. */
export function catalogEntry(id) {
  return BY_ID.get(id) || BY_ID.get("white");
}

const renderCache = new Map();

/**
 * The render material of an object, a layer or a face finish.
 * @param {string|{material?: string, color?: string|null}} source a material id or a record holding one
 * @param {{vertexColors?: boolean}} [options]
 * @returns {THREE.MeshPhysicalMaterial} shared: clone before changing it
 */
export function renderMaterial(source, { vertexColors = false } = {}) {
  const record = typeof source === "string" ? { material: source } : source || {};
  const entry = catalogEntry(record.material);
  const colour = isHexColour(record.color) ? record.color.toLowerCase() : entry.color;
  const key = entry.id + "|" + colour + (vertexColors ? "|vc" : "");
  let material = renderCache.get(key);
  if (!material) {
    const opacity = entry.opacity ?? 1;
    const metalness = entry.metalness ?? 0;
    material = new THREE.MeshPhysicalMaterial({
      color: colour,
      roughness: entry.roughness ?? 0.8,
      metalness,
      opacity,
      transparent: opacity < 1,
      depthWrite: opacity >= 1,
      side: THREE.DoubleSide,
      clearcoat: entry.clearcoat ?? 0,
      clearcoatRoughness: 0.18,
      envMapIntensity: metalness > 0 ? 1.15 : 0.75,
      vertexColors,
    });
    material.name = entry.name;
    material.userData = { materialId: entry.id, shared: true };
    renderCache.set(key, material);
  }
  return material;
}

let frame;
/** Frames of doors and windows without a finish of their own: a dark anodised metal. */
export function openingFrameMaterial() {
  if (!frame) {
    frame = new THREE.MeshPhysicalMaterial({
      color: "#465567",
      roughness: 0.48,
      metalness: 0.35,
      side: THREE.DoubleSide,
    });
    frame.name = "Marco";
    frame.userData = { materialId: null, shared: true };
  }
  return frame;
}

const lineCache = new Map();
/**
 * A shared line material.
 * @param {string} colour "#rrggbb"
 * @param {{overlay?: boolean, opacity?: number}} [options] overlay: drawn over everything (dimensions)
 */
export function lineMaterial(colour, { overlay = false, opacity = 1 } = {}) {
  const key = colour + "|" + overlay + "|" + opacity;
  let material = lineCache.get(key);
  if (!material) {
    material = new THREE.LineBasicMaterial({
      color: colour,
      transparent: opacity < 1 || overlay,
      opacity,
      depthTest: !overlay,
      depthWrite: !overlay,
    });
    material.userData = { shared: true };
    lineCache.set(key, material);
  }
  return material;
}
