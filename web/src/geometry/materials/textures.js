// Texture sets of textured finishes: procedural ones generated on first use, photographic ones
// loaded from the archive. Both are shared between render materials and counted: a material
// takes a set when it is made and gives it back when it is disposed; sets nobody uses stay
// cached (least recently used first out) while more than CACHE_LIMIT sets are held.
import * as THREE from "three";
import { proceduralImages } from "./pattern.js";

/** Sets no longer in use that stay cached. */
export const CACHE_LIMIT = 8;
const ANISOTROPY = 4;
/** Where the photographic sets live in the archive, relative to the 3D page. */
export const ASSET_ROOT = "assets/materials/";
export const PHOTO_MAPS = Object.freeze(["color", "normal", "roughness"]);

/**
 * A cache of counted texture sets.
 * @param {(key: string) => THREE.Texture[]} make
 */
export function createTextureCache(make, limit = CACHE_LIMIT) {
  /** @type {Map<string, {textures: THREE.Texture[], count: number, lastUse: number}>} */
  const entries = new Map();
  let clock = 0;

  function trim() {
    if (entries.size <= limit) return;
    const idle = [...entries].filter(([, e]) => e.count === 0).sort(([, a], [, b]) => a.lastUse - b.lastUse);
    for (const [key, entry] of idle) {
      if (entries.size <= limit) break;
      for (const texture of entry.textures) texture.dispose();
      entries.delete(key);
    }
  }

  return {
    /** The set under `key`, made when missing; counts one more user. */
    acquire(key) {
      let entry = entries.get(key);
      if (!entry) {
        entry = { textures: make(key), count: 0, lastUse: 0 };
        entries.set(key, entry);
      }
      entry.count += 1;
      entry.lastUse = ++clock;
      return entry.textures;
    },
    /** One user fewer; sets over the limit that nobody uses are released. */
    release(key) {
      const entry = entries.get(key);
      if (!entry) return;
      entry.count = Math.max(0, entry.count - 1);
      entry.lastUse = ++clock;
      trim();
    },
    size: () => entries.size,
    users: (key) => entries.get(key)?.count ?? 0,
    has: (key) => entries.has(key),
    keys: () => [...entries.keys()],
    clear() {
      for (const entry of entries.values()) for (const texture of entry.textures) texture.dispose();
      entries.clear();
    },
  };
}

function prepare(texture, tile, colour) {
  texture.wrapS = texture.wrapT = THREE.RepeatWrapping;
  texture.repeat.set(1 / tile[0], 1 / tile[1]);
  texture.anisotropy = ANISOTROPY;
  texture.colorSpace = colour ? THREE.SRGBColorSpace : THREE.NoColorSpace;
  return texture;
}

let fixedResolution = null;

/** Pixels per side of generated textures: 1024 on wide windows, 512 on narrow ones and in node. */
export function textureResolution() {
  if (fixedResolution) return fixedResolution;
  return typeof window !== "undefined" && window.innerWidth > 800 ? 1024 : 512;
}

/** Fixes the resolution of sets generated from now on (null: by window width again); for tests and benchmarks. */
export function setTextureResolution(R) {
  fixedResolution = Number.isInteger(R) && R >= 4 && R <= 4096 ? R : null;
}

function dataTexture(data, R, tile, colour) {
  const texture = new THREE.DataTexture(data, R, R, THREE.RGBAFormat);
  texture.magFilter = THREE.LinearFilter;
  texture.minFilter = THREE.LinearMipmapLinearFilter;
  texture.generateMipmaps = true;
  texture.needsUpdate = true;
  return prepare(texture, tile, colour);
}

const proceduralEntries = new Map();
export const proceduralCache = createTextureCache((key) => {
  const [id, size] = key.split("|");
  const entry = proceduralEntries.get(id);
  const R = Number(size);
  const images = proceduralImages(entry.procedural, R);
  return [
    dataTexture(images.color, R, entry.tile, true),
    dataTexture(images.normal, R, entry.tile, false),
    dataTexture(images.roughness, R, entry.tile, false),
  ];
});

/** The cache key of a procedural entry's set at a resolution. */
export function proceduralKey(entry, R = textureResolution()) {
  return entry.id + "|" + R;
}

/**
 * The colour, normal and roughness textures of a procedural entry, counted as one more user
 * (give it back with `proceduralCache.release(key)`).
 */
export function proceduralTextures(entry, R = textureResolution()) {
  proceduralEntries.set(entry.id, entry);
  const key = proceduralKey(entry, R);
  const [color, normal, roughness] = proceduralCache.acquire(key);
  return { key, color, normal, roughness };
}

// Loads of photographic images still running, and who is told when one ends.
const pending = new Set();
let onLoaded = () => {};

/** Sets what happens when a texture image has loaded (the shell asks for a redraw). */
export function setTextureListener(fn) {
  onLoaded = typeof fn === "function" ? fn : () => {};
}

/** Failed photographic loads, by URL (kept so a test or the console can see them). */
export const failedLoads = new Set();

function loadImage(url, texture) {
  if (typeof document === "undefined") return; // node: geometry and tests only, no pictures
  const done = new Promise((resolve) => {
    new THREE.ImageLoader().load(
      url,
      (image) => {
        texture.image = image;
        texture.needsUpdate = true;
        resolve();
        onLoaded();
      },
      undefined,
      () => {
        // The finish keeps its colour; the console says which picture is missing from the archive.
        console.warn(`No se pudo cargar la textura ${url}`);
        failedLoads.add(url);
        resolve();
        onLoaded();
      },
    );
  });
  pending.add(done);
  done.then(() => pending.delete(done));
}

export const photoCache = createTextureCache((key) => {
  const [asset, map, u, v] = key.split("|");
  const texture = prepare(new THREE.Texture(), [Number(u), Number(v)], map === "color");
  loadImage(`${ASSET_ROOT}${asset}/${map}.jpg`, texture);
  return [texture];
}, CACHE_LIMIT * 3);

/** The three photographic textures of an entry, each counted as one more user. */
export function photographicTextures(entry) {
  const keys = PHOTO_MAPS.map((map) => [entry.asset, map, entry.tile[0], entry.tile[1]].join("|"));
  const [color, normal, roughness] = keys.map((key) => photoCache.acquire(key)[0]);
  return { keys, color, normal, roughness };
}

/** Resolves once every texture image that was asked for has loaded or failed. */
export async function texturesReady() {
  while (pending.size) await Promise.all([...pending]);
}
