// Render materials of the object mesh builder, made from the catalog of finishes (catalog.js):
// any id the catalog lacks renders as `white`, so a document naming a finish this build lacks
// still shows. Textured finishes carry their colour, normal and roughness maps (textures.js).
//
// Materials are shared between meshes (one per finish, colour and vertex-colour flag): never
// change one in place; clone it first (previews, highlights). The scene counts the roots that use
// each textured material (`retainMaterials`, `releaseMaterials`); one that no root uses any more
// is disposed, which gives its texture sets back to their caches.
import * as THREE from "three";
import { catalogEntry, isTextured } from "./materials/catalog.js";
import { proceduralCache, photoCache, proceduralTextures, photographicTextures } from "./materials/textures.js";
import { applyFaceMaterials as applyFaces } from "./materials/faces.js";

export {
  CATALOG,
  BASIC_MATERIALS,
  PANEL_CATEGORIES,
  catalogEntry,
  isCatalogId,
  panelCategory,
  entryOrigin,
  searchCatalog,
  isTextured,
} from "./materials/catalog.js";

const HEX_COLOUR = /^#[0-9a-f]{6}$/i;

/** True for "#" followed by six hexadecimal digits. */
export function isHexColour(value) {
  return typeof value === "string" && HEX_COLOUR.test(value);
}

const renderCache = new Map();

function attachTextures(material, entry) {
  const set = entry.procedural ? proceduralTextures(entry) : photographicTextures(entry);
  material.map = set.color;
  material.normalMap = set.normal;
  material.roughnessMap = set.roughness;
  const relief = entry.relief ?? 0.5;
  material.normalScale = new THREE.Vector2(relief, relief);
  const give = entry.procedural
    ? () => proceduralCache.release(set.key)
    : () => set.keys.forEach((key) => photoCache.release(key));
  material.addEventListener("dispose", () => {
    give();
    // However it was disposed, a disposed material is never handed out again.
    if (renderCache.get(material.userData.cacheKey) === material) renderCache.delete(material.userData.cacheKey);
  });
  material.userData.textured = true;
}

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
    material.userData = { materialId: entry.id, shared: true, cacheKey: key };
    if (isTextured(entry)) attachTextures(material, entry);
    renderCache.set(key, material);
  }
  return material;
}

/** True when a render material shows a texture of the catalog. */
export function isTexturedMaterial(material) {
  return Boolean(material?.userData?.textured);
}

/** Gives the pieces of a built object the finishes of its painted faces and metre texture coordinates. */
export function applyFaceMaterials(object, root) {
  applyFaces(object, root, renderMaterial, isTexturedMaterial);
}

// Roots using each textured material, and the roots counted.
const users = new Map();
const counted = new WeakSet();

function texturedMaterialsOf(root) {
  const found = new Set();
  root.traverse((node) => {
    const list = Array.isArray(node.material) ? node.material : node.material ? [node.material] : [];
    for (const m of list) if (isTexturedMaterial(m)) found.add(m);
  });
  return found;
}

/** Counts a root as a user of its textured materials (call once per root put in the scene). */
export function retainMaterials(root) {
  if (counted.has(root)) return;
  counted.add(root);
  for (const m of texturedMaterialsOf(root)) users.set(m, (users.get(m) || 0) + 1);
}

/** The root no longer uses its materials; a textured material nobody uses is disposed. */
export function releaseMaterials(root) {
  if (!counted.has(root)) return; // a root never counted (a preview) takes nothing away
  counted.delete(root);
  for (const m of texturedMaterialsOf(root)) {
    const left = (users.get(m) || 0) - 1;
    if (left > 0) {
      users.set(m, left);
      continue;
    }
    users.delete(m);
    if (renderCache.get(m.userData.cacheKey) === m) renderCache.delete(m.userData.cacheKey);
    m.dispose();
  }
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
