// The catalog of finishes: 641 entries in a fixed order (the panel's order and the search's), made
// of ten photographic sets, the ten basic colours, 56 variants (finishes on a photographic base,
// glasses, metals) and 565 procedural surfaces whose names and values follow from their family
// and number. Pure data: no three.js, no DOM, so the takeoff and the document rules can read it.

const PROCEDURAL_SOURCE = "Original procedural KORVADELO";

const PHOTOGRAPHIC = [
  ["pbr-oak", "oak_wood_planks", "Roble natural", 0.72, 2, 0.5, {}],
  ["pbr-walnut", "dark_wood", "Madera oscura", 0.5, 1, 0.35, {}],
  ["pbr-concrete", "concrete_floor_02", "Hormigón real", 0.92, 2, 0.55, {}],
  ["pbr-brick", "brick_wall_001", "Ladrillo visto", 0.88, 2, 0.8, {}],
  ["pbr-plaster", "painted_plaster_wall", "Estuco blanco", 0.85, 2, 0.4, {}],
  ["pbr-marble", "marble_01", "Mármol", 0.2, 2, 0.18, { clearcoat: 0.6 }],
  ["pbr-tile", "floor_tiles_06", "Porcelanato", 0.3, 2, 0.4, { clearcoat: 0.3 }],
  ["pbr-stone", "castle_wall_varriation", "Piedra natural", 0.96, 2, 0.8, {}],
  ["pbr-grass", "grass_ground", "Césped natural", 1, 2, 0.8, {}],
  ["pbr-metal", "metal_plate_02", "Metal envejecido", 0.55, 2, 0.35, { metalness: 0.8 }],
].map(([id, asset, name, roughness, tile, relief, other]) => ({
  id,
  name,
  color: "#ffffff",
  roughness,
  tile: [tile, tile],
  relief,
  asset,
  ...other,
}));

const BASIC = [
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
];

const FINISH_PALETTE = ["#edcf9e", "#a0a6aa", "#fff8e8", "#8c6750", "#b57155", "#d5bd93", "#4b4c50", "#899269"];
const FINISH_FAMILIES = [
  [
    "Maderas",
    "pbr-oak",
    [
      "Roble miel",
      "Roble gris",
      "Roble blanqueado",
      "Roble nogal",
      "Madera rojiza",
      "Madera arena",
      "Madera carbón",
      "Madera oliva",
    ],
  ],
  [
    "Pisos",
    "pbr-tile",
    [
      "Piso marfil",
      "Piso gris",
      "Piso arena",
      "Piso humo",
      "Piso terracota",
      "Piso grafito",
      "Piso azul",
      "Piso verde",
    ],
  ],
  [
    "Piedras",
    "pbr-marble",
    [
      "Mármol cálido",
      "Mármol gris",
      "Mármol crema",
      "Mármol oscuro",
      "Piedra rosada",
      "Piedra beige",
      "Piedra verde",
      "Piedra azul",
    ],
  ],
  [
    "Revestimientos",
    "pbr-plaster",
    [
      "Estuco marfil",
      "Estuco gris",
      "Estuco arena",
      "Estuco salmón",
      "Estuco azul",
      "Estuco oliva",
      "Estuco carbón",
      "Estuco blanco",
    ],
  ],
];

const GLASSES = [
  ["Vidrio claro", "#e8faff"],
  ["Vidrio azul", "#76b5c6"],
  ["Vidrio verde", "#799d85"],
  ["Vidrio bronce", "#9c8170"],
  ["Vidrio humo", "#4b5665"],
  ["Vidrio esmerilado", "#ded8cf"],
  ["Vidrio acero", "#7492aa"],
  ["Vidrio ámbar", "#e7ce9e"],
];

const METALS = [
  ["Acero", "#bbc3cc"],
  ["Latón", "#d0a34b"],
  ["Cobre", "#b17554"],
  ["Titanio", "#5a6674"],
  ["Aluminio", "#eeeef0"],
  ["Hierro", "#343b43"],
  ["Zinc", "#a6b8b3"],
  ["Cobre rosado", "#d3a8a0"],
];

/** Procedural families, in catalog order: [category, kind, count, label, colours by o mod 4]. */
export const PROCEDURAL_FAMILIES = Object.freeze([
  ["Ladrillos", "brick", 40, "Ladrillo", ["#b87150", "#b49271", "#925342", "#d4bb92"]],
  ["Hormigones", "concrete", 35, "Hormigón", ["#acb1ad", "#c9c3b5", "#818d92", "#ddd5c4"]],
  ["Piedras", "stone", 45, "Piedra", ["#c7c0af", "#858b8e", "#ceb295", "#484d52"]],
  ["Paredes", "plaster", 65, "Estuco", ["#ece4d6", "#b6bdac", "#c9b1a4", "#8d9aab"]],
  ["Maderas", "wood", 65, "Madera", ["#b88e5d", "#946442", "#cdb58c", "#655149"]],
  ["Techos", "roof", 35, "Cubierta", ["#b87254", "#616a70", "#c8c3b6", "#8e9996"]],
  ["Pisos", "tile", 80, "Baldosa", ["#d9d2c0", "#a8aca5", "#d0bb9e", "#5c6c74"]],
  ["Papel pintado", "wallpaper", 55, "Papel decorativo", ["#c0c9b9", "#d2b4a0", "#b8c6cd", "#d8cba9"]],
  ["Telas", "fabric", 45, "Tejido", ["#b4b5a2", "#b8a695", "#7e9291", "#6d7484"]],
  ["Alfombras", "carpet", 25, "Alfombra", ["#a39b8d", "#8c9494", "#a59980", "#636b70"]],
  ["Metales texturados", "metal", 25, "Metal", ["#a8b5ba", "#c1a465", "#bd8d71", "#76828a"]],
  ["Terrenos", "ground", 30, "Terreno", ["#839164", "#ae9471", "#a1a198", "#77956a"]],
  ["Agua", "water", 10, "Agua", ["#72b7bb", "#719cba", "#80b6a6", "#5c8e9e"]],
  ["Cielos rasos", "ceiling", 10, "Cielo raso", ["#e3dfd3", "#bdc3c2", "#d6c9b0", "#f0e9dc"]],
]);

// Kinds whose surfaces come in polished and satin forms; the others are always matte.
const GLOSSY_KINDS = new Set(["tile", "stone", "wood", "metal"]);

function variants(photographic) {
  const byId = new Map(photographic.map((e) => [e.id, e]));
  const out = [];
  FINISH_FAMILIES.forEach(([category, base, names], f) => {
    names.forEach((name, i) => {
      out.push({ ...byId.get(base), id: `finish-${f}-${i}`, name, category, color: FINISH_PALETTE[i] });
    });
  });
  GLASSES.forEach(([name, color], i) => {
    const frosted = i === 5;
    out.push({
      id: `glass-${i}`,
      name,
      category: "Vidrios",
      color,
      opacity: frosted ? 0.65 : 0.28,
      roughness: frosted ? 0.7 : 0.06,
      clearcoat: 1,
    });
  });
  METALS.forEach(([name, color], i) => {
    for (const [p, suffix, roughness] of [
      [0, " satinado", 0.55],
      [1, " pulido", 0.12],
    ]) {
      out.push({ id: `metal-${i}-${p}`, name: name + suffix, category: "Metales", color, metalness: 0.95, roughness });
    }
  });
  return out;
}

/** Entry o of a procedural family. */
function proceduralEntry([category, kind, , label, colours], o) {
  const glossy = GLOSSY_KINDS.has(kind);
  const finish = glossy && o % 3 === 2 ? "polished" : glossy && o % 3 === 1 ? "satin" : "matte";
  const suffix = { polished: " · pulido", satin: " · satinado", matte: " · mate" }[finish];
  const entry = {
    id: `surface11-${kind}-${o}`,
    name: `${label} ${String(o + 1).padStart(2, "0")}${suffix}`,
    category,
    color: colours[o % 4],
    roughness: kind === "water" ? 0.12 : { polished: 0.15, satin: 0.42, matte: 0.86 }[finish],
    metalness: kind === "metal" ? 0.9 : 0,
    opacity: kind === "water" ? 0.65 : 1,
    clearcoat: { polished: 0.8, satin: 0.25, matte: 0 }[finish],
    tile: [1 + (o % 4) * 0.5, 1 + (o % 3) * 0.5],
    relief: kind === "plaster" || kind === "fabric" ? 0.25 : 0.5,
    procedural: { kind, seed: o + 1 },
    source: PROCEDURAL_SOURCE,
  };
  return entry;
}

function deepFreeze(entry) {
  if (entry.tile) Object.freeze(entry.tile);
  if (entry.procedural) Object.freeze(entry.procedural);
  return Object.freeze(entry);
}

/** Every finish, in catalog order. */
export const CATALOG = Object.freeze(
  [
    ...PHOTOGRAPHIC,
    ...BASIC,
    ...variants(PHOTOGRAPHIC),
    ...PROCEDURAL_FAMILIES.flatMap((family) => Array.from({ length: family[2] }, (_, o) => proceduralEntry(family, o))),
  ].map(deepFreeze),
);

/** The ten basic entries, in catalog order. */
export const BASIC_MATERIALS = Object.freeze(CATALOG.slice(10, 20));

const BY_ID = new Map(CATALOG.map((entry) => [entry.id, entry]));
const FALLBACK = BY_ID.get("white");

/** True when the id names a catalog entry. */
export function isCatalogId(id) {
  return typeof id === "string" && BY_ID.has(id);
}

/** The catalog entry of an id; an id the catalog lacks gives `white`. */
export function catalogEntry(id) {
  return (typeof id === "string" && BY_ID.get(id)) || FALLBACK;
}

const CATEGORY_BY_ID = {
  "pbr-oak": "Maderas",
  "pbr-walnut": "Maderas",
  wood: "Maderas",
  "pbr-tile": "Pisos",
  "pbr-marble": "Piedras",
  "pbr-stone": "Piedras",
  "pbr-metal": "Metales",
  steel: "Metales",
  "pbr-grass": "Naturaleza",
  grass: "Naturaleza",
  "pbr-concrete": "Revestimientos",
  "pbr-brick": "Revestimientos",
  "pbr-plaster": "Revestimientos",
  glass: "Vidrios",
};

/** The panel category of an entry: its own, else by id, else "Colores". */
export function panelCategory(entry) {
  return entry.category || CATEGORY_BY_ID[entry.id] || "Colores";
}

/** Panel categories in catalog order of first appearance. */
export const PANEL_CATEGORIES = Object.freeze([...new Set(CATALOG.map(panelCategory))]);

/** How an entry is made, as the panel's swatch title says it. */
export function entryOrigin(entry) {
  if (entry.procedural) return "Procedural original";
  if (entry.asset) return "Fotografía / variante CC0";
  return "Color / material físico";
}

/** True when the entry shows a texture (photographic or procedural). */
export function isTextured(entry) {
  return Boolean(entry.asset || entry.procedural);
}

/**
 * Entries of a panel category ("" = all) whose name, a space and their panel category contain
 * `text` (case ignored), in catalog order.
 */
export function searchCatalog(text = "", category = "") {
  const needle = String(text).trim().toLocaleLowerCase("es");
  return CATALOG.filter((entry) => {
    const cat = panelCategory(entry);
    if (category && cat !== category) return false;
    return !needle || (entry.name + " " + cat).toLocaleLowerCase("es").includes(needle);
  });
}
