// The material of picture figures: unlit, the atlas as colour map, cut out by its alpha, seen
// from both sides, outside tone mapping. One material per atlas, shared by every figure.
import * as THREE from "three";
import { ATLASES, ATLAS_FIGURES } from "./atlases.js";

const materials = new Map();

function atlasTexture(atlas) {
  const texture = new THREE.Texture();
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.anisotropy = 4;
  // Node (tests, benchmarks) has no images: the figure keeps a plain white material there.
  if (typeof Image !== "undefined") {
    const image = new Image();
    image.onload = () => {
      texture.image = image;
      texture.needsUpdate = true;
      onAtlasLoaded?.();
    };
    image.src = atlas.file;
  }
  return texture;
}

let onAtlasLoaded = null;
/** Asks for a redraw when an atlas picture arrives (set by the viewport's owner). */
export function whenAtlasLoads(fn) {
  onAtlasLoaded = fn;
}

/** The shared material of the atlas holding figure `key`. */
export function billboardMaterial(key) {
  const figure = ATLAS_FIGURES[key];
  const name = figure ? figure.atlas : "illustrated";
  if (!materials.has(name)) {
    const material = new THREE.MeshBasicMaterial({
      color: 0xffffff,
      map: atlasTexture(ATLASES[name]),
      side: THREE.DoubleSide,
      transparent: true,
      alphaTest: 0.25,
      depthWrite: true,
      toneMapped: false,
    });
    material.userData.shared = true;
    materials.set(name, material);
  }
  return materials.get(name);
}
