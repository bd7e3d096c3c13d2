import assert from "node:assert/strict";
import { test } from "node:test";
import {
  newDocument,
  registerValidator,
  unregisterValidator,
  validate,
  validatePriceBase,
} from "../../../web/src/model/index.js";
import { docWith, obj, opening, throwsMessage, wall } from "./fixtures.js";

const layer3 = (extra = {}) => [{ name: "Capa", thickness: 0.05, material: "white", color: "#ffffff", ...extra }];
const nest = (depth) => {
  let object = obj("box", "leaf");
  for (let i = 0; i < depth; i++) object = obj("group", "g" + i, { children: [object] });
  return object;
};
const withParams = (type, params, extra) => docWith([obj(type, "a", params, extra)]);
/** n points on a circle of radius r, counter-clockwise. */
const circle = (n, r) =>
  Array.from({ length: n }, (_, i) => [r * Math.cos((2 * Math.PI * i) / n), r * Math.sin((2 * Math.PI * i) / n)]);
const mesh = (params, extra) => withParams("mesh", { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0], ...params }, extra);

// One bad document per message, in the order validate reports them.
const BAD_DOCUMENTS = [
  ["not a record", () => "{}", "No es un proyecto KORVADELO compatible."],
  ["format mark as text", () => ({ ...newDocument(), korvadelo: "2" }), "No es un proyecto KORVADELO compatible."],
  ["layers missing", () => ({ ...newDocument(), layers: undefined }), "No es un proyecto KORVADELO compatible."],
  ["20,001 objects", () => docWith(new Array(20001).fill(null)), "Proyecto demasiado grande para esta edición móvil."],
  [
    "1,001 layers",
    () => ({ ...newDocument(), layers: new Array(1001).fill({ id: "x" }) }),
    "Proyecto demasiado grande para esta edición móvil.",
  ],
  [
    "collaboration arrays of the wrong kind",
    () => docWith([], { collaboration70: { projectId: "p", revision: 0, events: {} } }),
    "Datos de colaboración inválidos: events",
  ],
  [
    "collaboration identity",
    () => docWith([], { collaboration70: { projectId: "", revision: 0 } }),
    "Identidad de proyecto inválida.",
  ],
  ["nesting deeper than 16", () => docWith([nest(16)]), "Objeto no válido."],
  ["unknown type", () => docWith([{ ...obj("box", "a"), type: "door" }]), "Objeto no válido."],
  ["missing params", () => docWith([{ ...obj("box", "a"), params: null }]), "Objeto no válido."],
  ["numeric id", () => docWith([obj("box", 7)]), "Identificadores duplicados o inválidos."],
  [
    "object and opening sharing an id",
    () => docWith([obj("box", "a"), wall("w", [opening("a", 0)])]),
    "Identificadores duplicados o inválidos.",
  ],
  [
    "opening sharing an earlier object's id",
    () => docWith([wall("w", [opening("b", 0)]), obj("box", "b")]),
    "Identificadores duplicados o inválidos.",
  ],
  ["pos of two numbers", () => withParams("box", {}, { pos: [0, 0] }), "Transformación inválida."],
  ["rot beyond 1e6", () => withParams("box", {}, { rot: [0, 0, 1e6 + 1] }), "Transformación inválida."],
  ["zero scale", () => withParams("box", {}, { scale: [1, 0, 1] }), "La escala no puede ser cero."],
  ["zero first scale", () => withParams("box", {}, { scale: [0, 1, 1] }), "La escala no puede ser cero."],
  ["negative zero last scale", () => withParams("box", {}, { scale: [1, 1, -0] }), "La escala no puede ser cero."],
  ["plan line too wide", () => withParams("box", {}, { planStyle: { width: 3 } }), "Estilo de plano inválido."],
  ["long BIM code", () => withParams("box", {}, { bim: { code: "x".repeat(81) } }), "Datos BIM inválidos."],
  ["BIM data as a list", () => withParams("box", {}, { bim: [] }), "Datos BIM inválidos."],
  [
    "BIM facade as a number",
    () => withParams("box", {}, { bim: { category: "Muro", facade: 3 } }),
    "Datos BIM inválidos.",
  ],
  [
    "level link on a box",
    () =>
      withParams(
        "box",
        {},
        { bim: { link31: { base: "Planta baja", top: "Planta alta", baseOffset: 0, topOffset: 0 } } },
      ),
    "Vínculo BIM inválido.",
  ],
  ["BIM generator on a box", () => withParams("box", { generator23: {} }), "Generador BIM inválido."],
  ["parametric study on a box", () => withParams("box", { generator18: {} }), "Estudio paramétrico inválido."],
  ["terrain without road", () => withParams("group", { earthwork21: {} }), "Terreno sin vía."],
  ["terrain on a box without road", () => withParams("box", { earthwork21: {} }), "Terreno sin vía."],
  ["road on a box", () => withParams("box", { road20: {} }), "Vía inválida."],
  ["component on a box", () => withParams("box", {}, { component20: { id: "c" } }), "Componente inválido."],
  ["dimension font size 9", () => withParams("dimension", { fontSize: 9 }), "Estilo de cota inválido."],
  ["dimension precision 1.5", () => withParams("dimension", { precision: 1.5 }), "Estilo de cota inválido."],
  ["uv too short", () => mesh({ uv: [0, 0] }), "Coordenadas de textura inválidas."],
  ["uv above 1", () => mesh({ uv: [0, 0, 1.5, 0, 0, 1] }), "Coordenadas de textura inválidas."],
  ["unknown picture figure", () => mesh({ entourage14: "" }), "Figura desconocida."],
  [
    "assembly layers on a box",
    () => withParams("box", { layers: layer3() }),
    "La composición admite de 1 a 6 capas en muros y pisos.",
  ],
  [
    "seven assembly layers",
    () => withParams("slab", { layers: new Array(7).fill(layer3()[0]) }),
    "La composición admite de 1 a 6 capas en muros y pisos.",
  ],
  [
    "assembly layer without material",
    () => withParams("slab", { h: 0.05, layers: layer3({ material: "" }) }),
    "Revisa el nombre, espesor y material de cada capa.",
  ],
  [
    "assembly layers not adding up",
    () => withParams("slab", { h: 0.15, layers: layer3() }),
    "El espesor total debe coincidir con la suma de las capas.",
  ],
  ["negative general dimension", () => withParams("profile", { w: -1 }), "Dimensiones inválidas."],
  ["box width 0", () => withParams("box", { w: 0 }), "w: usa un valor entre 0 y 100 000 m."],
  ["stair run 0", () => withParams("stair", { run: 0 }), "run: usa un valor entre 0 y 100 000 m."],
  ["face materials as a list", () => withParams("box", {}, { faceMaterials: [] }), "Materiales de cara inválidos."],
  [
    "face material with a bad face number",
    () => withParams("box", {}, { faceMaterials: { "box|top": { material: "wood", faces: [-1] } } }),
    "Material de cara inválido.",
  ],
  // A negative height is already a wrong dimension; only a missing one reaches the profile's own rule.
  ["negative profile height", () => withParams("profile", { h: -0.1 }), "Dimensiones inválidas."],
  [
    "missing profile height",
    () => {
      const doc = withParams("profile");
      delete doc.objects[0].params.h;
      return doc;
    },
    "Altura de perfil inválida.",
  ],
  [
    "crossing profile",
    () =>
      withParams("profile", {
        points: [0, 2, 4, 1, 3].map((k) => [Math.cos((2 * Math.PI * k) / 5), Math.sin((2 * Math.PI * k) / 5)]),
      }),
    "El perfil se cruza. Dibuja un contorno simple.",
  ],
  [
    "profile of 10,001 points",
    () =>
      withParams("profile", {
        points: Array.from({ length: 10001 }, (_, i) => [Math.cos(i / 1600), Math.sin(i / 1600)]),
      }),
    "Perfil demasiado grande.",
  ],
  [
    "profile of 9,000 outline points and a hole of 1,001",
    () => withParams("profile", { points: circle(9000, 50), holes: [circle(1001, 10)] }),
    "Perfil demasiado grande.",
  ],
  [
    "profile with a hole of 90,000 points",
    () => withParams("profile", { points: circle(4, 50), holes: [circle(90000, 10)] }),
    "Perfil demasiado grande.",
  ],
  ["openings not a list", () => docWith([wall("w", {})]), "Aberturas inválidas."],
  ["201 openings", () => docWith([wall("w", new Array(201).fill(null), { length: 1000 })]), "Aberturas inválidas."],
  [
    "opening of another kind",
    () => docWith([wall("w", [opening("a", 0, 1, { kind: "arch" })])]),
    "Identificador o tipo de abertura inválido.",
  ],
  [
    "two openings with one id",
    () => docWith([wall("w", [opening("a", 0), opening("a", 2)])]),
    "Identificador o tipo de abertura inválido.",
  ],
  ["opening poking out", () => docWith([wall("w", [opening("a", 3.1)])]), "La abertura debe caber dentro del muro."],
  [
    "overlapping openings",
    () => docWith([wall("w", [opening("a", 0), opening("b", 0.5)])]),
    "Las aberturas no pueden superponerse.",
  ],
  ["301 steps", () => withParams("stair", { steps: 301 }), "Número de peldaños inválido."],
  ["two segments", () => withParams("cylinder", { segments: 2 }), "Segmentos inválidos."],
  ["regions not one per triangle", () => mesh({ faceRegions61: [0, 1] }), "Regiones de malla inválidas."],
  [
    "positions not a multiple of 9",
    () => mesh({ positions: [0, 0, 0, 1, 0, 0] }),
    "Malla inválida o demasiado grande.",
  ],
  [
    "coordinate beyond 1e6",
    () => mesh({ positions: [0, 0, 0, 1, 0, 0, 0, 2e6, 0] }),
    "Malla inválida o demasiado grande.",
  ],
  ["index out of range", () => mesh({ indices: [0, 1, 3] }), "Índices inválidos."],
  ["colours of another length", () => mesh({ colors: [1, 1, 1] }), "Colores de malla inválidos."],
  ["line of one point", () => withParams("line", { points: [[0, 0, 0]] }), "Línea inválida."],
  [
    "line point of two numbers",
    () =>
      withParams("line", {
        points: [
          [0, 0, 0],
          [1, 1],
        ],
      }),
    "Línea inválida.",
  ],
  ["dimension offset NaN", () => withParams("dimension", { offset: null }), "Cota inválida."],
  ["group children not a list", () => withParams("group", { children: {} }), "Grupo inválido."],
  [
    "bad child",
    () => withParams("group", { children: [obj("box", "c", { h: 0 })] }),
    "h: usa un valor entre 0 y 100 000 m.",
  ],
  ["layer without id", () => ({ ...newDocument(), layers: [{ name: "x" }] }), "Capas inválidas."],
  [
    "grid step 0",
    () => ({ ...newDocument(), settings: { grid: 0 } }),
    "Paso de imán: usa un valor entre 0 y 100 000 m.",
  ],
  ["working height beyond 1e5", () => ({ ...newDocument(), settings: { elevation: 100001 } }), "Elevación inválida."],
  ["empty level list", () => ({ ...newDocument(), settings: { levels23: [] } }), "Usa de 1 a 100 niveles."],
  [
    "repeated level name",
    () => ({
      ...newDocument(),
      settings: {
        levels23: [
          { name: "P1", z: 0 },
          { name: " P1 ", z: 3 },
        ],
      },
    }),
    "Niveles: nombres únicos y cotas válidas en metros.",
  ],
];

test("every validate message is reached, one bad document each", () => {
  for (const [name, make, message] of BAD_DOCUMENTS) {
    assert.throws(
      () => validate(make()),
      (error) => {
        assert.equal(error.message, message, name);
        return true;
      },
      name,
    );
  }
});

test("validate returns a normalised copy and leaves its argument alone", () => {
  const input = docWith(
    [
      obj("box", "a", {}, { name: "", layer: "", visible: 0 }),
      obj("profile", "p", {
        points: [
          [0, 0],
          [0, 1],
          [1, 1],
          [1, 0],
          [0, 0],
        ],
      }),
    ],
    {
      name: "",
      units: "yd",
      layers: [{ id: "L", name: "", visible: "no", locked: 1 }],
      views: "x",
      settings: { snap: false, visual09: { style: "neon", azimuth: 400, intensity: "x" } },
    },
  );
  const frozen = JSON.stringify(input);
  const out = validate(input);
  assert.equal(JSON.stringify(input), frozen);
  assert.equal(out.name, "Proyecto");
  assert.equal(out.units, "m");
  assert.deepEqual(out.layers, [{ id: "L", name: "L", visible: true, locked: false }]);
  assert.deepEqual(out.views, []);
  assert.equal(out.objects[0].name, "box");
  assert.equal(out.objects[0].layer, "base");
  assert.equal(out.objects[1].params.points.length, 4);
  assert.equal(out.settings.snap, false);
  assert.equal(out.settings.grid, 0.1);
  assert.deepEqual(out.settings.visual09, {
    style: "material",
    azimuth: 360,
    elevation: 45,
    intensity: 3.2,
    ambient: 2.2,
    sun: true,
    shadows: true,
  });
  assert.deepEqual(validate({ ...newDocument(), layers: [] }).layers, [
    { id: "base", name: "General", visible: true, locked: false },
  ]);
  assert.equal(validate({ ...newDocument(), name: "x".repeat(300) }).name.length, 200);
});

test("records owned by other subsystems pass unchanged until their validator registers", () => {
  const road = { axis: [[0, 0]], width: 7 };
  const doc = docWith([obj("group", "g", { road20: road, earthwork21: { sections: 3 } })]);
  assert.deepEqual(validate(doc).objects[0].params.road20, road);
  const seen = [];
  registerValidator("road20", (record, context) => {
    seen.push(context.object.id);
    if (record.width > 6) throw new Error("Ancho de vía fuera de rango.");
    return record;
  });
  registerValidator("earthwork21", (record) => ({ ...record, sections: record.sections * 2 }));
  try {
    throwsMessage(assert, () => validate(doc), "Ancho de vía fuera de rango.");
    doc.objects[0].params.road20.width = 5;
    const out = validate(doc);
    assert.equal(out.objects[0].params.earthwork21.sections, 6);
    assert.equal(doc.objects[0].params.earthwork21.sections, 3);
    assert.deepEqual(seen, ["g", "g"]);
  } finally {
    unregisterValidator("road20");
    unregisterValidator("earthwork21");
  }
});

test("a record's validator sees its own object and depth, nested or beside another", () => {
  const roadGroup = (id, children = []) => obj("group", id, { road20: { width: 5 }, children });
  const doc = docWith([
    obj("group", "top", { children: [roadGroup("a"), obj("box", "b"), roadGroup("c", [roadGroup("d")])] }),
    roadGroup("e"),
  ]);
  const seen = [];
  registerValidator("road20", (record, context) => {
    assert.equal(context.params, context.object.params);
    assert.equal(context.document.objects.length, 2);
    seen.push([context.object.id, context.depth]);
    return record;
  });
  try {
    validate(doc);
  } finally {
    unregisterValidator("road20");
  }
  assert.deepEqual(seen, [
    ["a", 2],
    ["c", 2],
    ["d", 3],
    ["e", 1],
  ]);
});

test("price rows go through the registered price check", () => {
  const doc = docWith([], { collaboration70: { projectId: "p", revision: 0, prices: [{ code: "A" }] } });
  // The price base's own check is registered with the model.
  throwsMessage(assert, () => validate(doc), "Base de precios inválida.");
  registerValidator("prices", (rows) => {
    if (!rows.every((row) => row.unit)) throw new Error("Partida sin unidad.");
    return rows;
  });
  try {
    throwsMessage(assert, () => validate(doc), "Partida sin unidad.");
  } finally {
    registerValidator("prices", validatePriceBase);
  }
});

test("a profile of 10,000 points with its hole counted is accepted and kept whole", () => {
  // The outline is a comb whose teeth overlap each other along X, the hard case for a crossing test.
  const teeth = 2250;
  const points = [[-1, 0]];
  for (let k = 0; k < teeth; k++) {
    points.push([50, 2 * k], [50, 2 * k + 1]);
    if (k < teeth - 1) points.push([0, 2 * k + 1], [0, 2 * k + 2]);
  }
  points.push([-1, 2 * teeth - 1]);
  const hole = circle(1000, 0.4).map(([x, y]) => [x - 0.5, y + 10]);
  const out = validate(withParams("profile", { points, holes: [hole] }));
  assert.equal(out.objects[0].params.points.length, 9000);
  assert.equal(out.objects[0].params.holes[0].length, 1000);
});
