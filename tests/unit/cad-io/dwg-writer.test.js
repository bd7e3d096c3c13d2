// DWG files written by our module (the built vendor/dwg/ loader and WebAssembly) opened by two
// independent readers and by our own: the same entities per kind, the same layers and colours,
// the same coordinates.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { before, test } from "node:test";
import { LibreDwg } from "@mlightcad/libredwg-web";
import { parseDxfEntities } from "../../../web/ulmacad/editor/src/io/dxf-reader.js";
import { writeDxf } from "../../../web/ulmacad/editor/src/io/dxf-writer.js";
import { dxfEntities } from "./dxf-entities.js";

const root = fileURLToPath(new URL("../../../", import.meta.url));
const build = process.env.KORVADELO_BUILD || join(root, "build");
const require = createRequire(import.meta.url);

let dwg;
let dxfrw;
before(async () => {
  const vendor = join(build, "web/ulmacad/editor/vendor/dwg");
  dwg = await import(pathToFileURL(join(vendor, "ulmacad_dwg.js")).href);
  await dwg.default({ wasmBinary: readFileSync(join(vendor, "ulmacad_dwg_bg.wasm")) });
  const createModule = require("@mlightcad/libdxfrw-web/dist/libdxfrw.js");
  dxfrw = await createModule();
});

const close = (a, b) => Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b));

const countBy = (list, kindOf) => {
  const out = {};
  for (const e of list) out[kindOf(e)] = (out[kindOf(e)] || 0) + 1;
  return out;
};

/** LibreDWG's reading of a file: the drawing and the error code (0: nothing questioned). */
async function libredwg(bytes) {
  const lib = await LibreDwg.create(join(root, "node_modules/@mlightcad/libredwg-web/wasm/"));
  // Read through the file call itself, which hands back the code that dwg_read_data only logs
  const file = "written.dwg";
  lib.FS.writeFile(file, bytes);
  const { error, data } = lib.dwg_read_file(file);
  lib.FS.unlink(file);
  const db = lib.convert(data);
  lib.dwg_free(data);
  return { error, db };
}

const DXFRW_KIND = {
  DRW_Line: "LINE",
  DRW_Point: "POINT",
  DRW_Circle: "CIRCLE",
  DRW_Arc: "ARC",
  DRW_Ellipse: "ELLIPSE",
  DRW_Text: "TEXT",
  DRW_MText: "MTEXT",
  DRW_LWPolyline: "LWPOLYLINE",
  DRW_Hatch: "HATCH",
  DRW_Solid: "SOLID",
  DRW_3Dface: "3DFACE",
};

function libdxfrw(bytes) {
  const database = new dxfrw.DRW_Database();
  const handler = new dxfrw.DRW_FileHandler();
  handler.database = database;
  const reader = new dxfrw.DRW_DwgR(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  reader.read(handler, false);
  const error = reader.getError().value;
  reader.delete();
  const entities = [];
  const list = database.mBlock.entities;
  for (let i = 0; i < list.size(); i++) {
    const e = list.get(i);
    entities.push({ kind: DXFRW_KIND[e.constructor.name] || e.constructor.name, base: e.basePoint });
  }
  const layers = [];
  for (let i = 0; i < database.layers.size(); i++) layers.push(database.layers.get(i).name);
  handler.delete();
  database.delete();
  return { error, entities, layers };
}

const P = (x, y) => ({ x, y });
const square = [P(0, 0), P(4, 0), P(4, 3), P(0, 3)];

// Drawings from the editor's own DXF writer, one per kind it writes, and DXF written by hand
// for what the editor does not produce (bulges, widths, SOLID, 3DFACE, indexed layer colours).
const DRAWINGS = [
  {
    name: "line on a coloured layer, in metres",
    units: 6,
    doc: { units: "m", objects: [{ type: "line", a: P(1.25, 2), b: P(10, -3.5), layer: "Muros", color: "#ff0000" }] },
  },
  { name: "point", doc: { units: "m", objects: [{ type: "point", a: P(5, 6) }] } },
  { name: "circle", doc: { units: "mm", objects: [{ type: "circle", a: P(1, 1), b: P(3.5, 1) }] }, units: 4 },
  { name: "arc", doc: { units: "m", objects: [{ type: "arc", pts: [P(1, 0), P(0, 1), P(-1, 0)] }] } },
  { name: "ellipse", doc: { units: "m", objects: [{ type: "ellipse", a: P(0, 0), b: P(4, 2) }] } },
  {
    name: "texts: single line and paragraph",
    doc: {
      units: "m",
      objects: [
        { type: "text", a: P(1, 2), text: "Cota ñandú", textHeightWorld: 0.25, textRotation: 30 },
        { type: "text", a: P(3, 4), text: "Uno\nDos", textHeightWorld: 0.3 },
      ],
    },
  },
  {
    name: "polylines, polygons and rectangles",
    doc: {
      units: "cm",
      objects: [
        { type: "polyline", pts: [P(0, 0), P(1.5, 2), P(3, -1)], layer: "Ejes" },
        { type: "polygon", pts: square },
        { type: "rect", a: P(10, 10), b: P(12, 15) },
      ],
    },
    units: 5,
  },
  {
    name: "hatches: solid and pattern",
    doc: {
      units: "m",
      objects: [
        { type: "polygon", pts: square, solidFill: true, hatchPattern: "SOLID" },
        { type: "polygon", pts: square.map((p) => P(p.x + 10, p.y)), hatchPattern: "ANSI31", hatchAngle: 30 },
      ],
    },
  },
];

const handDxf = (tables, entities, units = 4) =>
  [
    [0, "SECTION"], [2, "HEADER"], [9, "$INSUNITS"], [70, units], [0, "ENDSEC"],
    [0, "SECTION"], [2, "TABLES"], [0, "TABLE"], [2, "LAYER"], ...tables, [0, "ENDTAB"], [0, "ENDSEC"],
    [0, "SECTION"], [2, "ENTITIES"], ...entities, [0, "ENDSEC"], [0, "EOF"],
  ] // prettier-ignore
    .map(([c, v]) => `${c}\r\n${v}\r\n`)
    .join("");

DRAWINGS.push(
  {
    name: "bulges and widths, closed",
    units: 4,
    dxf: handDxf(
      [],
      [
        [0, "LWPOLYLINE"], [8, "0"], [90, 3], [70, 1],
        [10, 0], [20, 0], [42, 0.5], [10, 2], [20, 0], [40, 0.1], [41, 0.2], [10, 2], [20, 2],
      ], // prettier-ignore
    ),
  },
  {
    name: "SOLID and 3DFACE",
    units: 4,
    dxf: handDxf(
      [],
      [
        [0, "SOLID"], [8, "0"], [10, 0], [20, 0], [11, 1], [21, 0], [12, 0], [22, 1], [13, 1], [23, 1],
        [0, "3DFACE"], [8, "0"], [10, 0], [20, 0], [30, 1], [11, 1], [21, 0], [31, 2], [12, 1], [22, 1], [32, 3],
        [13, 0], [23, 1], [33, 3],
      ], // prettier-ignore
    ),
  },
  {
    name: "layers with indexed colours, true colour on an entity",
    units: 6,
    dxf: handDxf(
      [
        [0, "LAYER"], [2, "0"], [70, 0], [62, 7],
        [0, "LAYER"], [2, "Rojo"], [70, 0], [62, 1],
        [0, "LAYER"], [2, "Azul"], [70, 0], [62, 5],
      ], // prettier-ignore
      [
        [0, "LINE"], [8, "Rojo"], [10, 0], [20, 0], [11, 1], [21, 1],
        [0, "LINE"], [8, "Azul"], [420, 0x12ab34], [440, 33554560], [10, 2], [20, 2], [11, 3], [21, 1e6],
      ], // prettier-ignore
      6,
    ),
    layerColors: { Rojo: 1, Azul: 5 },
    trueColor: 0x12ab34,
    transparency: 33554560,
  },
  {
    name: "hatch at 50 % opacity",
    doc: {
      units: "m",
      objects: [{ type: "polygon", pts: square, solidFill: true, hatchPattern: "SOLID", hatchOpacity: 0.5 }],
    },
    transparency: 0x02000000 + 128,
  },
  {
    // The object map takes several parts, and one text's strings need the long size form
    name: "thousands of lines and a very long paragraph",
    doc: {
      units: "m",
      objects: [
        ...Array.from({ length: 2500 }, (_, i) => ({ type: "line", a: P(i, 0), b: P(i + 0.5, 2) })),
        {
          type: "text",
          a: P(0, -5),
          text: `${"Muro de carga ".repeat(200)}\n${"ñ".repeat(2100)}`,
          textHeightWorld: 0.2,
        },
      ],
    },
  },
);

/** Bulge, start and end width of each vertex of a source LWPOLYLINE (0 when not given). */
function sourceVertexShape(e) {
  const out = [];
  for (const [code, value] of e.codes) {
    if (code === 10) out.push([0, 0, 0]);
    const at = { 42: 0, 40: 1, 41: 2 }[code];
    if (at !== undefined && out.length) out.at(-1)[at] = Number(value);
  }
  return out;
}

/** The coordinates of an entity as the independent reader names them, in DXF group order. */
function coordinates(e) {
  switch (e.type) {
    case "LINE":
      return [e.startPoint.x, e.startPoint.y, e.endPoint.x, e.endPoint.y];
    case "CIRCLE":
      return [e.center.x, e.center.y, e.radius];
    case "ARC":
      return [e.center.x, e.center.y, e.radius];
    case "POINT":
      return [e.position.x, e.position.y];
    case "ELLIPSE":
      return [e.center.x, e.center.y, e.majorAxisEndPoint.x, e.majorAxisEndPoint.y];
    case "TEXT":
      return [e.startPoint.x, e.startPoint.y];
    case "MTEXT":
      return [e.insertionPoint.x, e.insertionPoint.y];
    case "LWPOLYLINE":
      return e.vertices.flatMap((v) => [v.x, v.y]);
    default:
      return null;
  }
}

function sourceCoordinates(e) {
  const get = (code) => e.codes.filter(([c]) => c === code).map(([, v]) => Number(v));
  const first = (code) => get(code)[0];
  switch (e.type) {
    case "LINE":
      return [first(10), first(20), first(11), first(21)];
    case "CIRCLE":
    case "ARC":
      return [first(10), first(20), first(40)];
    case "POINT":
    case "TEXT":
    case "MTEXT":
      return [first(10), first(20)];
    case "ELLIPSE":
      return [first(10), first(20), first(11), first(21)];
    case "LWPOLYLINE":
      return get(10).flatMap((x, i) => [x, get(20)[i]]);
    default:
      return null;
  }
}

for (const drawing of DRAWINGS) {
  test(`written DWG read by the independent readers and by ours: ${drawing.name}`, async () => {
    const dxf = drawing.dxf || writeDxf(drawing.doc);
    const bytes = dwg.dxf_to_dwg(new TextEncoder().encode(dxf));
    assert.equal(new TextDecoder().decode(bytes.slice(0, 6)), "AC1032");
    const source = dxfEntities(dxf);
    const want = countBy(source, (e) => e.type);

    const { error, db } = await libredwg(bytes);
    assert.equal(error, 0, "libredwg-web: error code");
    assert.deepEqual(
      countBy(db.entities, (e) => e.type),
      want,
      "libredwg-web: entities per kind",
    );
    source.forEach((e, i) => {
      const theirs = coordinates(db.entities[i]);
      const ours = sourceCoordinates(e);
      if (!ours) return;
      assert.equal(theirs.length, ours.length, `${e.type} ${i}`);
      theirs.forEach((v, k) => assert.ok(close(v, ours[k]), `${e.type} ${i}: ${v} ≠ ${ours[k]}`));
    });
    // Texts keep every character, long paragraphs included (their chunks 3, then 1)
    source.forEach((e, i) => {
      if (e.type !== "TEXT" && e.type !== "MTEXT") return;
      const text = e.codes.filter(([c]) => c === 3 || c === 1).map(([, v]) => v);
      assert.equal(db.entities[i].text, text.join(""), `${e.type} ${i}: text`);
    });
    // Lightweight polylines keep each vertex's bulge and widths, and whether they are closed
    source.forEach((e, i) => {
      if (e.type !== "LWPOLYLINE") return;
      const theirs = db.entities[i];
      // widths are left out when no vertex has any
      const shape = theirs.vertices.map((v) => [v.bulge ?? 0, v.startWidth ?? 0, v.endWidth ?? 0]);
      assert.deepEqual(shape, sourceVertexShape(e), `LWPOLYLINE ${i}: bulges and widths`);
      const closed = (Number(e.codes.find(([c]) => c === 70)?.[1]) || 0) & 1;
      assert.equal(Boolean(theirs.flag & 512), Boolean(closed), `LWPOLYLINE ${i}: closed`);
    });
    const layerNames = new Set(db.tables.LAYER.entries.map((l) => l.name));
    for (const e of source) assert.ok(layerNames.has(e.codes.find(([c]) => c === 8)[1]), "layer kept");
    for (const [name, index] of Object.entries(drawing.layerColors || {}))
      assert.equal(db.tables.LAYER.entries.find((l) => l.name === name).colorIndex, index, name);
    if (drawing.trueColor !== undefined)
      assert.ok(
        db.entities.some((e) => e.color === drawing.trueColor),
        "true colour kept",
      );
    if (drawing.units !== undefined) assert.equal(db.header.INSUNITS, drawing.units);
    if (drawing.transparency !== undefined) {
      // The transparency word follows the true colour in the entity's colour
      assert.ok(
        // libredwg-web hands the kind (2: by value) and the alpha apart
        db.entities.some((e) => e.transparencyType * 0x1000000 + e.transparency === drawing.transparency),
        "libredwg-web: transparency",
      );
      const read = new TextDecoder().decode(dwg.dwg_to_dxf(bytes));
      assert.match(read, new RegExp(`\\r?\\n\\s*440\\r?\\n${drawing.transparency}\\r?\\n`), "our reader: 440");
    }
    // The model and one paper layout, each tied both ways to its block record, and the
    // viewport record programs open the model with.
    const layouts = db.objects.LAYOUT.map((l) => [l.layoutName, l.tabOrder, l.ownerHandle]);
    assert.deepEqual(layouts, [
      ["Model", 0, "E"],
      ["Presentación1", 1, "E"],
    ]);
    const records = db.tables.BLOCK_RECORD.entries.map((r) => [r.name, r.layout]);
    const layoutOf = Object.fromEntries(db.objects.LAYOUT.map((l) => [l.layoutName, l.handle]));
    assert.deepEqual(records.slice(0, 2), [
      ["*Model_Space", layoutOf.Model],
      ["*Paper_Space", layoutOf["Presentación1"]],
    ]);
    assert.deepEqual(
      db.tables.VPORT.entries.map((v) => [v.name, v.viewHeight, v.aspectRatio]),
      [["*Active", 10, 1.5]],
    );
    // Header strings in their order: a missing one shifts every later one
    assert.deepEqual([db.header.MENU, db.header.PROJECTNAME, db.header.FINGERPRINTGUID], [".", "", ""]);
    const dims = db.tables.DIMSTYLE.entries;
    assert.deepEqual(
      dims.map((d) => [d.name, d.DIMTXSTY, d.DIMATFIT, d.DIMMZF]),
      [["Standard", 0x11, 3, 100]],
      "the Standard dimension style and its text style",
    );

    // libdxfrw-web does not hand over hatches read from DWG files; every other kind it must
    const other = libdxfrw(bytes);
    // libdxfrw stops at the same place in our files as in a file saved by AutoCAD 2018
    assert.equal(other.error, libdxfrw(readFileSync(join(root, "tests/fixtures/dwg/empty.dwg"))).error);
    const wantNoHatch = { ...want };
    delete wantNoHatch.HATCH;
    const theirs = countBy(
      other.entities.filter((e) => e.kind !== "HATCH"),
      (e) => e.kind,
    );
    assert.deepEqual(theirs, wantNoHatch, "libdxfrw-web: entities per kind");
    for (const e of source) assert.ok(other.layers.includes(e.codes.find(([c]) => c === 8)[1]));

    const back = parseDxfEntities(new TextDecoder().decode(dwg.dwg_to_dxf(bytes)));
    const front = parseDxfEntities(dxf);
    assert.deepEqual(
      countBy(back.entities, (e) => e.type),
      countBy(front.entities, (e) => e.type),
      "our reader: entities per kind",
    );
  });
}

test("dxf_to_dwg refuses empty and unreadable input with its messages", () => {
  assert.throws(() => dwg.dxf_to_dwg(new Uint8Array(0)), { message: "El DXF está vacío" });
  assert.throws(() => dwg.dxf_to_dwg(new TextEncoder().encode("0\nSECTION\nx\n")), {
    message: /^No se pudo leer el DXF: /,
  });
  const tooBig = new Uint8Array(104857601);
  assert.throws(() => dwg.dxf_to_dwg(tooBig), { message: "El DXF supera el límite de 100 MB" });
});
