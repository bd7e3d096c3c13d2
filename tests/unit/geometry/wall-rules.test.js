// Opening rules, new walls and openings, and the layered wall's thickness rule.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  assemblyPreset,
  newOpening,
  openingDraft,
  openingKindDefaults,
  wallFromPoints,
  wallFromLength,
} from "../../../web/src/geometry/index.js";

const wallParams = (openings) => ({ length: 4, h: 2.8, thickness: 0.18, openings });
const window1 = { id: "a", kind: "window", offset: 1, width: 1, height: 1, sill: 1 };

const OPENING_CASES = [
  ["ventanas que comparten un borde", { kind: "window", offset: 2, width: 1, height: 1, sill: 1 }, null],
  ["una ventana encima de otra, tocándose", { kind: "window", offset: 1, width: 1, height: 0.5, sill: 2 }, null],
  ["solape de 1 mm en ambos ejes", { kind: "window", offset: 1.999, width: 1, height: 0.7, sill: 1.999 }, null],
  [
    "solape de 0.002 m en ambos ejes",
    { kind: "window", offset: 1.998, width: 1, height: 0.7, sill: 1.998 },
    "Las aberturas no pueden superponerse.",
  ],
  ["fin exactamente en el extremo del muro", { kind: "door", offset: 3, width: 1, height: 2.1, sill: 0 }, null],
  [
    "2e-5 más allá del extremo",
    { kind: "door", offset: 3.00002, width: 1, height: 2.1, sill: 0 },
    "La abertura debe caber dentro del muro.",
  ],
  [
    "más alta que el muro",
    { kind: "window", offset: 3, width: 0.5, height: 2, sill: 1 },
    "La abertura debe caber dentro del muro.",
  ],
  [
    "ancho cero",
    { kind: "window", offset: 3, width: 0, height: 1, sill: 1 },
    "Medida: usa un valor entre 0 y 100 000 m.",
  ],
  [
    "puerta abierta 181°",
    { kind: "door", offset: 3, width: 0.8, height: 2, sill: 0, angle: 181 },
    "Apertura de puerta: 0–180 grados.",
  ],
];

for (const [name, draft, message] of OPENING_CASES) {
  test(`nueva abertura: ${name}`, () => {
    const params = wallParams([window1]);
    if (message) assert.throws(() => newOpening(params, draft), { message });
    else {
      const opening = newOpening(params, draft);
      assert.match(opening.id, /^o[0-9a-z]{12}$/);
      assert.equal(opening.kind, draft.kind);
    }
  });
}

test("la abertura nueva parte de una puerta centrada en el toque y cambia de medidas con el tipo", () => {
  assert.deepEqual(openingDraft({ length: 4, h: 2.8 }, 1), {
    kind: "door",
    width: 0.9,
    offset: 0.55,
    angle: 45,
    height: 2.1,
    sill: 0,
  });
  // Near the end the door stays inside; a short wall gets a narrower door.
  assert.equal(openingDraft({ length: 4, h: 2.8 }, 3.9).offset, 3.1);
  const short = openingDraft({ length: 1, h: 2 });
  assert.equal(short.width, 0.6);
  assert.equal(short.height, 2);
  assert.deepEqual(openingKindDefaults("window", 2.8), { height: 1.2, sill: 0.9 });
  assert.deepEqual(openingKindDefaults("window", 1), { height: 1, sill: 0 });
  assert.deepEqual(openingKindDefaults("door", 1.8), { height: 1.8, sill: 0 });
  assert.equal(
    newOpening(wallParams([]), { kind: "window", offset: 0, width: 1, height: 1, sill: 1, angle: 45 }).angle,
    undefined,
  );
});

test("un muro por capas cuyas capas no suman su espesor se rechaza", () => {
  const doc = newDocument();
  const layered = makeObject("wall", { thickness: 0.18, layers: assemblyPreset("wall") });
  doc.objects.push(layered);
  assert.equal(validate(doc).objects[0].params.layers.length, 3);
  layered.params.layers[1].thickness = 0.16;
  assert.throws(() => validate(doc), { message: "El espesor total debe coincidir con la suma de las capas." });
});

test("muro nuevo por dos puntos: posición, giro, largo, capas de 18 cm y datos BIM", () => {
  const w = wallFromPoints([1, 1, 0.5], [1, 4, 9], { level: "Planta alta" });
  assert.deepEqual(w.pos, [1, 1, 0.5]);
  assert.ok(Math.abs(w.rot[2] - Math.PI / 2) < 1e-12);
  assert.equal(w.params.length, 3);
  assert.equal(w.params.thickness, 0.18);
  assert.equal(w.params.h, 2.8);
  assert.deepEqual(
    w.params.layers.map((l) => l.name),
    ["Enlucido exterior", "Núcleo de mampostería", "Enlucido interior"],
  );
  assert.deepEqual(w.bim, { category: "Muro", level: "Planta alta" });
  assert.equal(wallFromPoints([0, 0, 0], [2, 0, 0]).bim.level, "Planta baja");
  assert.throws(() => wallFromPoints([1, 1, 0], [1, 1, 0]), { message: "Medida: usa un valor entre 0 y 100 000 m." });
  const typed = wallFromLength([0, 0, 0], 5, 90, { wallType: { h: 3, thickness: 0.25, code: " M-01 " } });
  assert.ok(Math.abs(typed.params.length - 5) < 1e-12);
  assert.equal(typed.params.h, 3);
  assert.deepEqual(typed.params.layers, [
    { name: "Mampostería", thickness: 0.25, finish: "brick", material: "brick", color: "#bd8169" },
  ]);
  assert.equal(typed.bim.code, "M-01");
});
