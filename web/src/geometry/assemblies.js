// Layered assemblies of walls and slabs: the finish table, the presets, the layers made from the
// assembly dialog's rows, and the quantities of each layer.

/** Layer finishes: the finish sets a layer's render material and colour; its name is the quantity material. */
export const LAYER_FINISHES = Object.freeze({
  plaster: Object.freeze({ name: "Enlucido", material: "white", color: "#e7e0d5" }),
  brick: Object.freeze({ name: "Mampostería", material: "brick", color: "#bd8169" }),
  concrete: Object.freeze({ name: "Hormigón", material: "concrete", color: "#929b9e" }),
  mortar: Object.freeze({ name: "Mortero", material: "white", color: "#bcb8a9" }),
  tile: Object.freeze({ name: "Porcelanato / cerámica", material: "white", color: "#eee8db" }),
  wood: Object.freeze({ name: "Madera", material: "wood", color: "#b88a59" }),
  insulation: Object.freeze({ name: "Aislamiento", material: "white", color: "#d8bc6f" }),
  steel: Object.freeze({ name: "Acero", material: "steel", color: "#667888" }),
});

const PRESETS = {
  wall: {
    label: "Mampostería + enlucidos · 18 cm",
    layers: [
      ["Enlucido exterior", 0.015, "plaster"],
      ["Núcleo de mampostería", 0.15, "brick"],
      ["Enlucido interior", 0.015, "plaster"],
    ],
  },
  floor: {
    label: "Acabado + mortero + contrapiso + losa · 27 cm",
    layers: [
      ["Acabado de piso", 0.012, "tile"],
      ["Mortero de asiento", 0.028, "mortar"],
      ["Contrapiso", 0.08, "concrete"],
      ["Losa estructural", 0.15, "concrete"],
    ],
  },
  screed: { label: "Contrapiso de hormigón · 8 cm", layers: [["Contrapiso de hormigón", 0.08, "concrete"]] },
};

/** The assembly presets offered per element kind, in dialog order. */
export const ASSEMBLY_PRESET_KINDS = Object.freeze({ wall: ["wall"], slab: ["floor", "screed"] });

/** A layer record from a name, a thickness (m) and a finish key (unknown finishes read as plaster). */
export function makeLayer(name, thickness, finish) {
  const key = Object.hasOwn(LAYER_FINISHES, finish) ? finish : "plaster";
  const { material, color } = LAYER_FINISHES[key];
  return { name, thickness, finish: key, material, color };
}

/** Fresh layers of a preset (`wall`, `floor`, `screed`). */
export function assemblyPreset(kind) {
  const preset = PRESETS[kind];
  if (!preset) throw new Error("Composición desconocida.");
  return preset.layers.map(([name, thickness, finish]) => makeLayer(name, thickness, finish));
}

/** The dialog label of a preset. */
export function assemblyPresetLabel(kind) {
  return PRESETS[kind]?.label ?? "";
}

/** Sum of the layer thicknesses (m). */
export function layersThickness(layers) {
  return layers.reduce((sum, layer) => sum + layer.thickness, 0);
}

/** The preset kind of an element: `wall` for walls, `screed` for a slab classified "Contrapiso", else `floor`. */
export function presetKind(object) {
  if (object.type === "wall") return "wall";
  return object.bim?.category === "Contrapiso" ? "screed" : "floor";
}

/**
 * The layers of the assembly dialog's rows; rows switched off are left out.
 * @param {{on: boolean, name: string, thickness: number, finish: string}[]} rows thickness in m
 */
export function layersFromRows(rows) {
  const layers = [];
  for (const row of rows) {
    if (!row.on) continue;
    const name = String(row.name ?? "");
    const t = row.thickness;
    if (!name.trim() || name.length > 80 || !(typeof t === "number" && t >= 0.001 && t <= 10)) {
      throw new Error("Cada capa necesita nombre y un espesor entre 1 mm y 10 m.");
    }
    layers.push(makeLayer(name, t, row.finish));
  }
  if (!layers.length) throw new Error("Activa al menos una capa.");
  if (layers.length > 6) throw new Error("La composición admite de 1 a 6 capas en muros y pisos.");
  return layers;
}

/**
 * Applies an assembly to a wall or slab record in place (run inside the document change "Editar
 * composición"): layers, the total as thickness or height, no more per-face finishes, and the BIM
 * category and level.
 * @param {object} object a wall or slab
 * @param {object[]} layers from `layersFromRows` or `assemblyPreset`
 * @param {string} level "Nivel de referencia"; empty becomes "Sin nivel"
 */
export function applyAssembly(object, layers, level) {
  if (object.type !== "wall" && object.type !== "slab") throw new Error("Selecciona un muro, piso, contrapiso o losa.");
  object.params.layers = layers.map((layer) => ({ ...layer }));
  const total = layersThickness(layers);
  if (object.type === "wall") object.params.thickness = total;
  else object.params.h = total;
  delete object.faceMaterials;
  const bim = { ...(object.bim || {}) };
  bim.category = object.type === "wall" ? "Muro" : bim.category || "Piso";
  bim.level = String(level ?? "").trim() || "Sin nivel";
  object.bim = bim;
  return object;
}

/**
 * Area, thickness and volume of every layer of a layered wall or slab, in world sizes (the
 * object's scale applied; openings taken out of the wall's area).
 * @returns {{name: string, area: number, thickness: number, volume: number}[]} m², m, m³
 */
export function layerQuantities(object) {
  const layers = object.params.layers;
  if (!Array.isArray(layers) || !layers.length) return [];
  const [sx, sy, sz] = (object.scale || [1, 1, 1]).map(Math.abs);
  const p = object.params;
  let area;
  let across;
  if (object.type === "wall") {
    const holes = (p.openings || []).reduce((sum, o) => sum + o.width * o.height, 0);
    area = (p.length * p.h - holes) * sx * sz;
    across = sy;
  } else {
    area = p.w * p.d * sx * sy;
    across = sz;
  }
  return layers.map((layer) => ({
    name: layer.name,
    area,
    thickness: layer.thickness * across,
    volume: area * layer.thickness * across,
  }));
}

/** A layer's line in the properties panel: its name, thickness in cm (1 decimal), volume in m³ (3 decimals). */
export function layerQuantityText(quantity) {
  return `${quantity.name} · ${(quantity.thickness * 100).toFixed(1)} cm · ${quantity.volume.toFixed(3)} m³`;
}
