// "Casa Miravel": the built-in example, a one-storey house of our own made of ordinary editable
// elements. Its roof lies on the layer "Cubierta plana" so hiding that layer opens the interior.
import { makeCreatorFigure, makeObject, newDocument, newObjectId } from "../model/index.js";
import { scaleFigurePieces } from "./scale-figure.js";

const WALL_H = 2.7;
const EXT = 0.2; // exterior wall thickness, m
const INT = 0.12; // interior partition thickness, m
const LEVEL = "Planta baja";

function opening(kind, offset, width, height, sill = 0, material) {
  return { id: newObjectId(), kind, offset, width, height, sill, ...(material ? { material } : {}) };
}

const door = (offset, width = 0.9, height = 2.1) => opening("door", offset, width, height, 0, "pbr-walnut");
const pane = (offset, width, height = 1.2, sill = 0.9) => opening("window", offset, width, height, sill);

/** A wall from (x, y) along the angle `deg`, with its openings. */
function wall(name, x, y, deg, length, openings, thickness = EXT, material = "pbr-plaster") {
  return makeObject(
    "wall",
    { length, thickness, h: WALL_H, openings },
    {
      name,
      pos: [x, y, 0],
      rot: [0, 0, (deg * Math.PI) / 180],
      material,
      layer: "muros",
      bim: { category: "Muro", level: LEVEL },
    },
  );
}

/** Exposed brick on the outer face of a facade (local -y: every facade runs with the house on its left). */
function brickFace(object) {
  object.faceMaterials = { "body:-y": { material: "pbr-brick", color: null, part: "body" } };
  return object;
}

function furniture(kind, name, x, y, deg = 0, extra = {}) {
  return makeObject(
    "furniture",
    { kind },
    { name, pos: [x, y, 0], rot: [0, 0, (deg * Math.PI) / 180], layer: "interior", ...extra },
  );
}

/** The example project as a new document (fresh ids on every call). */
export function casaMiravel() {
  const doc = newDocument();
  doc.name = "Casa Miravel";
  doc.layers = [
    { id: "base", name: "General", visible: true, locked: false },
    { id: "muros", name: "Muros y aberturas", visible: true, locked: false },
    { id: "interior", name: "Mobiliario", visible: true, locked: false },
    { id: "cubierta", name: "Cubierta plana", visible: true, locked: false },
  ];
  doc.settings.example = {
    title: "Casa Miravel",
    architect: "Equipo KORVADELO",
    kind: "Vivienda unifamiliar de una planta",
    source: "Modelo de ejemplo propio, editable",
  };
  // The scale figure stands by the entrance instead of at the origin, inside a wall corner.
  doc.settings.creatorObject09 = true;
  const figure = makeCreatorFigure(scaleFigurePieces);
  figure.pos = [4.2, -1.6, 0];
  // Footprint 10 × 8 m on wall axes; the long facades run past the corners so they close them.
  const L = 10 + EXT;
  const D = 8 - EXT;
  doc.objects = [
    makeObject(
      "slab",
      { w: 10.6, d: 8.6, h: 0.2 },
      {
        name: "Losa de piso",
        pos: [-0.3, -0.3, -0.2],
        material: "pbr-concrete",
        faceMaterials: { "body:+z": { material: "pbr-tile", color: null, part: "body" } },
        bim: { category: "Losa", level: LEVEL },
      },
    ),
    makeObject(
      "slab",
      { w: 4.2, d: 2.4, h: 0.12 },
      { name: "Terraza", pos: [5.6, -2.7, -0.12], material: "pbr-oak", bim: { category: "Losa", level: LEVEL } },
    ),
    brickFace(wall("Fachada sur", -EXT / 2, 0, 0, L, [pane(1.2, 1.8), door(4.6, 1.0, 2.2), pane(6.9, 2.4, 1.6, 0.5)])),
    wall("Fachada este", 10, EXT / 2, 90, D, [pane(2.6, 2.0)]),
    wall("Fachada norte", 10 + EXT / 2, 8, 180, L, [pane(1.6, 1.4), door(4.4, 0.9), pane(7.2, 1.2, 0.8, 1.4)]),
    wall("Fachada oeste", 0, 8 - EXT / 2, 270, D, [pane(2.9, 1.6)]),
    wall("Tabique dormitorios", EXT / 2, 4.4, 0, 5.9 - EXT / 2, [door(2.3)], INT),
    wall("Tabique estar", 6, EXT / 2, 90, D, [door(1.2), door(5.3)], INT),
    wall("Tabique baño", 6 - INT / 2, 6.3, 180, 2.4, [door(0.6, 0.8)], INT),
    makeObject(
      "roof",
      { w: 11, d: 9, h: 0.35, thickness: 0.18 },
      {
        name: "Cubierta plana",
        pos: [-0.5, -0.5, WALL_H],
        material: "pbr-concrete",
        color: "#8d9296",
        layer: "cubierta",
        bim: { category: "Cubierta", level: LEVEL },
      },
    ),
    furniture("sofa", "Sofá", 7, 2.2, 90),
    furniture("table", "Mesa de comedor", 7.4, 5.6),
    furniture("chair", "Silla", 7.6, 5.05),
    furniture("chair", "Silla", 8.4, 5.05),
    furniture("chair", "Silla", 8.12, 6.95, 180),
    furniture("chair", "Silla", 8.92, 6.95, 180),
    furniture("bed", "Cama principal", 1.4, 5.6),
    furniture("bed", "Cama", 2.4, 1.4, 0, { params: { kind: "bed", w: 1.0, d: 2, h: 0.5 } }),
    furniture("tree", "Árbol", 12.5, -2.2, 0, { layer: "base" }),
    furniture("tree", "Árbol", -2.6, 9.4, 0, { layer: "base" }),
    makeObject(
      "dimension",
      { a: [-EXT / 2, -1.2, 0], b: [10 + EXT / 2, -1.2, 0], offset: -0.4 },
      { name: "Cota fachada sur", layer: "base" },
    ),
    figure,
  ];
  return doc;
}
