import assert from "node:assert/strict";
import { test } from "node:test";
import { applyLevels, deriveLevelLink, parseLevelsText, ProjectModel } from "../../../web/src/model/index.js";
import { docWith, obj, opening, throwsMessage, wall } from "./fixtures.js";

const LEVELS = [
  { name: "Planta baja", z: 0 },
  { name: "Planta alta", z: 3 },
];
const link = (baseOffset = 0, topOffset = -0.2) => ({
  bim: { level: "Planta baja", link31: { base: "Planta baja", top: "Planta alta", baseOffset, topOffset } },
});

test("the level text is one 'nombre;cota' per line", () => {
  assert.deepEqual(parseLevelsText(" Sótano ; -3,2\n\nPlanta baja;0\r\nCubierta;6.5 "), [
    { name: "Sótano", z: -3.2 },
    { name: "Planta baja", z: 0 },
    { name: "Cubierta", z: 6.5 },
  ]);
  const rows = [
    ["Planta baja", "Usa nombre;cota."],
    ["Planta;0;1", "Usa nombre;cota."],
    ["", "Usa de 1 a 100 niveles."],
    [Array.from({ length: 101 }, (_, i) => `N${i};${i}`).join("\n"), "Usa de 1 a 100 niveles."],
    ["A;0\nA;3", "Niveles: nombres únicos y cotas válidas en metros."],
    ["A;tres", "Niveles: nombres únicos y cotas válidas en metros."],
    [";3", "Niveles: nombres únicos y cotas válidas en metros."],
    ["A;100001", "Niveles: nombres únicos y cotas válidas en metros."],
    [`${"n".repeat(81)};0`, "Niveles: nombres únicos y cotas válidas en metros."],
  ];
  for (const [text, message] of rows) throwsMessage(assert, () => parseLevelsText(text), message);
});

test("deriving a link measures the wall against its two levels", () => {
  const w = wall("w", [], { h: 2.8 }, { pos: [0, 0, 0.1] });
  assert.deepEqual(deriveLevelLink(w, LEVELS, "Planta baja", "Planta alta"), {
    base: "Planta baja",
    top: "Planta alta",
    baseOffset: 0.1,
    topOffset: 0.1 + 2.8 - 3,
  });
  const rows = [
    [{ rot: [1e-7, 0, 0] }, "Planta baja", "Planta alta", "El vínculo requiere un muro vertical sin volteo."],
    [{ scale: [1, 1, -1] }, "Planta baja", "Planta alta", "El vínculo requiere un muro vertical sin volteo."],
    [{}, "Planta alta", "Planta baja", "El nivel superior debe estar por encima del nivel base."],
    [{}, "Planta baja", "Planta baja", "El nivel superior debe estar por encima del nivel base."],
    [{}, "Planta baja", "Ático", "El nivel superior debe estar por encima del nivel base."],
  ];
  for (const [extra, base, top, message] of rows) {
    throwsMessage(assert, () => deriveLevelLink({ ...w, ...extra }, LEVELS, base, top), message);
  }
});

test("every change re-derives the links of walls and their level", () => {
  const model = new ProjectModel(docWith([wall("w", [], { h: 2.8 }, link())]));
  model.mutate("Subir muro", (doc) => (doc.objects[0].pos = [0, 0, 0.5]));
  assert.deepEqual(model.get("w").bim.link31, {
    base: "Planta baja",
    top: "Planta alta",
    baseOffset: 0.5,
    topOffset: 0.5 + 2.8 - 3,
  });
  const before = JSON.stringify(model.doc);
  throwsMessage(
    assert,
    () => model.mutate("Tumbar muro", (doc) => (doc.objects[0].rot = [0.3, 0, 0])),
    "El vínculo requiere un muro vertical sin volteo.",
  );
  assert.equal(JSON.stringify(model.doc), before);
});

test("saving levels re-places linked walls and moves assigned elements as one change", () => {
  const doc = docWith([
    wall("linked", [], { h: 2.8 }, link(0, -0.2)),
    obj("box", "mueble", {}, { pos: [0, 0, 3], bim: { level: "Planta alta" } }),
    obj("box", "suelo", {}, { pos: [0, 0, 0], bim: { level: "Planta baja" } }),
    obj("box", "libre", {}, { pos: [0, 0, 7] }),
  ]);
  const model = new ProjectModel(doc);
  let result;
  model.mutate("Definir niveles", (d) => {
    result = applyLevels(d, { levels: "Planta baja;0\nPlanta alta;3,5", active: "Planta alta", moveAssigned: true });
  });
  assert.equal(result.message, "1 muros vinculados actualizados; 1 piezas desplazadas.");
  assert.equal(model.get("linked").params.h, 3.3);
  assert.equal(model.get("mueble").pos[2], 3.5);
  assert.equal(model.get("suelo").pos[2], 0);
  assert.equal(model.get("libre").pos[2], 7);
  assert.equal(model.doc.settings.activeLevel23, "Planta alta");
  assert.equal(model.doc.settings.elevation, 3.5);
  assert.equal(model.undoStack.length, 1);
});

test("level changes that cannot be carried out are refused, naming the element", () => {
  const base = () => [
    wall("linked", [opening("v", 0, 1, { sill: 0.2, height: 2 })], { h: 2.8 }, { ...link(), name: "Muro A" }),
  ];
  const rows = [
    [
      "active name missing",
      base(),
      { levels: "Planta baja;0\nPlanta alta;3", active: "Ático" },
      "El nombre activo debe existir en la lista.",
    ],
    [
      "link levels gone",
      base(),
      { levels: "Planta baja;0\nCubierta;3", active: "Planta baja" },
      "Revisa los niveles del muro vinculado «Muro A».",
    ],
    [
      "openings no longer fit",
      base(),
      { levels: "Planta baja;0\nPlanta alta;2", active: "Planta baja" },
      "Las aberturas de «Muro A» no caben en la nueva altura.",
    ],
    [
      "height collapses",
      base(),
      { levels: "Planta baja;0\nPlanta alta;0,1", active: "Planta baja" },
      "Altura inválida en «Muro A».",
    ],
    [
      "locked wall would move",
      [wall("linked", [], { h: 2.8 }, { ...link(), name: "Muro A", locked: true })],
      { levels: "Planta baja;0\nPlanta alta;4", active: "Planta baja" },
      "Desbloquea «Muro A» y su capa antes de actualizar niveles.",
    ],
    [
      "leaning wall",
      [wall("linked", [], { h: 2.8 }, { ...link(), name: "Muro A", rot: [0, 0.2, 0] })],
      { levels: "Planta baja;0\nPlanta alta;4", active: "Planta baja" },
      "El muro «Muro A» debe permanecer vertical para usar el vínculo.",
    ],
    [
      "assigned level removed",
      [obj("box", "b", {}, { bim: { level: "Planta alta" } })],
      { levels: "Planta baja;0", active: "Planta baja", moveAssigned: true },
      "El nivel «Planta alta» tiene elementos asignados. Consérvalo o reasigna sus elementos antes de eliminarlo.",
    ],
    [
      "locked assigned element",
      [obj("box", "b", {}, { name: "Caja", locked: true, bim: { level: "Planta alta" } })],
      { levels: "Planta baja;0\nPlanta alta;4", active: "Planta baja", moveAssigned: true },
      "Desbloquea «Caja» y su capa antes de mover el nivel «Planta alta».",
    ],
    [
      "group mixing levels",
      [
        obj(
          "group",
          "g",
          { children: [obj("box", "c", {}, { bim: { level: "Planta baja" } })] },
          { name: "Conjunto", bim: { level: "Planta alta" } },
        ),
      ],
      { levels: "Planta baja;0\nPlanta alta;4", active: "Planta baja", moveAssigned: true },
      "El grupo «Conjunto» contiene elementos de otro nivel; sepáralos antes de moverlo.",
    ],
    [
      "beyond coordinate limit",
      [obj("box", "b", {}, { pos: [0, 0, 999999], bim: { level: "Planta alta" } })],
      { levels: "Planta baja;0\nPlanta alta;5", active: "Planta baja", moveAssigned: true },
      "El desplazamiento excede el límite de coordenadas.",
    ],
    [
      "assigning a linked wall",
      base(),
      { levels: "Planta baja;0\nPlanta alta;3", active: "Planta baja", assignIds: ["linked"] },
      "Desvincula los muros seleccionados antes de asignarlos manualmente.",
    ],
  ];
  for (const [name, objects, request, message] of rows) {
    const model = new ProjectModel(docWith(objects));
    const before = JSON.stringify(model.doc);
    assert.throws(
      () => model.mutate("Definir niveles", (d) => applyLevels(d, request)),
      (error) => error.message === message,
      name,
    );
    assert.equal(JSON.stringify(model.doc), before, name);
  }
});

test("assigning the selection puts it on the active level", () => {
  const model = new ProjectModel(docWith([obj("box", "a", {}, { pos: [1, 1, 9] }), obj("box", "b")]));
  let result;
  model.mutate("Definir niveles", (d) => {
    result = applyLevels(d, { levels: "Planta baja;0\nPlanta alta;3", active: "Planta alta", assignIds: ["a"] });
  });
  assert.deepEqual(model.get("a").pos, [1, 1, 3]);
  assert.equal(model.get("a").bim.level, "Planta alta");
  assert.equal(model.get("b").bim, undefined);
  assert.equal(result.message, "0 muros vinculados actualizados; 1 piezas desplazadas.");
});
