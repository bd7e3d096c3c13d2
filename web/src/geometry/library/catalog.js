// The library's 75 entries in their fixed order: basic pieces, furniture recipes, figures,
// vehicles and sketch figures. Sizes in metres (w along X, d along Y, h up). Pure data.
import { ATLAS_FIGURES } from "./atlases.js";

const BASIC = 13;
const RECIPE = 12;
const FIGURE = 14;

const e = (id, name, category, w, d, h, revision) => ({ id, name, category, w, d, h, revision });

/** Display names of the six illustrated people. */
const PEOPLE = {
  person: ["Vestido · ilustración 2D", 1.75],
  "person-child": ["Niño · ilustración 2D", 1.1],
  "person-tall": ["Chaqueta · ilustración 2D", 1.9],
  "person-walk": ["Caminando · ilustración 2D", 1.75],
  "person-coat": ["Abrigo · ilustración 2D", 1.78],
  "person-hip": ["Falda · ilustración 2D", 1.72],
};

/** A picture figure's entry: width from the atlas rectangle's aspect, depth 0.02. */
function figure(id, name, category, h) {
  const [left, top, right, bottom] = ATLAS_FIGURES[id].rect;
  const w = Math.round(((h * (right - left)) / (bottom - top)) * 1000) / 1000;
  return { ...e(id, name, category, w, 0.02, h, FIGURE), figure: true };
}
const person = (id) => figure(id, PEOPLE[id][0], "Personas", PEOPLE[id][1]);

const RECIPES = [
  ["kitchen-sink", "Módulo de cocina · fregadero", "Cocinas", 1.2, 0.6, 0.9],
  ["kitchen-drawers", "Cajonera de cocina", "Cocinas", 0.6, 0.6, 0.9],
  ["kitchen-double", "Mueble bajo · dos puertas", "Cocinas", 1.2, 0.6, 0.9],
  ["kitchen-island", "Isla con encimera y repisas", "Cocinas", 2.2, 0.9, 0.92],
  ["upper-glass", "Alacena con vidrio", "Cocinas", 1.2, 0.35, 0.8],
  ["upper-solid", "Alacena cerrada", "Cocinas", 0.8, 0.35, 0.8],
  ["oven", "Horno empotrable", "Electrodomésticos", 0.6, 0.58, 0.6],
  ["fridge", "Refrigerador doble", "Electrodomésticos", 0.9, 0.7, 1.85],
  ["cooktop", "Cocina con cuatro quemadores", "Electrodomésticos", 0.6, 0.6, 0.9],
  ["hood", "Campana extractora", "Electrodomésticos", 0.9, 0.5, 0.7],
  ["dishwasher", "Lavavajillas", "Electrodomésticos", 0.6, 0.6, 0.85],
  ["washer", "Lavadora frontal", "Electrodomésticos", 0.6, 0.6, 0.85],
  ["vanity", "Lavamanos con mueble", "Baños", 0.9, 0.5, 0.85],
  ["basin", "Lavabo sobre encimera", "Baños", 0.55, 0.4, 0.16],
  ["toilet", "Inodoro con cisterna", "Baños", 0.4, 0.7, 0.78],
  ["bathtub", "Bañera exenta", "Baños", 1.7, 0.8, 0.6],
  ["shower", "Cabina de ducha", "Baños", 0.9, 0.9, 2.1],
  ["mirror-bath", "Espejo con repisa", "Baños", 0.8, 0.12, 0.9],
  ["sofa-two", "Sofá tapizado · dos plazas", "Salas", 1.8, 0.9, 0.85],
  ["sofa-three", "Sofá tapizado · tres plazas", "Salas", 2.4, 0.95, 0.85],
  ["sofa-corner", "Sofá con chaise longue", "Salas", 2.7, 1.6, 0.85],
  ["armchair", "Butaca tapizada", "Salas", 0.85, 0.85, 0.85],
  ["ottoman", "Puf tapizado", "Salas", 0.65, 0.65, 0.43],
  ["media", "Consola de televisión", "Salas", 1.8, 0.4, 0.55],
  ["dining-round", "Mesa redonda · pedestal", "Comedores", 1.2, 1.2, 0.75],
  ["dining-six", "Mesa de comedor · seis plazas", "Comedores", 1.8, 0.9, 0.75],
  ["chair-upholstered", "Silla tapizada", "Comedores", 0.5, 0.55, 0.9],
  ["bar-chair", "Silla alta con respaldo", "Comedores", 0.48, 0.5, 1.05],
  ["bed-single", "Cama individual con almohadas", "Dormitorios", 1, 2, 0.95],
  ["bed-queen", "Cama queen con cabecera", "Dormitorios", 1.6, 2.1, 1.1],
  ["nightstand", "Velador con cajones", "Dormitorios", 0.5, 0.45, 0.55],
  ["wardrobe", "Armario con tres puertas", "Dormitorios", 1.8, 0.6, 2.2],
  ["desk-detailed", "Escritorio con cajonera", "Oficinas", 1.5, 0.7, 0.75],
  ["office-chair", "Silla de oficina con brazos", "Oficinas", 0.6, 0.6, 1.05],
  ["bookcase", "Librero abierto con libros", "Oficinas", 1.2, 0.35, 1.9],
  ["conference", "Mesa de reuniones", "Oficinas", 2.4, 1.1, 0.75],
  ["pendant", "Lámpara colgante", "Iluminación", 0.4, 0.4, 0.65],
  ["floor-lamp", "Lámpara de pie", "Iluminación", 0.45, 0.45, 1.65],
  ["table-lamp", "Lámpara de mesa", "Iluminación", 0.3, 0.3, 0.5],
  ["pergola", "Pérgola de madera", "Exterior", 3, 2.5, 2.6],
  ["picnic", "Mesa y bancos de picnic", "Exterior", 1.8, 1.5, 0.75],
];

export const LIBRARY = Object.freeze(
  [
    person("person"),
    person("person-child"),
    person("person-tall"),
    e("tree", "Árbol frondoso", "Vegetación", 2, 2, 4, BASIC),
    e("tree-small", "Árbol pequeño", "Vegetación", 1.2, 1.2, 2.4, BASIC),
    e("pine", "Pino", "Vegetación", 2, 2, 5, BASIC),
    e("shrub", "Arbusto", "Vegetación", 1, 1, 0.8, BASIC),
    e("planter", "Maceta", "Vegetación", 0.5, 0.5, 0.8, BASIC),
    e("chair", "Silla", "Mobiliario", 0.48, 0.5, 0.9, BASIC),
    e("stool", "Taburete", "Mobiliario", 0.4, 0.4, 0.65, BASIC),
    e("bench", "Banca", "Mobiliario", 1.8, 0.5, 0.85, BASIC),
    e("sofa", "Sofá", "Mobiliario", 2.2, 0.85, 0.8, BASIC),
    e("table", "Mesa de comedor", "Mobiliario", 1.6, 0.85, 0.75, BASIC),
    e("desk", "Escritorio", "Mobiliario", 1.4, 0.7, 0.75, BASIC),
    e("coffee", "Mesa de centro", "Mobiliario", 1.1, 0.6, 0.4, BASIC),
    e("bed", "Cama doble", "Mobiliario", 1.6, 2, 0.5, BASIC),
    e("shelf", "Estantería", "Mobiliario", 1.2, 0.35, 1.8, BASIC),
    e("cabinet", "Mueble bajo", "Mobiliario", 1.2, 0.55, 0.85, BASIC),
    e("bollard", "Bolardo", "Exterior", 0.18, 0.18, 0.9, BASIC),
    e("lamp", "Poste de luz", "Exterior", 0.35, 0.35, 3.2, BASIC),
    ...RECIPES.map(([id, name, category, w, d, h]) => ({ ...e(id, name, category, w, d, h, RECIPE), recipe: true })),
    person("person-walk"),
    person("person-coat"),
    person("person-hip"),
    // Our own low-polygon models (not the pack the names of older releases pointed to).
    { ...e("car-sedan", "Sedán 3D", "Automóviles", 4.5, 1.82, 1.45, FIGURE), vehicle: true },
    { ...e("car-compact", "Compacto 3D", "Automóviles", 3.9, 1.77, 1.52, FIGURE), vehicle: true },
    { ...e("car-suv", "SUV 3D", "Automóviles", 4.7, 1.94, 1.72, FIGURE), vehicle: true },
    figure("person-sketch-standing", "Trazo libre · de pie", "Bocetos y sombras", 1.78),
    figure("person-sketch-walking", "Trazo libre · caminando", "Bocetos y sombras", 1.72),
    figure("person-shadow-skirt", "Sombra · falda", "Bocetos y sombras", 1.72),
    figure("person-shadow-jacket", "Sombra · chaqueta", "Bocetos y sombras", 1.8),
    figure("person-couple31", "Persona de pie · silueta arquitectónica", "Siluetas arquitectónicas", 1.75),
    figure("person-seated31", "Persona sentada · silueta arquitectónica", "Siluetas arquitectónicas", 1.25),
    figure("tree-sketch-a", "Árbol de concurso · trazo fino", "Árboles de boceto", 4.5),
    figure("tree-sketch-b", "Árbol de concurso · copa amplia", "Árboles de boceto", 5),
  ].map(Object.freeze),
);

/** The entry with `id`, or null. */
export function libraryEntry(id) {
  return LIBRARY.find((entry) => entry.id === id) ?? null;
}

/** Categories in the order they first appear in the catalog. */
export const LIBRARY_CATEGORIES = Object.freeze([...new Set(LIBRARY.map((entry) => entry.category))]);

/** Entries whose lower-cased name contains the lower-cased query, in one category or all (""). */
export function searchLibrary(query = "", category = "") {
  const q = String(query).trim().toLowerCase();
  return LIBRARY.filter((entry) => (!category || entry.category === category) && entry.name.toLowerCase().includes(q));
}
