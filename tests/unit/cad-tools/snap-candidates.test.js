import assert from "node:assert/strict";
import { test } from "node:test";
import { snapCandidate } from "../../../web/ulmacad/editor/src/snap/candidates.js";
import { SnapIndex } from "../../../web/ulmacad/editor/src/snap/spatial-index.js";
import { defaultDrafting } from "../../../web/ulmacad/editor/src/snap/drafting-preferences.js";

// At 10 pixels per unit the default 12-pixel capture radius is 1.2 drawing units.
const PPU = 10;
const ALL_OFF = Object.fromEntries(["osEnd", "osMid", "osCenter", "osExtension"].map((flag) => [flag, false]));

function snap(objects, p, { prefs = {}, start = null, excluded = null, hidden = [] } = {}) {
  const index = new SnapIndex();
  index.sync(objects, 0);
  return snapCandidate(p, {
    objects,
    index,
    prefs: { ...defaultDrafting(), ...prefs },
    pixelsPerUnit: PPU,
    isVisible: (e) => (e.cadLayout == null || e.cadLayout === "Model") && !hidden.includes(e.layer),
    excluded,
    start,
  });
}

const line = (ax, ay, bx, by, extra = {}) => ({ type: "line", a: { x: ax, y: ay }, b: { x: bx, y: by }, ...extra });
const near = (actual, expected) =>
  assert.ok(
    Math.abs(actual.x - expected.x) < 1e-9 && Math.abs(actual.y - expected.y) < 1e-9,
    JSON.stringify({ actual, expected }),
  );

test("cada tipo de referencia sobre un dibujo pequeño", () => {
  const circle = { type: "circle", a: { x: 0, y: 0 }, b: { x: 5, y: 0 } };
  const rows = [
    // [name, objects, cursor, options, expected type, expected point]
    ["punto final de línea", [line(0, 0, 10, 0)], { x: 9.5, y: 0.3 }, {}, "PUNTO FINAL", { x: 10, y: 0 }],
    ["punto medio de línea", [line(0, 0, 10, 0)], { x: 5.2, y: 0.3 }, {}, "PUNTO MEDIO", { x: 5, y: 0 }],
    ["centro de círculo", [circle], { x: 0.4, y: -0.3 }, {}, "CENTRO", { x: 0, y: 0 }],
    [
      "esquina de rectángulo",
      [{ type: "rect", a: { x: 0, y: 0 }, b: { x: 4, y: 3 } }],
      { x: 4.3, y: -0.2 },
      {},
      "PUNTO FINAL",
      { x: 4, y: 0 },
    ],
    [
      "medio del lado de cierre",
      [
        {
          type: "polygon",
          pts: [
            { x: 0, y: 0 },
            { x: 4, y: 0 },
            { x: 4, y: 4 },
          ],
        },
      ],
      { x: 2.2, y: 2.1 },
      {},
      "PUNTO MEDIO",
      { x: 2, y: 2 },
    ],
    [
      "extremos de arco",
      [
        {
          type: "arc",
          pts: [
            { x: -5, y: 0 },
            { x: 0, y: 5 },
            { x: 5, y: 0 },
          ],
        },
      ],
      { x: 5.5, y: 0.4 },
      {},
      "PUNTO FINAL",
      { x: 5, y: 0 },
    ],
    ["cuadrante", [circle], { x: 0.3, y: 4.6 }, { ...ALL_OFF, osQuadrant: true }, "CUADRANTE", { x: 0, y: 5 }],
    [
      "cuadrante de elipse",
      [{ type: "ellipse", a: { x: 0, y: 0 }, b: { x: 4, y: 2 } }],
      { x: 4.3, y: 0.2 },
      { ...ALL_OFF, osQuadrant: true },
      "CUADRANTE",
      { x: 4, y: 0 },
    ],
    [
      "intersección",
      [line(0, 0, 10, 10), line(0, 10, 10, 0)],
      { x: 5.4, y: 4.8 },
      { ...ALL_OFF, osIntersection: true },
      "INTERSECCIÓN",
      { x: 5, y: 5 },
    ],
    [
      "intersección línea–círculo exacta",
      [circle, line(-10, 3, 10, 3)],
      { x: 4.2, y: 3.3 },
      { ...ALL_OFF, osIntersection: true },
      "INTERSECCIÓN",
      { x: 4, y: 3 },
    ],
    [
      "más cercano en línea",
      [line(0, 0, 10, 0)],
      { x: 3.3, y: 0.5 },
      { ...ALL_OFF, osNearest: true },
      "MÁS CERCANO",
      { x: 3.3, y: 0 },
    ],
    [
      "más cercano en círculo",
      [circle],
      { x: 0, y: -5.6 },
      { ...ALL_OFF, osNearest: true },
      "MÁS CERCANO",
      { x: 0, y: -5 },
    ],
    [
      "centro geométrico de rectángulo",
      [{ type: "rect", a: { x: 0, y: 0 }, b: { x: 2, y: 1 } }],
      { x: 1.1, y: 0.6 },
      { ...ALL_OFF, osGeom: true },
      "CENTRO GEOMÉTRICO",
      { x: 1, y: 0.5 },
    ],
    [
      "centroide de polígono",
      [
        {
          type: "polygon",
          pts: [
            { x: 0, y: 0 },
            { x: 3, y: 0 },
            { x: 0, y: 3 },
          ],
        },
      ],
      { x: 1.2, y: 0.8 },
      { ...ALL_OFF, osGeom: true },
      "CENTRO GEOMÉTRICO",
      { x: 1, y: 1 },
    ],
    [
      "inserción de texto",
      [{ type: "text", a: { x: 2, y: 2 }, text: "A" }],
      { x: 2.5, y: 2.5 },
      { ...ALL_OFF, osInsertion: true },
      "INSERCIÓN",
      { x: 2, y: 2 },
    ],
    [
      "tangente desde el punto inicial",
      [circle],
      { x: 3.1, y: 4.2 },
      { ...ALL_OFF, osTangent: true, start: { x: 10, y: 0 } },
      "TANGENTE",
      { x: 2.5, y: Math.sqrt(18.75) },
    ],
    ["extensión de línea", [line(0, 0, 10, 0)], { x: 14, y: 0.5 }, {}, "EXTENSIÓN", { x: 14, y: 0 }],
    [
      "intersección aparente",
      [line(0, 0, 4, 0), line(10, 3, 10, 10)],
      { x: 10.3, y: 0.4 },
      { ...ALL_OFF, osApparent: true },
      "INTERSECCIÓN APARENTE",
      { x: 10, y: 0 },
    ],
    [
      "perpendicular desde el punto inicial",
      [line(0, 0, 10, 0)],
      { x: 4.4, y: 0.3 },
      { ...ALL_OFF, osPerpendicular: true, start: { x: 4, y: 6 } },
      "PERPENDICULAR",
      { x: 4, y: 0 },
    ],
  ];
  for (const [name, objects, cursor, options, type, point] of rows) {
    const { start, ...prefs } = options;
    const found = snap(objects, cursor, { prefs, start });
    assert.ok(found, `${name}: sin candidato`);
    assert.equal(found.type, type, name);
    near(found.point, point);
  }
});

test("empate exacto: gana la entidad anterior de la lista", () => {
  const objects = [line(-5, 1, 0, 1), line(2, 1, 8, 1)];
  const found = snap(objects, { x: 1, y: 1 });
  near(found.point, { x: 0, y: 1 });
  const swapped = snap([objects[1], objects[0]], { x: 1, y: 1 });
  near(swapped.point, { x: 2, y: 1 });
});

test("la candidata más cercana gana sea cual sea su tipo", () => {
  // Endpoint 0.5 units (5 px) away, intersection 0.3 units (3 px) away.
  const objects = [line(0, 0, 10, 0), line(4.7, -5, 4.7, 5)];
  const cursor = { x: 4.4, y: 0 };
  const found = snap([line(3.9, 0, 3.9, 0.0001), ...objects], cursor, { prefs: { osIntersection: true } });
  assert.equal(found.type, "INTERSECCIÓN");
  near(found.point, { x: 4.7, y: 0 });
});

test("extensión solo lejos de los extremos; el extremo gana dentro del radio", () => {
  const objects = [line(0, 0, 10, 0)];
  assert.equal(snap(objects, { x: 13, y: 0.2 }).type, "EXTENSIÓN");
  const ext = snap(objects, { x: 13, y: 0.2 });
  near(ext.origin, { x: 10, y: 0 });
  assert.equal(snap(objects, { x: -3, y: 0.2 }).origin.x, 0);
  assert.equal(snap(objects, { x: 10.9, y: 0.1 }).type, "PUNTO FINAL");
});

test("el más cercano nunca gana con un punto final, medio o centro dentro del radio", () => {
  const objects = [line(0, 0, 10, 0), { type: "circle", a: { x: 20, y: 0 }, b: { x: 21, y: 0 } }];
  const prefs = { osNearest: true };
  assert.equal(snap(objects, { x: 9.2, y: 0.1 }, { prefs }).type, "PUNTO FINAL");
  assert.equal(snap(objects, { x: 5.9, y: 0.1 }, { prefs }).type, "PUNTO MEDIO");
  assert.equal(snap(objects, { x: 20.2, y: 0.9 }, { prefs }).type, "CENTRO");
  assert.equal(snap(objects, { x: 7.5, y: 0.1 }, { prefs }).type, "MÁS CERCANO");
});

test("tangente y perpendicular no dan nada sin punto inicial", () => {
  const objects = [{ type: "circle", a: { x: 0, y: 0 }, b: { x: 5, y: 0 } }, line(-10, -8, 10, -8)];
  const prefs = { ...ALL_OFF, osTangent: true, osPerpendicular: true };
  assert.equal(snap(objects, { x: 2.5, y: 4.3 }, { prefs }), null);
  assert.equal(snap(objects, { x: 0.2, y: -8.1 }, { prefs }), null);
});

test("papel, capas ocultas, excluidas y OSNAP apagado no atraen el cursor", () => {
  const cursor = { x: 10.2, y: 0.1 };
  assert.equal(snap([line(0, 0, 10, 0, { cadLayout: "Presentación1" })], cursor), null);
  assert.equal(snap([line(0, 0, 10, 0, { layer: "Muros" })], cursor, { hidden: ["Muros"] }), null);
  assert.equal(snap([line(0, 0, 10, 0)], cursor, { excluded: 0 }), null);
  assert.equal(snap([line(0, 0, 10, 0)], cursor, { excluded: new Set([0]) }), null);
  assert.equal(snap([line(0, 0, 10, 0)], cursor, { prefs: { osnapOn: false } }), null);
  assert.ok(snap([line(0, 0, 10, 0, { cadLayout: "Model" })], cursor));
});

test("fuera del radio de captura no hay candidata", () => {
  assert.equal(snap([line(0, 0, 10, 0)], { x: 5, y: 1.3 }, { prefs: { osExtension: false } }), null);
});
