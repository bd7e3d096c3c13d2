// Procedural surfaces: a height field per family and seed, and the colour, normal and roughness
// images made from it. Pure arithmetic on typed arrays, so node tests and the benchmark run it.
// Every formula uses whole numbers of waves across the unit square, so the images tile seamlessly.

const TAU = 2 * Math.PI;

function frac(t) {
  return t - Math.floor(t);
}

function near(t, e) {
  const f = frac(t);
  return Math.min(f, 1 - f) < e;
}

/**
 * Height of the pattern of `kind` with seed `s` at texture coordinates (x, y) in [0, 1).
 * @returns {number} in [0, 1]
 */
export function pattern(kind, s, x, y) {
  const w = (k, m, phi = 0) => Math.sin(TAU * (k * x + m * y) + phi);
  const n = (w(17, 29, s) * w(31, 13, 2 * s) + w(67, 43, 0.3 * s)) * 0.1;
  const D = 4 + (s % 5);
  const C = 2 + (s % 5);
  let h = 0.5 + 0.35 * n;
  switch (kind) {
    case "wood":
      h = 0.5 + 0.16 * w(2 + (s % 4), 0, 0.5 * w(0, 3)) + 0.07 * w(38 + (s % 11), 0, 2 * w(0, 2)) + 0.15 * n;
      break;
    case "brick":
    case "tile":
    case "roof":
    case "ceiling": {
      const row = Math.floor(y * D);
      const across = kind === "brick" ? x * C + (row % 2) * 0.5 : x * C;
      h = near(y * D, 0.025) || near(across, 0.02) ? 0.12 : 0.65 + 0.3 * n;
      if (kind === "roof") h += 0.12 * w(C, 0);
      break;
    }
    case "stone":
      h = 0.5 + 0.16 * w(2, 3, 0.5 * w(3, 1, s)) + n;
      break;
    case "concrete":
      h = 0.55 + 0.6 * n;
      break;
    case "plaster":
      h = 0.55 + 0.3 * n;
      break;
    case "fabric":
    case "carpet": {
      const q = 48 + (s % 16);
      h = 0.45 + 0.14 * w(q, 0) * w(0, q) + n * (kind === "carpet" ? 0.6 : 0.1);
      break;
    }
    case "metal":
      h = 0.5 + 0.1 * w(0, 150 + (s % 40)) + 0.03 * n;
      break;
    case "wallpaper":
      h = 0.5 + 0.17 * w(3 + (s % 7), 0) * w(0, 3 + (s % 5));
      break;
    case "ground":
      h = 0.5 + 0.12 * w(7, 11, s) + 1.5 * n;
      break;
    case "water":
      h = 0.5 + 0.12 * w(3, 4, s) + 0.07 * w(7, -3, s);
      break;
  }
  return Math.min(1, Math.max(0, h + 0.03 * n));
}

/**
 * Waves sin(2π(k·x + m·y) + φ(y)) over an R × R grid, split by the angle-sum rule into a part per
 * column and a part per row: four tables of R values instead of a sine per pixel.
 */
function wave(R, k, m, phase = () => 0) {
  const sx = new Float64Array(R);
  const cx = new Float64Array(R);
  const sy = new Float64Array(R);
  const cy = new Float64Array(R);
  for (let i = 0; i < R; i++) {
    const a = TAU * k * (i / R);
    sx[i] = Math.sin(a);
    cx[i] = Math.cos(a);
    const b = TAU * m * (i / R) + phase(i / R);
    sy[i] = Math.sin(b);
    cy[i] = Math.cos(b);
  }
  return (x, y) => sx[x] * cy[y] + cx[x] * sy[y];
}

/**
 * The height field of R × R pixels, row by row: `pattern` at (x/R, y/R) for every pixel, computed
 * with separable waves where the formula allows it (the values agree to rounding error).
 */
export function heightField(kind, s, R) {
  const H = new Float32Array(R * R);
  const a = wave(R, 17, 29, () => s);
  const b = wave(R, 31, 13, () => 2 * s);
  const c = wave(R, 67, 43, () => 0.3 * s);
  const D = 4 + (s % 5);
  const C = 2 + (s % 5);
  const one = (k, m, phase) => wave(R, k, m, phase);
  let height;
  switch (kind) {
    case "wood": {
      const rings = one(2 + (s % 4), 0, (y) => 0.5 * Math.sin(TAU * 3 * y));
      const fibres = one(38 + (s % 11), 0, (y) => 2 * Math.sin(TAU * 2 * y));
      height = (x, y, n) => 0.5 + 0.16 * rings(x, y) + 0.07 * fibres(x, y) + 0.15 * n;
      break;
    }
    case "brick":
    case "tile":
    case "roof":
    case "ceiling": {
      const ridge = one(C, 0);
      height = (x, y, n) => {
        const v = y / R;
        const row = Math.floor(v * D);
        const across = kind === "brick" ? (x / R) * C + (row % 2) * 0.5 : (x / R) * C;
        let h = near(v * D, 0.025) || near(across, 0.02) ? 0.12 : 0.65 + 0.3 * n;
        if (kind === "roof") h += 0.12 * ridge(x, y);
        return h;
      };
      break;
    }
    case "stone":
      height = (x, y, n) => {
        const u = x / R;
        const v = y / R;
        return 0.5 + 0.16 * Math.sin(TAU * (2 * u + 3 * v) + 0.5 * Math.sin(TAU * (3 * u + v) + s)) + n;
      };
      break;
    case "concrete":
      height = (x, y, n) => 0.55 + 0.6 * n;
      break;
    case "plaster":
      height = (x, y, n) => 0.55 + 0.3 * n;
      break;
    case "fabric":
    case "carpet": {
      const q = 48 + (s % 16);
      const warp = one(q, 0);
      const weft = one(0, q);
      const grain = kind === "carpet" ? 0.6 : 0.1;
      height = (x, y, n) => 0.45 + 0.14 * warp(x, y) * weft(x, y) + n * grain;
      break;
    }
    case "metal": {
      const brushed = one(0, 150 + (s % 40));
      height = (x, y, n) => 0.5 + 0.1 * brushed(x, y) + 0.03 * n;
      break;
    }
    case "wallpaper": {
      const across = one(3 + (s % 7), 0);
      const down = one(0, 3 + (s % 5));
      height = (x, y) => 0.5 + 0.17 * across(x, y) * down(x, y);
      break;
    }
    case "ground": {
      const swell = one(7, 11, () => s);
      height = (x, y, n) => 0.5 + 0.12 * swell(x, y) + 1.5 * n;
      break;
    }
    case "water": {
      const w1 = one(3, 4, () => s);
      const w2 = one(7, -3, () => s);
      height = (x, y) => 0.5 + 0.12 * w1(x, y) + 0.07 * w2(x, y);
      break;
    }
    default:
      height = (x, y, n) => 0.5 + 0.35 * n;
  }
  for (let y = 0; y < R; y++) {
    for (let x = 0; x < R; x++) {
      const n = (a(x, y) * b(x, y) + c(x, y)) * 0.1;
      const h = height(x, y, n) + 0.03 * n;
      H[y * R + x] = h < 0 ? 0 : h > 1 ? 1 : h;
    }
  }
  return H;
}

/**
 * The three RGBA images (R × R, row by row) of a procedural entry: a grey colour image that the
 * entry's colour tints, a normal map with wrap-around neighbours and a grey roughness image.
 * @param {{kind: string, seed: number}} procedural
 * @param {number} R pixels per side
 * @returns {{color: Uint8Array, normal: Uint8Array, roughness: Uint8Array}}
 */
export function proceduralImages({ kind, seed }, R) {
  const H = heightField(kind, seed, R);
  const color = new Uint8Array(R * R * 4);
  const normal = new Uint8Array(R * R * 4);
  const roughness = new Uint8Array(R * R * 4);
  for (let y = 0; y < R; y++) {
    const up = ((y + R - 1) % R) * R;
    const down = ((y + 1) % R) * R;
    const row = y * R;
    for (let x = 0; x < R; x++) {
      const i = row + x;
      const h = H[i];
      const o = i * 4;
      const grey = Math.round(210 + 45 * h);
      color[o] = color[o + 1] = color[o + 2] = grey;
      color[o + 3] = 255;
      const rough = Math.round(210 + 40 * h);
      roughness[o] = roughness[o + 1] = roughness[o + 2] = rough;
      roughness[o + 3] = 255;
      const dx = (H[row + ((x + 1) % R)] - H[row + ((x + R - 1) % R)]) * 1.8;
      const dy = (H[down + x] - H[up + x]) * 1.8;
      const L = Math.sqrt(dx * dx + dy * dy + 1);
      normal[o] = Math.round(127.5 - (127.5 * dx) / L);
      normal[o + 1] = Math.round(127.5 - (127.5 * dy) / L);
      normal[o + 2] = Math.round(127.5 + 127.5 / L);
      normal[o + 3] = 255;
    }
  }
  return { color, normal, roughness };
}

/**
 * The 80 × 60 RGBA preview of a procedural entry: its colour darkened by the pattern.
 * @param {{color: string, procedural: {kind: string, seed: number}}} entry
 */
export function previewImage(entry, width = 80, height = 60) {
  const base = [1, 3, 5].map((k) => parseInt(entry.color.slice(k, k + 2), 16));
  const { kind, seed } = entry.procedural;
  const out = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const f = 0.65 + 0.35 * pattern(kind, seed, x / width, y / height);
      const o = (y * width + x) * 4;
      out[o] = Math.round(base[0] * f);
      out[o + 1] = Math.round(base[1] * f);
      out[o + 2] = Math.round(base[2] * f);
      out[o + 3] = 255;
    }
  }
  return out;
}
