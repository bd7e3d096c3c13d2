import assert from "node:assert/strict";
import { test } from "node:test";
import { zipSync, strToU8 } from "fflate";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import { IGZ_MESSAGES, readIgzDocument } from "../../../web/src/interchange/igz/igz-read.js";
import { IGZ_GEOMETRY_MESSAGES, triangulateFacePolygon } from "../../../web/src/interchange/igz/igz-geometry.js";
import { writeIgzDocument } from "../../../web/src/interchange/igz/igz-write.js";
import { convertBimWorkshop, WORKSHOP_MESSAGES } from "../../../web/src/interchange/igz/bim-workshop.js";
import { importModelFile, setImportReaders } from "../../../web/src/interchange/import-model.js";

const SQUARE = [
  [0, 0, 0],
  [1, 0, 0],
  [1, 1, 0],
  [0, 1, 0],
];
const igz = (scene, format = 1) => ({ igz_format: format, scene });
const area = (triangles) =>
  triangles.reduce((sum, [a, b, c]) => {
    const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
    const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    return sum + Math.hypot(...n) / 2;
  }, 0);

test("faces: collinear ones give nothing, vertical ones are triangulated, holes stay open", () => {
  assert.deepEqual(
    triangulateFacePolygon([
      [0, 0, 0],
      [1, 0, 0],
      [2, 0, 0],
    ]),
    [],
  );
  const vertical = triangulateFacePolygon([
    [0, 0, 0],
    [0, 1, 0],
    [0, 1, 1],
    [0, 0, 1],
  ]);
  assert.equal(vertical.length, 2);
  assert.ok(vertical.flat().every((p) => p[0] === 0));
  const outer = [
    [0, 0, 0],
    [2, 0, 0],
    [2, 2, 0],
    [0, 2, 0],
    [0, 0, 0],
  ];
  const hole = [
    [0.5, 0.5, 0],
    [0.5, 1.5, 0],
    [1.5, 1.5, 0],
    [1.5, 0.5, 0],
  ];
  assert.ok(Math.abs(area(triangulateFacePolygon(outer, [hole])) - 3) < 1e-9, "4 m² less the 1 m² hole");
});

test("nodes: faces give one mesh, edges alone give lines, the scene's own geometry comes first", () => {
  const doc = readIgzDocument(
    igz({
      layers: [{ name: "Muros", visible: false }],
      faces: [{ vertices: SQUARE }],
      groups: [
        {
          name: "Caja",
          layer: "Muros",
          faces: [{ vertices: SQUARE, color: [1, 0, 0] }],
          edges: [{ a: [0, 0, 0], b: [1, 0, 0] }],
        },
        {
          name: "Aristas",
          edges: [
            { a: [0, 0, 0], b: [1, 0, 0] },
            { a: [0, 0, 0], b: [0, 1, 0], hidden: true },
            { a: [0, 0, 0], b: [0, 0, 1] },
          ],
        },
        { layer: "Nueva", material: { color: [0, 0, 1] }, faces: [{ vertices: SQUARE }] },
      ],
    }),
  );
  assert.deepEqual(
    doc.objects.map((o) => [o.type, o.name, o.layer]),
    [
      ["mesh", "Geometría libre", "base"],
      ["mesh", "Caja", "Muros"],
      ["line", "Aristas · línea", "base"],
      ["line", "Aristas · línea", "base"],
      ["mesh", "Modelo Fendral", "Nueva"],
    ],
  );
  assert.deepEqual(doc.objects[1].params.colors.slice(0, 3), [1, 0, 0]);
  assert.deepEqual(
    doc.objects[4].params.colors.slice(0, 3),
    [0, 0, 1],
    "the node's material colours faces without one",
  );
  assert.deepEqual(
    doc.layers.map((l) => [l.id, l.visible]),
    [
      ["base", true],
      ["Muros", false],
      ["Nueva", true],
    ],
  );
});

test("depth, prototypes and placement", () => {
  const chain = (depth) => {
    let node = { name: "hoja", faces: [{ vertices: SQUARE }] };
    for (let i = 0; i < depth; i++) node = { name: "n" + i, children: [node] };
    return node;
  };
  assert.deepEqual(
    readIgzDocument(igz({ groups: [chain(16)] })).objects.map((o) => o.name),
    ["hoja"],
  );
  assert.throws(() => readIgzDocument(igz({ groups: [chain(17)] })), { message: IGZ_MESSAGES.depth });

  const move = (x) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1];
  const protos = {
    ventana: {
      name: "no cuenta",
      faces: [{ vertices: SQUARE }],
      children: [{ name: "marco", faces: [{ vertices: SQUARE }] }],
    },
  };
  const doc = readIgzDocument(
    igz({
      protos,
      groups: [{ name: "Planta", xform: move(10), children: [{ name: "V1", proto: "ventana", xform: move(5) }] }],
    }),
  );
  const [v1, marco] = doc.objects;
  assert.equal(v1.name, "V1");
  assert.equal(marco.name, "marco", "the prototype's children are walked");
  assert.equal(Math.min(...v1.params.positions.filter((_, i) => i % 3 === 0)), 15);
  assert.throws(() => readIgzDocument(igz({ groups: [{ proto: "falta" }] })), { message: IGZ_MESSAGES.proto });
  assert.throws(() => readIgzDocument(igz({ groups: [{ proto: "toString" }] })), { message: IGZ_MESSAGES.proto });
});

test("a prototype bomb stops at the file's budget instead of exhausting memory", () => {
  // Each level places the next prototype ten times: 10^8 instances if expanded.
  const protos = { p8: { faces: [{ vertices: SQUARE }] } };
  for (let i = 7; i >= 0; i--)
    protos["p" + i] = { children: Array.from({ length: 10 }, () => ({ proto: "p" + (i + 1) })) };
  assert.throws(() => readIgzDocument(igz({ protos, groups: [{ proto: "p0" }] })), { message: IGZ_MESSAGES.limit });
});

test("format and packed geometry failures", () => {
  const floats = new Float32Array([0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0]);
  const ints = new Int32Array([1, 4, 0, 1, 2, 3, 0, 1, 1, 2, 2, 3]);
  const flags = new Uint8Array([3, 1, 0, 0]);
  const member = new Uint8Array(floats.byteLength + ints.byteLength + flags.length);
  member.set(new Uint8Array(floats.buffer), 0);
  member.set(new Uint8Array(ints.buffer), 48);
  member.set(flags, 96);
  const geom = (arrays) => ({ member: "geom/0.bin", arrays, face_attrs: [{ color: [0, 1, 0] }] });
  const good = {
    pos: ["<f4", [4, 3], 0],
    ring_counts: ["<i4", [1], 48],
    ring_sizes: ["<i4", [1], 52],
    rings: ["<i4", [4], 56],
    face_attr: ["|u1", [1], 98],
    edges: ["<i4", [4], 72],
    edge_flags: ["|u1", [2], 96],
  };
  const entries = new Map([["geom/0.bin", member]]);
  const faces = readIgzDocument(igz({ groups: [{ name: "G", geom: geom(good) }] }), entries);
  const [packed] = faces.objects;
  assert.equal(packed.params.positions.length, 2 * 9, "one quad as two triangles");
  assert.deepEqual(packed.params.colors.slice(0, 3), [0, 1, 0]);
  const edgesOnly = { ...good, ring_counts: ["<i4", [0], 48] };
  const lines = readIgzDocument(igz({ groups: [{ name: "G", geom: geom(edgesOnly) }] }), entries);
  assert.equal(lines.objects.filter((o) => o.type === "line").length, 1, "flag 3 hides its edge, flag 1 does not");

  const rows = [
    [igz({}, 4), entries, IGZ_MESSAGES.format],
    [{ igz_format: 1 }, entries, IGZ_MESSAGES.format],
    [igz({ groups: [{ geom: geom(good) }] }), new Map(), IGZ_GEOMETRY_MESSAGES.missing],
    [igz({ groups: [{ geom: geom({ ...good, pos: ["<f8", [12], 0] }) }] }), entries, IGZ_GEOMETRY_MESSAGES.block],
    [igz({ groups: [{ geom: geom({ ...good, pos: ["<f4", [12], 90] }) }] }), entries, IGZ_GEOMETRY_MESSAGES.block],
    [igz({ groups: [{ geom: geom({ ...good, pos: ["<f4", [5000000], 0] }) }] }), entries, IGZ_GEOMETRY_MESSAGES.range],
    [igz({ groups: [{ geom: geom({ ...good, pos: ["<f4", [12], -4] }) }] }), entries, IGZ_GEOMETRY_MESSAGES.range],
    [igz({ groups: [{ geom: geom({ ...good, pos: ["<f4", [2, 3], 0] }) }] }), entries, IGZ_GEOMETRY_MESSAGES.range],
  ];
  for (const [json, kept, message] of rows) assert.throws(() => readIgzDocument(json, kept), { message });
});

test("a zipped IGZ goes through the dispatcher with its geometry members", async () => {
  setImportReaders({ igz: async (json, entries) => readIgzDocument(json, entries) });
  const zip = zipSync({
    "document.json": strToU8(JSON.stringify(igz({ units: { length: "mm" }, faces: [{ vertices: SQUARE }] }))),
  });
  const doc = await importModelFile("plano.igz", zip);
  assert.equal(doc.units, "mm");
  assert.equal(doc.name, "plano");
});

test("writing and reading keeps meshes, lines and each dimension's signed offset", () => {
  const box = makeObject("box", { w: 1, d: 1, h: 1 }, { name: "Caja" });
  const line = makeObject(
    "line",
    {
      points: [
        [0, 0, 0],
        [1, 0, 0],
        [1, 1, 0],
      ],
    },
    { name: "Eje" },
  );
  const dims = [0.4, -0.7].map((offset) => makeObject("dimension", { a: [0, 0, 0], b: [3, 4, 0], offset }));
  const doc = validate({ ...newDocument(), name: "Prueba", objects: [box, line, ...dims] });
  const written = writeIgzDocument(doc, doc.objects);
  assert.equal(written.igz_format, 1);
  assert.match(written.app_version, /^KORVADELO \d/);
  const [boxNode, lineNode] = written.scene.groups;
  assert.equal(boxNode.faces.length, 12);
  assert.equal(boxNode.edges.length, 12, "a box's feature edges");
  assert.equal(lineNode.edges.length, 2);
  const back = readIgzDocument(JSON.parse(JSON.stringify(written)));
  assert.deepEqual(
    back.objects.filter((o) => o.type === "dimension").map((o) => Math.round(o.params.offset * 1e9) / 1e9),
    [0.4, -0.7],
  );
  const mesh = back.objects.find((o) => o.name === "Caja");
  assert.equal(mesh.params.positions.length, 12 * 9);
});

const workshop = (
  elements,
  levels = [
    { id: "l1", name: "Baja", height: 3 },
    { id: "l2", name: "Alta", height: 3 },
  ],
) => ({
  schema: "korvadelo-bim-preview/1",
  name: "Taller",
  levels,
  elements,
});

test("the workshop file gives walls, slabs and columns on stacked levels", () => {
  const wall = (id, levelId) => ({
    id,
    levelId,
    type: "wall",
    x1: 0,
    y1: 0,
    x2: 4,
    y2: 0,
    thickness: 0.2,
    height: "auto",
  });
  const doc = convertBimWorkshop(
    workshop([
      { ...wall("m1", "l1"), openings: [{ kind: "door", offset: 1, width: 0.9, height: 2.1, sill: 0 }] },
      wall("m2", "l2"),
      { id: "s1", levelId: "l2", type: "slab", x: 0, y: 0, w: 4, d: 4, thickness: 0.2, baseOffset: -0.2 },
      { id: "c1", levelId: "l1", type: "column", x: 1, y: 1, width: 0.3, depth: 0.3 },
    ]),
  );
  const [m1, m2, s1, c1] = doc.objects;
  assert.equal(m1.params.h, 2.85);
  assert.deepEqual(m1.bim.link31 && [m1.bim.link31.base, m1.bim.link31.top], ["Baja", "Alta"]);
  assert.equal(m1.params.openings[0].id, "opening-0");
  assert.equal(m2.params.h, 2.85);
  assert.equal(m2.bim.link31, undefined, "no level above the top one");
  assert.equal(m2.pos[2], 3);
  assert.deepEqual([s1.type, s1.pos[2], s1.material], ["slab", 2.8, "concrete"]);
  assert.deepEqual([c1.type, c1.params.h, c1.bim.category], ["box", 3, "Columna"]);
  assert.deepEqual(doc.settings.levels23, [
    { name: "Baja", z: 0 },
    { name: "Alta", z: 3 },
  ]);
});

test("workshop files with faults are refused with their messages", () => {
  const many = Array.from({ length: 101 }, (_, i) => ({ id: "l" + i, name: "N" + i, height: 3 }));
  const slab = { id: "s1", levelId: "l1", type: "slab", x: 0, y: 0, w: 4, d: 4, thickness: 0.2 };
  const rows = [
    [workshop([], many), WORKSHOP_MESSAGES.root],
    [{ ...workshop([]), schema: "otro" }, WORKSHOP_MESSAGES.root],
    [
      workshop(
        [],
        [
          { id: "a", name: "X", height: 3 },
          { id: "b", name: " X ", height: 3 },
        ],
      ),
      WORKSHOP_MESSAGES.levels,
    ],
    [workshop([], [{ id: "a", name: "X", height: 0.1 }]), WORKSHOP_MESSAGES.levels],
    [workshop([slab]), WORKSHOP_MESSAGES.dimension + "s1"],
    [
      workshop([
        { ...slab, baseOffset: 0 },
        { ...slab, baseOffset: 0 },
      ]),
      WORKSHOP_MESSAGES.id,
    ],
    [workshop([{ ...slab, baseOffset: 0, levelId: "nada" }]), WORKSHOP_MESSAGES.level],
    [workshop([{ ...slab, baseOffset: 0, w: 1e6 }]), WORKSHOP_MESSAGES.dimension + "s1"],
    [
      workshop([{ id: "c", levelId: "l1", type: "column", x: 0, y: 0, width: 1, depth: 1, height: -1 }]),
      WORKSHOP_MESSAGES.height + "c",
    ],
    [
      workshop([{ id: "m", levelId: "l1", type: "wall", x1: 0, y1: 0, x2: 4, y2: 0, thickness: 0.2, openings: {} }]),
      WORKSHOP_MESSAGES.openings,
    ],
    [
      workshop([
        {
          id: "m",
          levelId: "l1",
          type: "wall",
          x1: 0,
          y1: 0,
          x2: 4,
          y2: 0,
          thickness: 0.2,
          openings: [{ kind: "hueco" }],
        },
      ]),
      WORKSHOP_MESSAGES.openingKind,
    ],
    [workshop([{ id: "x", levelId: "l1", type: "roof" }]), WORKSHOP_MESSAGES.type],
  ];
  for (const [file, message] of rows) assert.throws(() => convertBimWorkshop(file), { message }, message);
});
