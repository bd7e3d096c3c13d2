// The ten photographic texture sets of the materials library, made by this script (our own work,
// released as CC0): every image is drawn from tileable noise, cells and plank layouts, so a
// repeat meets the next one without a seam. Each set has four JPEG images: color 1024², normal
// 512², roughness 512² and preview 160². JPEG is written by libjpeg-turbo's `cjpeg` from a PPM.
//
//   node scripts/materials-textures.mjs OUTDIR     writes OUTDIR/<asset>/<map>.jpg
//
// The build calls `photographicTextureFiles()`, which keeps the images in a cache folder named
// after this script's content, so they are drawn once per change of the script.
import { spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const SIZE = 1024;
const MAP_SIZE = 512;
const PREVIEW = 160;

// ---------------------------------------------------------------------------------------------
// Tileable noise. Lattice values come from a hash of (lattice x mod period, y mod period, seed),
// so noise with an integer period across the image wraps exactly.

function hash(x, y, seed) {
  let h = Math.imul(x, 374761393) + Math.imul(y, 668265263) + Math.imul(seed, 2246822519);
  h = Math.imul(h ^ (h >>> 13), 1274126177);
  h ^= h >>> 16;
  return (h >>> 0) / 4294967296;
}

function smooth(t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

/** Value noise in [0, 1] with `period` lattice cells across u ∈ [0, 1). */
function noise(u, v, period, seed, periodV = period) {
  const x = u * period;
  const y = v * periodV;
  const x0 = Math.floor(x);
  const y0 = Math.floor(y);
  const fx = smooth(x - x0);
  const fy = smooth(y - y0);
  const m = (a, p) => ((a % p) + p) % p;
  const a = hash(m(x0, period), m(y0, periodV), seed);
  const b = hash(m(x0 + 1, period), m(y0, periodV), seed);
  const c = hash(m(x0, period), m(y0 + 1, periodV), seed);
  const d = hash(m(x0 + 1, period), m(y0 + 1, periodV), seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

/** Fractal noise in about [0, 1]: octaves doubling the period. */
function fbm(u, v, period, seed, octaves = 5, periodV = period) {
  let sum = 0;
  let amp = 0.5;
  let norm = 0;
  for (let o = 0; o < octaves; o++) {
    sum += amp * noise(u, v, period << o, seed + o * 101, periodV << o);
    norm += amp;
    amp *= 0.5;
  }
  return sum / norm;
}

/** Periodic cellular noise: distances to the nearest and second-nearest feature point and the cell's id. */
function cells(u, v, nx, ny, seed, jitter = 0.9) {
  const x = u * nx;
  const y = v * ny;
  const cx = Math.floor(x);
  const cy = Math.floor(y);
  let d1 = Infinity;
  let d2 = Infinity;
  let id = 0;
  for (let j = -1; j <= 1; j++) {
    for (let i = -1; i <= 1; i++) {
      const gx = cx + i;
      const gy = cy + j;
      const wx = ((gx % nx) + nx) % nx;
      const wy = ((gy % ny) + ny) % ny;
      const px = gx + 0.5 + (hash(wx, wy, seed) - 0.5) * jitter;
      const py = gy + 0.5 + (hash(wx, wy, seed + 7) - 0.5) * jitter;
      const d = Math.hypot(px - x, py - y);
      if (d < d1) {
        d2 = d1;
        d1 = d;
        id = wy * nx + wx;
      } else if (d < d2) d2 = d;
    }
  }
  return { d1, d2, id };
}

const clamp = (t, a = 0, b = 1) => Math.min(b, Math.max(a, t));
const mix = (a, b, t) => a + (b - a) * t;
const mixRgb = (a, b, t) => [mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t)];
const rgb = (hex) => [1, 3, 5].map((k) => parseInt(hex.slice(k, k + 2), 16) / 255);

// ---------------------------------------------------------------------------------------------
// The surfaces. Each gives, for (u, v) in [0, 1)², the colour (linear 0–1 RGB, written as sRGB
// bytes directly: the tones below are chosen as seen), a height in [0, 1] and a roughness.

function planks({ columns, lengths, seed, light, dark, gap = 0.0025, grain = 1 }) {
  // Planks run along v; each column is cut into boards of `lengths` parts of the image, shifted by
  // a random amount per column.
  return (u, v) => {
    const col = Math.floor(u * columns);
    const shift = hash(col, 0, seed);
    const along = (v + shift) % 1;
    const board = Math.floor(along * lengths);
    const id = col * 31 + board;
    const within = u * columns - col; // 0–1 across the plank
    const end = along * lengths - board; // 0–1 along the board
    const tone = hash(id, 3, seed);
    const warp = fbm(u, v, 4, seed + id, 3) * 0.6;
    // Growth rings seen as stretched, wavy stripes along the board.
    const ringFreq = 9 + 6 * hash(id, 5, seed);
    const rings = 0.5 + 0.5 * Math.sin((within * ringFreq + warp * 6 + tone * 10) * Math.PI * 2);
    const fibres = fbm(u, v, 256, seed + 3, 3, 8);
    const streak = fbm(u * 1, v, 64, seed + 9, 3, 4);
    const t = clamp(0.35 * rings * grain + 0.35 * fibres + 0.3 * streak + (tone - 0.5) * 0.5);
    let colour = mixRgb(light, dark, t);
    const seamU = Math.min(within, 1 - within) / columns;
    const seamV = Math.min(end, 1 - end) / lengths;
    const inGap = seamU < gap || seamV < gap * 0.8;
    let height = 0.6 + 0.15 * rings + 0.1 * fibres;
    if (inGap) {
      colour = colour.map((c) => c * 0.35);
      height = 0.1;
    }
    const rough = clamp(0.55 + 0.25 * fibres + (inGap ? 0.2 : 0));
    return [colour, height, rough];
  };
}

const SURFACES = {
  oak_wood_planks: planks({
    columns: 10,
    lengths: 2,
    seed: 11,
    light: rgb("#d2a56c"),
    dark: rgb("#8a5a2e"),
  }),
  dark_wood: planks({
    columns: 8,
    lengths: 1,
    seed: 23,
    light: rgb("#7a4d2e"),
    dark: rgb("#2e1b10"),
    grain: 1.3,
  }),
  concrete_floor_02(u, v) {
    const blotch = fbm(u, v, 3, 5, 4);
    const grain = fbm(u, v, 128, 9, 3);
    const pores = noise(u, v, 512, 13) > 0.93 ? 1 : 0;
    const aggregate = cells(u, v, 90, 90, 17, 0.8);
    const stone = aggregate.d2 - aggregate.d1 < 0.08 ? 0.04 : 0;
    const t = clamp(0.45 + (blotch - 0.5) * 0.55 + (grain - 0.5) * 0.35 - pores * 0.25 - stone);
    const colour = mixRgb(rgb("#6f706c"), rgb("#c4c2bb"), t);
    return [colour, clamp(0.6 + (grain - 0.5) * 0.4 - pores * 0.4), clamp(0.75 + (grain - 0.5) * 0.3)];
  },
  brick_wall_001(u, v) {
    const rows = 26;
    const perRow = 8;
    const row = Math.floor(v * rows);
    const x = u * perRow + (row % 2) * 0.5;
    const col = Math.floor(x) % perRow;
    const fx = x - Math.floor(x);
    const fy = v * rows - row;
    const mortarX = 0.04;
    const mortarY = 0.13;
    const wobble = (fbm(u, v, 64, 3, 2) - 0.5) * 0.03;
    const inMortar = Math.min(fx, 1 - fx) < mortarX + wobble || Math.min(fy, 1 - fy) < mortarY / 2 + wobble;
    const id = row * perRow + col;
    const tone = hash(id, 1, 41);
    const dirt = fbm(u, v, 16, 77, 4);
    const speck = fbm(u, v, 256, 5, 2);
    if (inMortar) {
      const m = 0.75 + (speck - 0.5) * 0.3;
      return [mixRgb(rgb("#8d8679"), rgb("#c9c1b1"), m), 0.15 + speck * 0.1, 0.95];
    }
    const palette = [rgb("#9c3f26"), rgb("#b5552f"), rgb("#8a3a28"), rgb("#c06a42"), rgb("#7b3323")];
    let colour = palette[Math.floor(tone * palette.length)];
    colour = mixRgb(colour, rgb("#d49a6e"), hash(id, 2, 41) * 0.25);
    colour = colour.map((c) => c * (0.8 + 0.35 * speck) * (0.9 + 0.2 * dirt));
    const edge = Math.min(Math.min(fx, 1 - fx) * 3, Math.min(fy, 1 - fy) * 1.5, 1);
    return [colour, 0.55 + 0.3 * edge + 0.1 * speck, clamp(0.8 + (speck - 0.5) * 0.3)];
  },
  painted_plaster_wall(u, v) {
    const trowel = fbm(u, v, 6, 31, 5);
    const fine = fbm(u, v, 200, 37, 2);
    const t = clamp(0.5 + (trowel - 0.5) * 0.5 + (fine - 0.5) * 0.25);
    const colour = mixRgb(rgb("#d8d3c8"), rgb("#f4f1ea"), t);
    return [colour, clamp(0.5 + (trowel - 0.5) * 0.6 + (fine - 0.5) * 0.3), clamp(0.8 + (fine - 0.5) * 0.2)];
  },
  marble_01(u, v) {
    // Soft clouds of grey with a few long veins: a wide faint halo around each sharp vein.
    const turbulence = fbm(u, v, 3, 51, 6);
    const vein = Math.abs(Math.sin((u * 2 + v * 1 + turbulence * 2.4) * Math.PI));
    const fineVein = Math.abs(Math.sin((u * 3 - v * 4 + fbm(u, v, 5, 53, 6) * 3) * Math.PI));
    const cloud = fbm(u, v, 4, 57, 5);
    let colour = mixRgb(rgb("#cfcbc4"), rgb("#f6f4ef"), clamp(cloud * 1.2 - 0.1));
    colour = mixRgb(colour, rgb("#a29d96"), Math.pow(1 - vein, 5) * 0.35);
    colour = mixRgb(colour, rgb("#5f5c59"), Math.pow(1 - vein, 24) * 0.8);
    colour = mixRgb(colour, rgb("#a7a39c"), Math.pow(1 - fineVein, 18) * 0.45);
    return [colour, 0.5 + 0.05 * cloud, 0.12 + 0.1 * (1 - vein)];
  },
  floor_tiles_06(u, v) {
    const n = 4;
    const fx = u * n - Math.floor(u * n);
    const fy = v * n - Math.floor(v * n);
    const id = Math.floor(v * n) * n + Math.floor(u * n);
    const grout = Math.min(fx, 1 - fx, fy, 1 - fy) < 0.006;
    if (grout) return [rgb("#8f8a80"), 0.1, 0.9];
    const cloud = fbm(u, v, 8, 61 + id, 4);
    const tone = hash(id, 1, 63);
    let colour = mixRgb(rgb("#cfc7b8"), rgb("#e8e2d6"), clamp(cloud * 0.8 + tone * 0.3));
    const vein = Math.abs(Math.sin((u * 4 + v * 2 + fbm(u, v, 4, 67, 5) * 2.5) * Math.PI));
    colour = mixRgb(colour, rgb("#bdb3a3"), Math.pow(1 - vein, 6) * 0.35);
    const bevel = Math.min(Math.min(fx, 1 - fx, fy, 1 - fy) * 60, 1);
    return [colour, 0.3 + 0.6 * bevel, 0.25 + 0.1 * cloud];
  },
  castle_wall_varriation(u, v) {
    const warpU = u + (fbm(u, v, 8, 71, 3) - 0.5) * 0.03;
    const warpV = v + (fbm(u, v, 8, 73, 3) - 0.5) * 0.03;
    const c = cells(warpU, warpV, 7, 12, 79, 0.75);
    const border = c.d2 - c.d1;
    const tone = hash(c.id, 1, 83);
    const grain = fbm(u, v, 64, 89 + (c.id % 7), 4);
    const lichen = fbm(u, v, 10, 97, 4);
    if (border < 0.07) {
      const m = fbm(u, v, 128, 5, 2);
      return [mixRgb(rgb("#4e4a43"), rgb("#8a8477"), m), 0.05 + 0.1 * m, 1];
    }
    const palette = [rgb("#8b8478"), rgb("#a29a8a"), rgb("#6f6b64"), rgb("#b0a48f"), rgb("#7d7466")];
    let colour = palette[Math.floor(tone * palette.length)];
    colour = colour.map((x) => x * (0.75 + 0.45 * grain));
    colour = mixRgb(colour, rgb("#77804f"), clamp((lichen - 0.62) * 3) * 0.4);
    const bulge = Math.min((border - 0.07) * 4, 1);
    return [colour, 0.35 + 0.45 * Math.sqrt(bulge) + 0.2 * grain, clamp(0.85 + (grain - 0.5) * 0.2)];
  },
  grass_ground(u, v) {
    const patches = fbm(u, v, 5, 101, 4);
    const blades = fbm(u, v, 256, 103, 2, 128);
    const tips = noise(u, v, 700, 107, 350);
    const soil = clamp((0.32 - patches) * 6);
    let colour = mixRgb(rgb("#3f5e1f"), rgb("#7d9a3c"), clamp(blades * 0.9 + tips * 0.3));
    colour = mixRgb(colour, rgb("#a4a35a"), clamp((patches - 0.6) * 2.5) * 0.5);
    colour = mixRgb(colour, rgb("#5e4a33"), soil * 0.8);
    return [colour, clamp(0.3 + 0.6 * blades * (1 - soil)), 0.95];
  },
  metal_plate_02(u, v) {
    const n = 2;
    const fx = u * n - Math.floor(u * n);
    const fy = v * n - Math.floor(v * n);
    const seam = Math.min(fx, 1 - fx, fy, 1 - fy);
    // Rivets every 1/8 of a plate along its edges, 6 % of a plate in from the edge.
    const rx = (fx * 8) % 1;
    const ry = (fy * 8) % 1;
    const nearEdgeX = Math.min(fx, 1 - fx);
    const nearEdgeY = Math.min(fy, 1 - fy);
    const rivetA = Math.hypot(nearEdgeX - 0.06, (ry - 0.5) / 8) < 0.012;
    const rivetB = Math.hypot(nearEdgeY - 0.06, (rx - 0.5) / 8) < 0.012;
    const brushed = fbm(u, v, 2, 113, 3, 512);
    const stains = fbm(u, v, 6, 127, 5);
    const rust = clamp((stains - 0.6) * 3.5);
    let colour = mixRgb(rgb("#6e7377"), rgb("#a9aeb1"), clamp(brushed * 0.8 + stains * 0.3));
    colour = mixRgb(colour, rgb("#7a4a2a"), rust * 0.75);
    let height = 0.5 + 0.05 * brushed;
    if (seam < 0.004) {
      colour = colour.map((c) => c * 0.4);
      height = 0.1;
    } else if (rivetA || rivetB) {
      colour = colour.map((c) => c * 1.12);
      height = 0.95;
    }
    return [colour, height, clamp(0.35 + 0.5 * rust + 0.1 * brushed)];
  },
};

/** The asset keys, in catalog order. */
export const PHOTO_ASSETS = Object.freeze(Object.keys(SURFACES));

// ---------------------------------------------------------------------------------------------

function render(surface) {
  const colour = new Uint8Array(SIZE * SIZE * 3);
  const height = new Float32Array(SIZE * SIZE);
  const rough = new Float32Array(SIZE * SIZE);
  for (let y = 0; y < SIZE; y++) {
    for (let x = 0; x < SIZE; x++) {
      const [c, hgt, r] = surface(x / SIZE, y / SIZE);
      const i = y * SIZE + x;
      colour[i * 3] = Math.round(clamp(c[0]) * 255);
      colour[i * 3 + 1] = Math.round(clamp(c[1]) * 255);
      colour[i * 3 + 2] = Math.round(clamp(c[2]) * 255);
      height[i] = hgt;
      rough[i] = r;
    }
  }
  return { colour, height, rough };
}

/** Box-filtered RGB image of `to` pixels per side from one of `from`. */
function downsample(rgbBytes, from, to) {
  const out = new Uint8Array(to * to * 3);
  const f = from / to;
  for (let y = 0; y < to; y++) {
    for (let x = 0; x < to; x++) {
      const sum = [0, 0, 0];
      let n = 0;
      for (let yy = Math.floor(y * f); yy < Math.floor((y + 1) * f); yy++) {
        for (let xx = Math.floor(x * f); xx < Math.floor((x + 1) * f); xx++) {
          const i = (yy * from + xx) * 3;
          sum[0] += rgbBytes[i];
          sum[1] += rgbBytes[i + 1];
          sum[2] += rgbBytes[i + 2];
          n += 1;
        }
      }
      for (let k = 0; k < 3; k++) out[(y * to + x) * 3 + k] = Math.round(sum[k] / n);
    }
  }
  return out;
}

function downsampleScalar(values, from, to) {
  const out = new Float32Array(to * to);
  const f = from / to;
  for (let y = 0; y < to; y++) {
    for (let x = 0; x < to; x++) {
      let sum = 0;
      for (let yy = 0; yy < f; yy++) for (let xx = 0; xx < f; xx++) sum += values[(y * f + yy) * from + x * f + xx];
      out[y * to + x] = sum / (f * f);
    }
  }
  return out;
}

/** Tangent-space normal map (RGB bytes) from a height field, neighbours wrapping around. */
function normalMap(height, size, strength) {
  const out = new Uint8Array(size * size * 3);
  const at = (x, y) => height[((y + size) % size) * size + ((x + size) % size)];
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const dx = (at(x + 1, y) - at(x - 1, y)) * strength;
      const dy = (at(x, y + 1) - at(x, y - 1)) * strength;
      const L = Math.hypot(dx, dy, 1);
      const i = (y * size + x) * 3;
      out[i] = Math.round(127.5 - (127.5 * dx) / L);
      out[i + 1] = Math.round(127.5 + (127.5 * dy) / L);
      out[i + 2] = Math.round(127.5 + 127.5 / L);
    }
  }
  return out;
}

function greyToRgb(values) {
  const out = new Uint8Array(values.length * 3);
  for (let i = 0; i < values.length; i++)
    out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = Math.round(clamp(values[i]) * 255);
  return out;
}

function jpeg(rgbBytes, size, quality) {
  const header = Buffer.from(`P6\n${size} ${size}\n255\n`, "ascii");
  const result = spawnSync("cjpeg", ["-quality", String(quality), "-optimize"], {
    input: Buffer.concat([header, Buffer.from(rgbBytes.buffer, rgbBytes.byteOffset, rgbBytes.byteLength)]),
    maxBuffer: 64 * 1024 * 1024,
  });
  if (result.error || result.status !== 0) {
    throw new Error(
      "no se pudo escribir JPEG con cjpeg (instala libjpeg-turbo-progs): " + (result.error?.message || result.stderr),
    );
  }
  return result.stdout;
}

/** The four JPEG images of one asset: {color, normal, roughness, preview}. */
export function textureSet(asset) {
  const { colour, height, rough } = render(SURFACES[asset]);
  const smallHeight = downsampleScalar(height, SIZE, MAP_SIZE);
  return {
    color: jpeg(colour, SIZE, 88),
    normal: jpeg(normalMap(smallHeight, MAP_SIZE, 6), MAP_SIZE, 92),
    roughness: jpeg(greyToRgb(downsampleScalar(rough, SIZE, MAP_SIZE)), MAP_SIZE, 90),
    preview: jpeg(downsample(colour, SIZE, PREVIEW), PREVIEW, 88),
  };
}

export const LICENCE_TEXT = `Texturas fotográficas de la biblioteca de materiales de KORVADELO

Origen: las diez series (${PHOTO_ASSETS.join(", ")}) no son fotografías
descargadas: las dibuja el programa scripts/materials-textures.mjs de este proyecto en cada
compilación, con ruido periódico, celdas y despieces de tablas, ladrillos y baldosas. Cada
serie tiene color 1024 × 1024, normal 512 × 512, rugosidad 512 × 512 y vista previa 160 × 160,
en JPEG (libjpeg-turbo, cjpeg).

Licencia: obra propia de KORVADELO, dedicada al dominio público con CC0 1.0 Universal
(https://creativecommons.org/publicdomain/zero/1.0/). Pueden usarse, copiarse y modificarse
sin condiciones.

Las texturas procedurales de los 565 acabados «Original procedural KORVADELO» se generan en el
navegador al usarlas y no ocupan archivos.
`;

/**
 * Archive entries of every set (assets/materials/<asset>/<map>.jpg, the licence note), drawn once
 * and kept in `cacheDir` under a name that changes with this script.
 * @returns {Map<string, Buffer>}
 */
export function photographicTextureFiles(cacheDir) {
  const source = fs.readFileSync(fileURLToPath(import.meta.url));
  const digest = crypto.createHash("sha256").update(source).digest("hex").slice(0, 16);
  const dir = path.join(cacheDir, "materials-" + digest);
  const files = new Map();
  for (const asset of PHOTO_ASSETS) {
    const names = ["color", "normal", "roughness", "preview"];
    const paths = names.map((map) => path.join(dir, asset, map + ".jpg"));
    if (!paths.every((p) => fs.existsSync(p))) {
      const set = textureSet(asset);
      fs.mkdirSync(path.join(dir, asset), { recursive: true });
      // Written under a temporary name first: an interrupted build never leaves half an image.
      names.forEach((map, i) => {
        fs.writeFileSync(paths[i] + ".part", set[map]);
        fs.renameSync(paths[i] + ".part", paths[i]);
      });
    }
    names.forEach((map, i) => files.set(`assets/materials/${asset}/${map}.jpg`, fs.readFileSync(paths[i])));
  }
  files.set("LICENCIAS/texturas-materiales.txt", Buffer.from(LICENCE_TEXT, "utf8"));
  return files;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) {
    console.error("uso: node scripts/materials-textures.mjs CARPETA");
    process.exit(2);
  }
  for (const asset of process.argv[3] ? [process.argv[3]] : PHOTO_ASSETS) {
    const started = Date.now();
    const set = textureSet(asset);
    fs.mkdirSync(path.join(out, asset), { recursive: true });
    for (const [map, bytes] of Object.entries(set)) fs.writeFileSync(path.join(out, asset, map + ".jpg"), bytes);
    console.log(`${asset}: ${Date.now() - started} ms`);
  }
}
