// Parametric studies, offsets, sweeps and path division.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import { buildStudy, checkStudy, regenerateStudy, shellMesh } from "../../../web/src/geometry/studies/studies.js";
import { offsetConvexContour, offsetObject } from "../../../web/src/geometry/studies/offset.js";
import { dividePath, divisionCrosses, sweep } from "../../../web/src/geometry/studies/sweep.js";

const near = (a, b, eps = 1e-9) => Math.abs(a - b) < eps;
const RANGE = "Usa medidas de 0.30–60 m, 2–64 piezas, espesor desde 0.03 m y giro de −180 a 180°.";

test("celosía de 12 lamas en 4 m: la primera en x = 0 y la última en 3.88, dentro del ancho", () => {
  const g = buildStudy({ kind: "screen", width: 4, count: 12, thickness: 0.12 });
  const xs = g.params.children.map((c) => c.pos[0]);
  assert.equal(xs.length, 12);
  assert.equal(xs[0], 0);
  assert.ok(near(xs[11], 3.88));
  assert.ok(near(xs[11] + g.params.children[11].params.w, 4));
  assert.equal(g.name, "Celosía de lamas");
  assert.equal(g.params.generator18.kind, "screen");
});

test("volumen por niveles con giro 90 y 5 plantas: 0°, 22.5°, 45°, 67.5° y 90° alrededor del centro", () => {
  const g = buildStudy({ kind: "tower", width: 4, depth: 3, height: 3, count: 5, twist: 90 });
  const plates = g.params.children;
  assert.deepEqual(
    plates.map((p) => Math.round(((p.rot[2] * 180) / Math.PI) * 1000) / 1000),
    [0, 22.5, 45, 67.5, 90],
  );
  for (const p of plates) {
    // The plate's centre (its corner plus the turned half diagonal) is the footprint's centre.
    const a = p.rot[2];
    const cx = p.pos[0] + 2 * Math.cos(a) - 1.5 * Math.sin(a);
    const cy = p.pos[1] + 2 * Math.sin(a) + 1.5 * Math.cos(a);
    assert.ok(near(cx, 2) && near(cy, 1.5), `${cx}, ${cy}`);
  }
  assert.ok(near(plates[4].pos[2], 3 - 0.12));
});

function closedShell(mesh) {
  const ix = mesh.params.indices;
  const edges = new Map();
  for (let i = 0; i < ix.length; i += 3) {
    for (const [a, b] of [
      [ix[i], ix[i + 1]],
      [ix[i + 1], ix[i + 2]],
      [ix[i + 2], ix[i]],
    ])
      edges.set(a + ">" + b, (edges.get(a + ">" + b) ?? 0) + 1);
  }
  for (const [key, n] of edges) {
    const [a, b] = key.split(">");
    if (n !== 1 || edges.get(b + ">" + a) !== 1) return false;
  }
  return true;
}

test("hiperboloide sin giro y cintura 0.45: su sección más estrecha, 0.45 del ancho, a media altura; cáscaras cerradas", () => {
  const r = checkStudy({
    kind: "hyperboloid",
    width: 4,
    depth: 4,
    height: 6,
    count: 16,
    thickness: 0.1,
    twist: 0,
    waist: 0.45,
  });
  const mesh = shellMesh(r, 0);
  const p = mesh.params.positions;
  const byHeight = new Map();
  // Outer layer only (first half of the vertices).
  for (let i = 0; i < p.length / 2; i += 3) {
    const z = Math.round(p[i + 2] * 1000) / 1000;
    byHeight.set(z, Math.max(byHeight.get(z) ?? 0, Math.hypot(p[i], p[i + 1])));
  }
  const [narrowZ, narrowR] = [...byHeight].sort((a, b) => a[1] - b[1])[0];
  assert.equal(narrowZ, 3);
  assert.ok(near(2 * narrowR, 0.45 * 4, 1e-5), String(narrowR));
  assert.ok(closedShell(mesh), "hiperboloide cerrado");
  const hypar = buildStudy({ kind: "hypar", count: 10 }).params.children[0];
  assert.ok(closedShell(hypar), "paraboloide cerrado");
  for (const kind of ["screen", "pergola", "tower", "wave", "hyperboloid", "hypar"]) {
    const doc = newDocument();
    doc.objects = [buildStudy({ kind, count: 6, twist: 30 })];
    assert.doesNotThrow(() => validate(doc), kind);
  }
});

test("límites del estudio", () => {
  const rows = [
    [{ kind: "dome" }, RANGE],
    [{ width: 0.2 }, RANGE],
    [{ height: 61 }, RANGE],
    [{ count: 1 }, RANGE],
    [{ count: 3.5 }, RANGE],
    [{ thickness: 0.02 }, RANGE],
    [{ width: 0.6, thickness: 0.25 }, RANGE],
    [{ twist: 181 }, RANGE],
    [{ waist: 0.1 }, "Cintura: usa una proporción entre 0.15 y 0.95."],
    [
      { kind: "hyperboloid", width: 2, depth: 2, thickness: 0.3, waist: 0.3 },
      "Reduce el espesor o aumenta la cintura del hiperboloide.",
    ],
  ];
  for (const [record, message] of rows) assert.throws(() => checkStudy(record), { message }, JSON.stringify(record));
  const doc = newDocument();
  const g = buildStudy({});
  g.params.generator18.count = 100;
  doc.objects = [g];
  assert.throws(() => validate(doc), { message: RANGE });
});

test("editar un estudio conserva id, nombre, colocación y acabado; bloqueado se rechaza", () => {
  const g = buildStudy(
    { kind: "wave" },
    { name: "Mi onda", pos: [1, 2, 0], rot: [0, 0, 1], color: "#123456", layer: "l1" },
  );
  const edited = regenerateStudy(g, { ...g.params.generator18, count: 5 });
  assert.deepEqual(
    [edited.id, edited.name, edited.pos, edited.rot, edited.color, edited.layer],
    [g.id, "Mi onda", g.pos, g.rot, "#123456", "l1"],
  );
  assert.equal(edited.params.children.length, 5);
  assert.throws(() => regenerateStudy({ ...g, locked: true }, g.params.generator18), {
    message: "El conjunto está bloqueado.",
  });
});

test("contorno paralelo: cuadrado de 3 m a 3.3 m, colapso con −1.6, L no convexa, aristas colineales", () => {
  const square = [
    [0, 0],
    [3, 0],
    [3, 3],
    [0, 3],
  ];
  const grown = offsetConvexContour(square, 0.15);
  const xs = grown.map((p) => p[0]);
  const ys = grown.map((p) => p[1]);
  assert.ok(near(Math.max(...xs) - Math.min(...xs), 3.3) && near(Math.max(...ys) - Math.min(...ys), 3.3));
  assert.ok(near(Math.min(...xs), -0.15));
  assert.throws(() => offsetConvexContour(square, -1.6), { message: "El desplazamiento colapsa el perfil." });
  const shrunk = offsetConvexContour(square, -1.4);
  assert.ok(near(Math.max(...shrunk.map((p) => p[0])) - Math.min(...shrunk.map((p) => p[0])), 0.2));
  const ell = [
    [0, 0],
    [2, 0],
    [2, 1],
    [1, 1],
    [1, 2],
    [0, 2],
  ];
  assert.throws(() => offsetConvexContour(ell, 0.1), { message: "Este contorno paralelo admite perfiles convexos." });
  assert.throws(() => offsetConvexContour(square, 0), { message: "Indica una distancia distinta de cero." });
  // A clockwise square is normalised first and grows all the same.
  assert.ok(near(Math.min(...offsetConvexContour([...square].reverse(), 0.15).map((p) => p[1])), -0.15));
  const profile = makeObject("profile", {
    points: square,
    holes: [
      [
        [1, 1],
        [2, 1],
        [2, 2],
        [1, 2],
      ],
    ],
    h: 1,
  });
  const offset = offsetObject(profile, 0.1);
  assert.notEqual(offset.id, profile.id);
  assert.equal(offset.name, "Perfil · offset");
  assert.ok(near(Math.min(...offset.params.holes[0].map((p) => p[0])), 1.1), "el hueco se encoge");
  assert.throws(() => offsetObject(makeObject("box", {}), 0.1), {
    message: "Selecciona un perfil convexo, una línea o un recorrido horizontal.",
  });
});

test("offset de una polilínea en L: conserva el ángulo recto y la esquina se mueve 0.5·√2 en diagonal", () => {
  const line = makeObject("line", {
    points: [
      [0, 0, 1],
      [10, 0, 1],
      [10, 10, 1],
    ],
  });
  const [a, corner, b] = offsetObject(line, 0.5).params.points;
  assert.deepEqual(a, [0, 0.5, 1]);
  assert.ok(near(corner[0], 9.5) && near(corner[1], 0.5) && corner[2] === 1);
  assert.ok(near(Math.hypot(corner[0] - 10, corner[1]), 0.5 * Math.SQRT2));
  assert.deepEqual(b, [9.5, 10, 1]);
  const rows = [
    [
      [
        [0, 0, 0],
        [1, 0, 1],
      ],
      "Offset en planta necesita un trazado horizontal.",
    ],
    [
      [
        [0, 0, 0],
        [0, 0, 0],
        [1, 0, 0],
      ],
      "El trazado tiene puntos repetidos.",
    ],
    [
      [
        [0, 0, 0],
        [2, 0, 0],
        [1, 0, 0],
      ],
      "El trazado vuelve sobre sí mismo.",
    ],
    [
      [
        [0, 0, 0],
        [10, 0, 0],
        [0, 0.1, 0],
      ],
      "La esquina es demasiado aguda. Reduce la distancia o divide el trazado.",
    ],
  ];
  for (const [points, message] of rows) {
    assert.throws(() => offsetObject(makeObject("line", { points }), 0.5), { message }, message);
  }
});

test("dividir una línea de 10 m en 4 partes marca 2.5, 5 y 7.5 m", () => {
  const points = dividePath(
    [
      [0, 0, 0],
      [4, 0, 0],
      [4, 6, 0],
    ],
    4,
  );
  assert.deepEqual(points, [
    [2.5, 0, 0],
    [4, 1, 0],
    [4, 3.5, 0],
  ]);
  const line = makeObject(
    "line",
    {
      points: [
        [0, 0, 0],
        [10, 0, 0],
      ],
    },
    { name: "Eje", pos: [1, 0, 0] },
  );
  const group = divisionCrosses(line, 4);
  assert.equal(group.name, "Divisiones de Eje");
  assert.deepEqual(group.pos, [1, 0, 0]);
  assert.equal(group.params.children.length, 6);
  assert.deepEqual(group.params.children[0].params.points, [
    [2.45, 0, 0],
    [2.55, 0, 0],
  ]);
  assert.equal(group.params.children[0].color, "#185be8");
  assert.throws(() => dividePath(line.params.points, 129), { message: "Usa de 2 a 128 divisiones." });
  assert.throws(() => dividePath([[0, 0, 0]], 4), { message: "Selecciona un trazado válido." });
  assert.throws(
    () =>
      dividePath(
        [
          [0, 0, 0],
          [0, 0, 0.0005],
        ],
        4,
      ),
    { message: "El trazado es demasiado corto." },
  );
});

test("Sígueme: tubo y perfil rectangular a lo largo de una L, con sus rechazos", () => {
  const path = [
    [0, 0, 0],
    [4, 0, 0],
    [4, 3, 0],
  ];
  const tube = sweep(path, { shape: "circle", width: 0.2, height: 0.2 });
  assert.equal(tube.name, "Sígueme · tubo");
  assert.equal(tube.params.indices.length, 0);
  assert.equal(tube.params.positions.length % 9, 0);
  const p = tube.params.positions;
  let maxX = -Infinity;
  for (let i = 0; i < p.length; i += 3) maxX = Math.max(maxX, p[i]);
  assert.ok(maxX > 4 && maxX < 4.2, String(maxX));
  assert.equal(sweep(path, { shape: "rect", width: 0.3, height: 0.1 }).name, "Sígueme · perfil rectangular");
  const doc = newDocument();
  doc.objects = [tube];
  assert.doesNotThrow(() => validate(doc));
  const rows = [
    [[[0, 0, 0]], {}, "Elige un recorrido de 2 a 500 puntos."],
    [path, { width: 100 }, "Medidas del perfil entre 0.001 y 100 m."],
    [
      [
        [0, 0, 0],
        [1, Number.NaN, 0],
      ],
      {},
      "Recorrido inválido.",
    ],
    [
      [
        [0, 0, 0],
        [0, 0, 0],
        [1, 0, 0],
      ],
      {},
      "El recorrido contiene puntos repetidos.",
    ],
  ];
  for (const [points, options, message] of rows) assert.throws(() => sweep(points, options), { message });
});
