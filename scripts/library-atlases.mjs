// Draws the two picture atlases of the component library (people and sketch trees) as SVG from
// our own drawing code and rasterises them to PNG with rsvg-convert (librsvg2-bin). The images are
// kept in build/cache/ under a digest of this script, so they are redrawn only when it changes.
//
// Every figure fills its pixel rectangle of the atlas (the table in
// web/src/model/generators/atlas-figures.js), feet on the rectangle's bottom edge.
import crypto from "node:crypto";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { ATLASES, ATLAS_FIGURES } from "../web/src/model/generators/atlas-figures.js";

const SKIN = ["#e8b896", "#c68c68", "#8d5a3f", "#f1c9a8"];

/** A seeded random source (same drawing on every build). */
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

const f = (n) => Number(n.toFixed(2));
const pts = (list) => list.map(([x, y]) => `${f(x)},${f(y)}`).join(" ");
const line = (a, b, width, colour, extra = "") =>
  `<line x1="${f(a[0])}" y1="${f(a[1])}" x2="${f(b[0])}" y2="${f(b[1])}" stroke="${colour}" stroke-width="${f(width)}" stroke-linecap="round" ${extra}/>`;
const limb = (points, width, colour, extra = "") =>
  `<polyline points="${pts(points)}" fill="none" stroke="${colour}" stroke-width="${f(width)}" stroke-linecap="round" stroke-linejoin="round" ${extra}/>`;
const poly = (points, fill, extra = "") => `<polygon points="${pts(points)}" fill="${fill}" ${extra}/>`;
const ellipse = ([cx, cy], rx, ry, fill, extra = "") =>
  `<ellipse cx="${f(cx)}" cy="${f(cy)}" rx="${f(rx)}" ry="${f(ry)}" fill="${fill}" ${extra}/>`;

/**
 * A standing or walking person in a box of height H (pixels) with its feet at y = H, centred on
 * x = 0. Returns SVG elements.
 * @param {object} o pose and clothing: walk, child, top, bottom, skirt, dress, coat, hair, skin, shoes, bag, style
 */
function person(H, o) {
  const u = H; // one unit = the figure's height
  const head = o.child ? 0.095 : 0.066; // head radius (vertical)
  const sw = o.child ? 0.12 : 0.125; // half shoulder width
  const y = (v) => v * u;
  const x = (v) => v * u;
  const shoulderY = head * 2 + 0.04;
  const waistY = o.child ? 0.5 : 0.43;
  const hipY = o.child ? 0.56 : 0.5;
  const kneeY = o.child ? 0.77 : 0.73;
  const ankleY = 0.965;
  const stride = o.walk ? 0.11 : 0.035;
  const legW = o.child ? 0.062 : 0.058;
  const armW = o.child ? 0.045 : 0.043;
  const out = [];
  const stroke = o.style === "sketch" ? `stroke="#2b2b2b" stroke-width="${f(u * 0.006)}" stroke-linejoin="round"` : "";
  const fillOf = (c) => (o.style === "flat" ? o.flat : c);
  const ow = u * 0.006; // outline width of the sketch style (px)
  const bodyLimb = (points, width, colour, extra = "") =>
    (o.style === "sketch" ? limb(points, width + 2 * ow, "#2b2b2b") : "") + limb(points, width, colour, extra);
  // Legs (back leg first): hip → knee → ankle; trousers or bare legs under a skirt.
  const legs = [
    { hip: [-0.045, hipY], knee: [-stride * 0.5, kneeY], ankle: [-stride, ankleY], back: true },
    { hip: [0.045, hipY], knee: [stride * 0.55, kneeY], ankle: [stride, ankleY], back: false },
  ];
  for (const leg of legs) {
    const colour = o.skirt || o.dress ? fillOf(o.skin) : fillOf(o.bottom);
    const shade = leg.back && !o.style ? `filter="url(#shade)"` : "";
    out.push(
      bodyLimb(
        [leg.hip, leg.knee, leg.ankle].map(([a, b]) => [x(a), y(b)]),
        x(legW),
        colour,
        shade,
      ),
    );
    // Shoe: a low rounded block pointing forward (+x when walking).
    const [ax, ay] = leg.ankle;
    out.push(ellipse([x(ax + 0.018), y(ay + 0.012)], x(0.042), y(0.02), fillOf(o.shoes), stroke));
  }
  // Torso: shoulders to hips, slightly tapered at the waist.
  const torso = [
    [-sw, shoulderY],
    [sw, shoulderY],
    [sw * 0.82, waistY],
    [0.1, hipY + 0.01],
    [-0.1, hipY + 0.01],
    [-sw * 0.82, waistY],
  ];
  if (o.dress || o.skirt || o.coat) {
    const hemY = o.coat ? 0.78 : o.dress ? 0.7 : 0.68;
    const hem = o.coat ? 0.14 : 0.17;
    const topY = o.dress || o.coat ? waistY : waistY + 0.01;
    out.push(
      poly(
        [
          [-sw * 0.8, topY],
          [sw * 0.8, topY],
          [hem + (o.walk ? 0.03 : 0), hemY],
          [-hem, hemY],
        ].map(([a, b]) => [x(a), y(b)]),
        fillOf(o.coat ? o.top : o.dress ? o.top : o.bottom),
        stroke,
      ),
    );
  }
  out.push(
    poly(
      torso.map(([a, b]) => [x(a), y(b)]),
      fillOf(o.top),
      stroke,
    ),
  );
  if (o.style !== "flat" && o.style !== "sketch") {
    // Light from the right: the left side of the body a little darker.
    out.push(
      poly(
        [
          [-sw, shoulderY],
          [-0.02, shoulderY],
          [-0.02, hipY],
          [-0.1, hipY],
          [-sw * 0.82, waistY],
        ].map(([a, b]) => [x(a), y(b)]),
        "#000",
        `opacity="0.12"`,
      ),
    );
  }
  // Arms: shoulder → elbow → wrist, swinging against the legs when walking.
  const swing = o.walk ? 0.04 : 0.012;
  for (const side of [-1, 1]) {
    const sx = side * (sw - 0.012);
    const elbow = [side * (sw + 0.022) + side * swing * 0.3 * -side, 0.33 + (o.child ? 0.03 : 0)];
    const wrist = [side * (sw + 0.03) - swing * side * side, 0.47 + (o.child ? 0.04 : 0)];
    const path = [
      [sx, shoulderY + 0.02],
      [elbow[0] + (side > 0 ? swing : -swing) * 0.4, elbow[1]],
      [wrist[0] + (side > 0 ? swing : -swing), wrist[1]],
    ];
    out.push(
      bodyLimb(
        path.map(([a, b]) => [x(a), y(b)]),
        x(armW),
        fillOf(o.sleeves ?? o.top),
      ),
    );
    const hand = path[2];
    out.push(ellipse([x(hand[0]), y(hand[1] + 0.025)], x(0.02), y(0.026), fillOf(o.skin), stroke));
  }
  if (o.bag)
    out.push(
      `<rect x="${f(x(sw + 0.02))}" y="${f(y(0.44))}" width="${f(x(0.07))}" height="${f(y(0.08))}" rx="${f(x(0.01))}" fill="${fillOf(o.bag)}" ${stroke}/>`,
    );
  // Neck, head and hair.
  out.push(
    `<rect x="${f(x(-0.02))}" y="${f(y(head * 2 - 0.01))}" width="${f(x(0.04))}" height="${f(y(0.06))}" fill="${fillOf(o.skin)}"/>`,
  );
  out.push(ellipse([0, y(head + 0.005)], x(head * 0.78), y(head), fillOf(o.skin), stroke));
  const hairTop = [
    [-head * 0.85, head * 1.05],
    [-head * 0.8, head * 0.35],
    [-head * 0.3, 0],
    [head * 0.4, 0.002],
    [head * 0.85, head * 0.4],
    [head * 0.85, head * (o.longHair ? 2.3 : 0.95)],
    [head * 0.55, head * 0.55],
    [-head * 0.55, head * 0.6],
    [-head * 0.85, head * (o.longHair ? 2.3 : 1.05)],
  ];
  out.push(
    poly(
      hairTop.map(([a, b]) => [x(a), y(b)]),
      fillOf(o.hair),
      stroke,
    ),
  );
  return out.join("");
}

/** A seated person seen from the side on a stool, feet at y = H. */
function seated(H, flat) {
  const u = H;
  const p = (a, b) => [a * u, b * u];
  return [
    ellipse(p(0.02, 0.07), 0.05 * u, 0.065 * u, flat),
    limb([p(0.0, 0.16), p(0.02, 0.55)], 0.13 * u, flat),
    limb([p(0.02, 0.58), p(0.2, 0.6), p(0.2, 0.96)], 0.075 * u, flat),
    limb([p(0.0, 0.2), p(0.06, 0.4), p(0.17, 0.48)], 0.045 * u, flat),
    ellipse(p(0.23, 0.975), 0.05 * u, 0.022 * u, flat),
    line(p(-0.12, 0.62), p(0.12, 0.62), 0.03 * u, flat),
    line(p(-0.09, 0.62), p(-0.12, 1), 0.02 * u, flat),
    line(p(0.09, 0.62), p(0.12, 1), 0.02 * u, flat),
  ].join("");
}

/** A competition-style tree: fine branching lines and a scalloped or broad crown. */
function tree(W, H, broad, seed) {
  const rnd = random(seed);
  const out = [];
  const trunkTop = H * (broad ? 0.55 : 0.45);
  const cx = W / 2;
  out.push(
    limb(
      [
        [cx, H],
        [cx - 3, trunkTop],
      ],
      W * 0.035,
      "#5b4a3a",
    ),
  );
  const branches = [];
  const grow = (x0, y0, angle, length, width, depth) => {
    const x1 = x0 + Math.sin(angle) * length;
    const y1 = y0 - Math.cos(angle) * length;
    branches.push(line([x0, y0], [x1, y1], width, "#5b4a3a"));
    if (depth === 0) return;
    for (const turn of [-0.45, 0.4])
      grow(x1, y1, angle + turn + (rnd() - 0.5) * 0.3, length * 0.72, width * 0.62, depth - 1);
  };
  grow(cx - 3, trunkTop, -0.25, H * 0.16, W * 0.022, 4);
  grow(cx - 3, trunkTop, 0.3, H * 0.17, W * 0.022, 4);
  grow(cx - 3, trunkTop, 0.02, H * 0.2, W * 0.024, 4);
  const crownY = broad ? H * 0.33 : H * 0.32;
  const rx = W * 0.47;
  const ry = broad ? H * 0.3 : H * 0.3;
  const blobs = [];
  const count = broad ? 46 : 70;
  for (let i = 0; i < count; i++) {
    const a = rnd() * Math.PI * 2;
    const r = Math.sqrt(rnd());
    const bx = cx + Math.cos(a) * rx * r * 0.82;
    const by = crownY + Math.sin(a) * ry * r * 0.82;
    const size = (broad ? 0.1 : 0.06) * W * (0.7 + rnd() * 0.6);
    blobs.push([bx, by, size]);
  }
  if (broad) {
    out.push(...branches.slice(0, 12));
    for (const [bx, by, size] of blobs) {
      out.push(ellipse([bx, by], size, size * 0.9, "#9fbf8a", `opacity="0.55" stroke="#4f6b45" stroke-width="2"`));
    }
  } else {
    out.push(...branches);
    for (const [bx, by, size] of blobs) {
      out.push(ellipse([bx, by], size, size * 0.8, "#b9d3a6", `opacity="0.35" stroke="#3f5a3a" stroke-width="1.4"`));
    }
  }
  return out.join("");
}

const ILLUSTRATED = {
  person: {
    top: "#c0392b",
    dress: true,
    skin: SKIN[0],
    hair: "#4a2f1f",
    shoes: "#2d2d2d",
    longHair: true,
    bag: "#8a5a3c",
  },
  "person-child": { child: true, top: "#f2b134", bottom: "#3b6ea8", skin: SKIN[3], hair: "#6b4a2b", shoes: "#c94c4c" },
  "person-tall": { top: "#2e4a62", bottom: "#3a3a3a", skin: SKIN[1], hair: "#1e1e1e", shoes: "#151515" },
  "person-walk": { walk: true, top: "#5b8c5a", bottom: "#2f3e52", skin: SKIN[2], hair: "#111", shoes: "#eeeeee" },
  "person-coat": {
    coat: true,
    top: "#8a6f55",
    bottom: "#2a2a2a",
    skin: SKIN[0],
    hair: "#9a7b4f",
    shoes: "#332",
    longHair: true,
  },
  "person-hip": {
    walk: true,
    skirt: true,
    top: "#e9e4d8",
    bottom: "#2f6f7a",
    skin: SKIN[1],
    hair: "#2b1a12",
    shoes: "#7a2f2f",
    longHair: true,
    bag: "#222",
  },
};

const SKETCH_PEOPLE = {
  "person-sketch-standing": {
    style: "sketch",
    top: "#ffffff",
    bottom: "#f0f0f0",
    skin: "#ffffff",
    hair: "#dddddd",
    shoes: "#cccccc",
  },
  "person-sketch-walking": {
    style: "sketch",
    walk: true,
    top: "#ffffff",
    bottom: "#f0f0f0",
    skin: "#ffffff",
    hair: "#dddddd",
    shoes: "#cccccc",
    bag: "#ffffff",
  },
  "person-shadow-skirt": { style: "flat", flat: "#3b4148", skirt: true, longHair: true, walk: true },
  "person-shadow-jacket": { style: "flat", flat: "#3b4148" },
  "person-couple31": { style: "flat", flat: "#7d8894" },
};

function placed(key, draw) {
  const [l, t, r, b] = ATLAS_FIGURES[key].rect;
  const w = r - l;
  const h = b - t;
  return `<g transform="translate(${l},${t})"><svg width="${w}" height="${h}" viewBox="0 0 ${w} ${h}" overflow="hidden">${draw(w, h)}</svg></g>`;
}

/** Scales a person drawn for height H so that its width fits the rectangle too. */
function personIn(w, h, o) {
  const body = person(h * 0.985, o);
  // Arms and a swinging stride reach about 0.2 of the height to each side; narrow rectangles
  // squeeze the figure a little instead of cutting its hands off.
  const squeeze = Math.min(1, w / 2 / (h * 0.2));
  return `<g transform="translate(${w / 2},${h * 0.012}) scale(${squeeze.toFixed(3)},1)">${body}</g>`;
}

export function atlasSvg(name) {
  const atlas = ATLASES[name];
  const parts = [];
  for (const [key, figure] of Object.entries(ATLAS_FIGURES)) {
    if (figure.atlas !== name) continue;
    if (ILLUSTRATED[key]) parts.push(placed(key, (w, h) => personIn(w, h, ILLUSTRATED[key])));
    else if (SKETCH_PEOPLE[key]) parts.push(placed(key, (w, h) => personIn(w, h, SKETCH_PEOPLE[key])));
    else if (key === "person-seated31")
      parts.push(placed(key, (w, h) => `<g transform="translate(${w * 0.38},0)">${seated(h, "#7d8894")}</g>`));
    else if (key === "tree-sketch-a") parts.push(placed(key, (w, h) => tree(w, h, false, 17)));
    else if (key === "tree-sketch-b") parts.push(placed(key, (w, h) => tree(w, h, true, 29)));
  }
  const defs = `<defs><filter id="shade"><feColorMatrix type="matrix" values="0.82 0 0 0 0 0 0.82 0 0 0 0 0 0.82 0 0 0 0 0 1 0"/></filter></defs>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${atlas.width}" height="${atlas.height}" viewBox="0 0 ${atlas.width} ${atlas.height}">${defs}${parts.join("")}</svg>`;
}

export const LICENCE_TEXT = `Atlas de figuras de la biblioteca (personas, siluetas y árboles de boceto) y vehículos 3D
================================================================================

assets/library/illustrated.png y assets/library/sketch.png los dibuja en cada compilación el
script scripts/library-atlases.mjs de KORVADELO a partir de su propio código de dibujo (SVG
rasterizado con rsvg-convert). Los tres automóviles de la biblioteca son modelos de baja
poligonización generados por el código de KORVADELO (web/src/geometry/library/vehicles.js).

Obra propia de KORVADELO, cedida al dominio público (CC0 1.0).
`;

/** The atlas files for the archive (PNG bytes), drawn once per version of this script. */
export function libraryAtlasFiles(cacheDir) {
  const source = fs.readFileSync(fileURLToPath(import.meta.url));
  const digest = crypto.createHash("sha256").update(source).digest("hex").slice(0, 16);
  const dir = path.join(cacheDir, "library-" + digest);
  fs.mkdirSync(dir, { recursive: true });
  const files = new Map();
  for (const name of Object.keys(ATLASES)) {
    const png = path.join(dir, name + ".png");
    if (!fs.existsSync(png)) {
      const svg = path.join(dir, name + ".svg");
      fs.writeFileSync(svg, atlasSvg(name));
      execFileSync("rsvg-convert", ["-f", "png", "-o", png + ".part", svg]);
      fs.renameSync(png + ".part", png);
    }
    files.set(ATLASES[name].file, fs.readFileSync(png));
  }
  files.set("LICENCIAS/biblioteca-figuras.txt", Buffer.from(LICENCE_TEXT, "utf8"));
  return files;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) {
    console.error("uso: node scripts/library-atlases.mjs CARPETA");
    process.exit(2);
  }
  fs.mkdirSync(out, { recursive: true });
  for (const [rel, data] of libraryAtlasFiles(path.join(out, "cache"))) {
    fs.mkdirSync(path.dirname(path.join(out, rel)), { recursive: true });
    fs.writeFileSync(path.join(out, rel), data);
  }
}
