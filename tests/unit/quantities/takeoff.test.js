// Quantity takeoff on small models whose quantities are known by hand.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { assemblyPreset } from "../../../web/src/geometry/index.js";
import {
  takeoff,
  closedMeshVolume,
  parametricVolume,
  projectStats,
} from "../../../web/src/geometry/quantities/index.js";

const close = (actual, expected, message, eps = 1e-9) =>
  assert.ok(Math.abs(actual - expected) <= eps, `${message}: ${actual} ≉ ${expected}`);

function doc(...objects) {
  const d = newDocument();
  d.objects.push(...objects);
  return d;
}

const door = () => ({ id: "p1", kind: "door", offset: 1, width: 0.9, height: 2.1, sill: 0, angle: 0 });
const wall = (extra = {}, params = {}) =>
  makeObject("wall", { length: 5, h: 2.8, thickness: 0.18, openings: [door()], ...params }, extra);

test("muro 5 × 2,8 con puerta 0,9 × 2,1: 12,11 m² netos, 1,89 m² de aberturas; escalado ×2 en X lo dobla", () => {
  const rows = [
    [{}, { area: 12.11, openingArea: 1.89, length: 5, volume: 12.11 * 0.18 }],
    [{ scale: [2, 1, 1] }, { area: 24.22, openingArea: 3.78, length: 10, volume: 2 * 12.11 * 0.18 }],
    // Turned and moved: nothing changes; scaled across its thickness only the volume does.
    [
      { rot: [0, 0, 1.2], pos: [3, 4, 5] },
      { area: 12.11, openingArea: 1.89, length: 5, volume: 12.11 * 0.18 },
    ],
    [{ scale: [1, 3, 1] }, { area: 12.11, openingArea: 1.89, length: 5, volume: 3 * 12.11 * 0.18 }],
  ];
  for (const [extra, expected] of rows) {
    const [element] = takeoff(doc(wall(extra))).elements;
    assert.equal(element.category, "Muro");
    assert.equal(element.openings, 1);
    for (const [k, v] of Object.entries(expected)) close(element[k], v, `${JSON.stringify(extra)} ${k}`, 1e-9);
  }
});

test("un muro por capas de 0,18 m da tres filas de material que suman su volumen, cada una con su área neta", () => {
  const layered = wall({ bim: { level: "Planta baja" } }, { layers: assemblyPreset("wall") });
  const result = takeoff(doc(layered));
  const [element] = result.elements;
  assert.equal(element.layers.length, 3);
  close(
    element.layers.reduce((s, l) => s + l.volume, 0),
    element.volume,
    "suma de capas",
  );
  for (const layer of element.layers) close(layer.area, 12.11, layer.name);
  // Two plaster layers share one material row of the level; brick is the other.
  assert.deepEqual(
    result.materials.map((m) => [m.level, m.material, m.name, m.count]),
    [
      ["Planta baja", "plaster", "Enlucido", 1],
      ["Planta baja", "brick", "Mampostería", 1],
    ],
  );
  close(result.materials[0].area, 2 * 12.11, "área de enlucidos");
});

test("una merma del 10 % multiplica áreas y volúmenes de material por 1,1 y deja los elementos igual", () => {
  const model = doc(wall(), makeObject("slab", { w: 4, d: 3, h: 0.2 }));
  const plain = takeoff(model);
  const wasted = takeoff(model, { waste: 10 });
  assert.deepEqual(wasted.elements, plain.elements);
  wasted.materials.forEach((m, i) => {
    close(m.orderArea, plain.materials[i].area * 1.1, m.name, 1e-12);
    close(m.orderVolume, plain.materials[i].volume * 1.1, m.name, 1e-12);
  });
  for (const bad of [-1, 101, Number.NaN, "10", Infinity]) {
    assert.throws(() => takeoff(model, { waste: bad }), { message: "Usa una merma entre 0 y 100 %." }, String(bad));
  }
});

test("un grupo «Columna» con una línea y una caja mide la caja; con una escalera se omite", () => {
  const box = makeObject("box", { w: 0.3, d: 0.3, h: 3 }, { material: "concrete", scale: [1, 1, 2] });
  const line = makeObject("line", {
    points: [
      [0, 0, 0],
      [1, 0, 0],
    ],
  });
  const column = makeObject(
    "group",
    { children: [line, box] },
    { name: "Pilar", bim: { category: "Columna", level: "Planta baja" } },
  );
  const stair = makeObject("stair");
  const broken = makeObject("group", { children: [box, stair] }, { name: "Pilar roto", bim: { category: "Columna" } });
  const result = takeoff(doc(column, broken));
  assert.equal(result.elements.length, 1);
  close(result.elements[0].volume, 0.3 * 0.3 * 6, "volumen de la caja escalada");
  assert.deepEqual(result.skipped, ["Pilar roto"]);
  assert.deepEqual(
    result.materials.map((m) => [m.material, m.area]),
    [["concrete", 0]],
  );
});

function cube(side, removeOne = false) {
  const s = side;
  const positions = [0, 0, 0, s, 0, 0, s, s, 0, 0, s, 0, 0, 0, s, s, 0, s, s, s, s, 0, s, s];
  const indices = [
    0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7,
  ];
  return { positions, indices: removeOne ? indices.slice(3) : indices, colors: [] };
}

test("un cubo cerrado de lado 2 clasificado «Columna» mide 8 m³ y va a meshOnly; sin un triángulo se omite", () => {
  const closed = makeObject("mesh", cube(2), { name: "Cubo", bim: { category: "Columna" } });
  const open = makeObject("mesh", cube(2, true), { name: "Cubo abierto", bim: { category: "Columna" } });
  const result = takeoff(doc(closed, open));
  assert.equal(result.elements.length, 1);
  close(result.elements[0].volume, 8, "volumen", 1e-9);
  assert.deepEqual(result.meshOnly, ["Cubo"]);
  assert.deepEqual(result.skipped, ["Cubo abierto"]);
});

test("volumen de malla cerrada: orientación, conchas y mallas defectuosas", () => {
  const c = cube(2);
  const inverted = { positions: c.positions, indices: c.indices.map((_, i, a) => a[i - (i % 3) + [0, 2, 1][i % 3]]) };
  const shifted = cube(1).positions.map((x, i) => x + (i % 3 === 0 ? 5 : 0));
  const two = {
    positions: [...c.positions, ...shifted],
    indices: [...c.indices, ...cube(1).indices.map((v) => v + 8)],
  };
  const mixed = { positions: two.positions, indices: [...c.indices, ...inverted.indices.map((v) => v + 8)] };
  const rows = [
    ["cubo", c, 8],
    ["cubo invertido", inverted, 8],
    ["dos conchas", two, 9],
    ["conchas de signo opuesto", mixed, null],
    ["abierto", cube(2, true), null],
    ["índice fuera de rango", { positions: c.positions, indices: [...c.indices.slice(3), 0, 1, 99] }, null],
    ["coordenada no finita", { positions: [...c.positions.slice(1), Infinity], indices: c.indices }, null],
    ["pocas posiciones", { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0] }, null],
    ["triángulo degenerado", { positions: c.positions, indices: [...c.indices, 0, 0, 1] }, null],
    // The same edge run twice in one direction (two coincident cubes) is not a closed surface.
    ["cubo duplicado", { positions: c.positions, indices: [...c.indices, ...c.indices] }, null],
  ];
  for (const [name, params, expected] of rows) {
    const v = closedMeshVolume(params);
    if (expected === null) assert.equal(v, null, name);
    else close(v, expected, name, 1e-9);
  }
});

test("volúmenes paramétricos por tipo", () => {
  const rows = [
    [makeObject("box", { w: 2, d: 3, h: 4 }), 24],
    [makeObject("cylinder", { r: 1, h: 2 }), 2 * Math.PI],
    [makeObject("roof", { w: 4, d: 5, h: 1, thickness: 0.2 }), 4],
    [
      makeObject("profile", {
        points: [
          [0, 0],
          [4, 0],
          [4, 4],
          [0, 4],
        ],
        holes: [
          [
            [1, 1],
            [2, 1],
            [2, 2],
            [1, 2],
          ],
        ],
        h: 0.5,
      }),
      7.5,
    ],
    [makeObject("stair"), null],
    [makeObject("furniture", { kind: "sofa" }), null],
  ];
  for (const [object, expected] of rows) {
    const v = parametricVolume(object);
    if (expected === null) assert.equal(v, null, object.type);
    else close(v, expected, object.type, 1e-9);
  }
});

test("alcance, niveles heredados, capas ocultas, omitidos y filas por nivel y categoría", () => {
  const a = wall({ name: "A", bim: { level: "Planta baja" } });
  const hidden = wall({ name: "Oculto", visible: false });
  const onHiddenLayer = wall({ name: "En capa oculta", layer: "oculta" });
  const inner = makeObject("slab", { w: 2, d: 2, h: 0.1 }, { name: "Losa" });
  const group = makeObject("group", { children: [inner] }, { name: "Grupo", bim: { level: "Planta alta" } });
  const sofa = makeObject("furniture", { kind: "sofa" });
  const box = makeObject("box", {}, { name: "Caja suelta" });
  const d = doc(a, hidden, onHiddenLayer, group, sofa, box);
  d.layers.push({ id: "oculta", name: "Oculta", visible: false, locked: false });
  const visible = takeoff(d);
  assert.deepEqual(
    visible.elements.map((e) => [e.name, e.level]),
    [
      ["A", "Planta baja"],
      ["Grupo / Losa", "Planta alta"],
    ],
  );
  assert.deepEqual(visible.skipped, ["Caja suelta"], "el mueble no se lista");
  assert.equal(takeoff(d, { scope: "all" }).elements.length, 4);
  assert.deepEqual(
    takeoff(d, { scope: "selection", selection: [group.id] }).elements.map((e) => e.name),
    ["Grupo / Losa"],
  );
  assert.deepEqual(
    takeoff(d, { scope: "all", level: "Sin nivel" }).elements.map((e) => e.name),
    ["Oculto", "En capa oculta"],
  );
  assert.deepEqual(
    visible.groups.map((g) => [g.level, g.category, g.count]),
    [
      ["Planta baja", "Muro", 1],
      ["Planta alta", "Losa", 1],
    ],
  );
  close(visible.totals.area, 12.11 + 4, "total de áreas");
  assert.equal(visible.totals.openings, 1);
});

test("cajas clasificadas: área de losa, cara de muro, longitud de viga y de pilar", () => {
  const box = (category) => makeObject("box", { w: 4, d: 0.5, h: 3 }, { bim: { category } });
  const rows = [
    ["Piso", { area: 2, length: 0 }],
    ["Muro", { area: 12, length: 4 }],
    ["VIGA de borde", { area: 0, length: 4 }],
    ["Zapata", { area: 0, length: 3 }],
  ];
  for (const [category, expected] of rows) {
    const [e] = takeoff(doc(box(category))).elements;
    for (const [k, v] of Object.entries(expected)) close(e[k], v, `${category} ${k}`);
    close(e.volume, 6, `${category} volumen`);
  }
});

test("generadores: la zona da área sin filas de material; la rampa, volumen y una fila de hormigón", () => {
  const zone = makeObject(
    "group",
    { children: [], generator23: { kind: "zone", length: 5, width: 4 } },
    { name: "Sala", bim: { category: "Zona" } },
  );
  const ramp = makeObject(
    "group",
    { children: [], generator23: { kind: "ramp", length: 6, width: 1.2, height: 0.5, thickness: 0.12 } },
    { name: "Rampa", bim: { category: "Rampa" } },
  );
  const result = takeoff(doc(zone, ramp));
  close(result.elements[0].area, 20, "zona");
  assert.equal(result.elements[0].layers.length, 0);
  close(result.elements[1].volume, 6 * 1.2 * (0.12 + 0.25), "rampa");
  close(result.elements[1].length, 6, "rampa");
  assert.deepEqual(
    result.materials.map((m) => [m.material, m.name]),
    [["concrete", "Hormigón"]],
  );
});

test("estadísticas del proyecto: triángulos, volumen encerrado por las mallas y área de perfiles y losas", () => {
  const box = makeObject("box", { w: 2, d: 3, h: 4 }, { scale: [2, 1, 1], rot: [0, 0, 0.7] });
  const slab = makeObject("slab", { w: 5, d: 4, h: 0.2 }, { scale: [1, -2, 1] });
  const flat = makeObject("profile", {
    points: [
      [0, 0],
      [3, 0],
      [3, 3],
      [0, 3],
    ],
    h: 0,
  });
  const line = makeObject("line", {
    points: [
      [0, 0, 0],
      [1, 0, 0],
    ],
  });
  const hidden = makeObject("box", {}, { layer: "oculta" });
  const stats = projectStats([box, slab, flat, line, hidden], [{ id: "oculta", visible: false }]);
  assert.equal(stats.objects, 3);
  assert.equal(stats.triangles, 12 + 12 + 2);
  close(stats.volume, 48 + 8, "volumen", 1e-4);
  close(stats.area, 40 + 9, "área", 1e-9);
});
