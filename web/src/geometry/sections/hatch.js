// Hatch classes of section caps: cut material is drawn the way architects draw it, one pattern per
// kind of material (concrete, brick, insulation, wood, stone, metal, anything else). The class is
// read from material ids and names, so a catalog that grows keeps classifying by its words.

export const HATCH_CLASSES = Object.freeze(["generic", "concrete", "brick", "insulation", "wood", "stone", "metal"]);

/** Spanish names of the classes, for legends. */
export const HATCH_LABELS = Object.freeze({
  generic: "Material cortado",
  concrete: "Hormigón",
  brick: "Mampostería",
  insulation: "Aislamiento",
  wood: "Madera",
  stone: "Piedra",
  metal: "Metal",
});

// Checked in this order: "hormigón celular" is concrete, "lana de roca" insulation, not stone.
const RULES = [
  ["insulation", /aisla|insul|lana|poliestir|poliuret|eps\b|xps\b|corcho|fibra de vidrio|espuma/],
  ["concrete", /hormig|concret|cement|mortero|losa|contrapiso|screed|prefabric/],
  ["brick", /ladrill|brick|bloque|block|mamposter|terracot|ceramic|cerámic|adobe|tabique/],
  ["wood", /madera|wood|timber|osb|contrachap|aglomerad|mdf|parquet|tablero|bambu|bambú/],
  ["stone", /piedra|stone|granit|marmol|mármol|pizarra|caliza|travert|roca/],
  ["metal", /acero|steel|metal|alumin|hierro|iron|cobre|copper|zinc|chapa|inox/],
];

/**
 * The hatch class of a set of words describing a material (ids, names, finish keys).
 * @param {...(string|null|undefined)} words
 * @returns {string} one of HATCH_CLASSES
 */
export function classifyMaterial(...words) {
  const text = words
    .filter((w) => typeof w === "string")
    .join(" ")
    .toLowerCase();
  if (!text) return "generic";
  for (const [kind, pattern] of RULES) if (pattern.test(text)) return kind;
  return "generic";
}

/** Index of a class in HATCH_CLASSES (generic for anything unknown). */
export function hatchIndex(kind) {
  const i = HATCH_CLASSES.indexOf(kind);
  return i < 0 ? 0 : i;
}

/**
 * The hatch of a mesh: its own `userData.hatch` when set, else from its material's id and name.
 * @param {import("three").Mesh} mesh
 */
const byMaterial = new WeakMap();

export function meshHatch(mesh) {
  if (typeof mesh.userData?.hatch === "string") return mesh.userData.hatch;
  // Materials are shared by many pieces: classify each once.
  const single = Array.isArray(mesh.material) ? null : mesh.material;
  if (single && byMaterial.has(single)) return byMaterial.get(single);
  const materials = Array.isArray(mesh.material) ? mesh.material : [mesh.material];
  const words = [];
  for (const m of materials) {
    if (!m) continue;
    words.push(m.userData?.materialId, m.name);
  }
  const kind = classifyMaterial(...words);
  if (single) byMaterial.set(single, kind);
  return kind;
}

/**
 * Line work of each class on a square tile, in tile units (0..1): used for the SVG patterns and
 * for the texture of the on-screen caps, so both read alike.
 *   lines: [x0, y0, x1, y1] segments; dots: [x, y, r]; wave: a zig-zag across the tile
 */
export const HATCH_TILES = Object.freeze({
  generic: { size: 3, lines: [[0, 0, 1, 1]] },
  // Concrete: scattered aggregate (dots and small triangles) with no lines.
  concrete: {
    size: 4,
    dots: [
      [0.15, 0.2, 0.045],
      [0.62, 0.12, 0.035],
      [0.42, 0.52, 0.05],
      [0.85, 0.62, 0.04],
      [0.2, 0.8, 0.035],
      [0.68, 0.88, 0.03],
    ],
    lines: [
      [0.3, 0.3, 0.4, 0.22],
      [0.4, 0.22, 0.38, 0.36],
      [0.38, 0.36, 0.3, 0.3],
      [0.75, 0.35, 0.88, 0.38],
      [0.88, 0.38, 0.8, 0.47],
      [0.8, 0.47, 0.75, 0.35],
    ],
  },
  // Masonry: close 45° lines.
  brick: { size: 2, lines: [[0, 0, 1, 1]] },
  // Insulation: the soft zig-zag of mineral wool.
  insulation: {
    size: 4,
    lines: [
      [0, 0.5, 0.25, 0.1],
      [0.25, 0.1, 0.5, 0.5],
      [0.5, 0.5, 0.75, 0.9],
      [0.75, 0.9, 1, 0.5],
    ],
  },
  // Wood: crossed diagonals.
  wood: {
    size: 3,
    lines: [
      [0, 0, 1, 1],
      [0, 1, 1, 0],
    ],
  },
  // Stone: wide 45° lines paired with a fine one.
  stone: {
    size: 4,
    lines: [
      [0, 0, 1, 1],
      [0.5, 0, 1, 0.5],
      [0, 0.5, 0.5, 1],
    ],
  },
  // Metal: dense lines and a darker grey.
  metal: {
    size: 1.2,
    lines: [
      [0, 0, 1, 1],
      [0, 1, 1, 0],
    ],
  },
});

/** Fill colour of each class in the sheets (light greys that print well under the hatch). */
export const SHEET_FILLS = Object.freeze({
  generic: "#d4d7d9",
  concrete: "#d9dadb",
  brick: "#e6d3cb",
  insulation: "#f2ead2",
  wood: "#ecdcc6",
  stone: "#dedbd4",
  metal: "#b9c0c6",
});
