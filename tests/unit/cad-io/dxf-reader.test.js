import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { decodeDxfFileBytes } from "../../../web/ulmacad/editor/src/io/dxf-decode.js";
import { parseDxfEntities } from "../../../web/ulmacad/editor/src/io/dxf-reader.js";
import { aciColor } from "../../../web/ulmacad/editor/src/io/dxf-colors.js";
import { cleanMText } from "../../../web/ulmacad/editor/src/io/dxf-text.js";
import { dxfFile, ezdxfPython, pairsText } from "./dxf-build.js";

const FIXTURES = fileURLToPath(new URL("../../fixtures/dxf/", import.meta.url));
const COUNTER = fileURLToPath(new URL("./ezdxf_count.py", import.meta.url));
const readFixture = (name) => parseDxfEntities(decodeDxfFileBytes(readFileSync(FIXTURES + name)));
const python = ezdxfPython();

const box = (pts) => ({
  w: Math.max(...pts.map((p) => p.x)) - Math.min(...pts.map((p) => p.x)),
  h: Math.max(...pts.map((p) => p.y)) - Math.min(...pts.map((p) => p.y)),
});

test("every corpus file reads without error and its model space count matches ezdxf's", { skip: !python }, () => {
  const files = readdirSync(FIXTURES).filter((f) => f.endsWith(".dxf") && !f.startsWith("fail-"));
  assert.ok(files.length >= 9);
  for (const f of files) {
    const r = readFixture(f);
    const model = r.entities.filter((e) => !e.cadLayout).length;
    const expected = JSON.parse(execFileSync(python, [COUNTER, FIXTURES + f], { encoding: "utf8" })).count;
    assert.equal(model, expected, f);
  }
});

test("corpus: the paper-space line, text and viewport land on Layout1 with the units of the file", () => {
  const r = readFixture("corpus-R2018.dxf");
  assert.equal(r.drawingUnits, "m");
  const paper = r.entities.filter((e) => e.cadLayout);
  assert.deepEqual(paper.map((e) => [e.type, e.cadLayout]).sort(), [
    ["line", "Layout1"],
    ["text", "Layout1"],
  ]);
  assert.equal(r.layoutViewports.length, 1);
  const vp = r.layoutViewports[0];
  assert.equal(vp.layout, "Layout1");
  assert.deepEqual([vp.width, vp.height, vp.viewHeight], [250, 180, 20]);
  assert.deepEqual(vp.viewCenter, { x: 10, y: 8 });
  assert.equal(r.layoutDefinitions[0].name, "Layout1");
  assert.equal(r.layoutDefinitions[0].source, "imported");
});

test("corpus: the block inserted with scale (2, 1) turns its circle of radius 0.1 into a 49-point polyline 0.4 × 0.2", () => {
  const r = readFixture("corpus-R2010.dxf");
  const polys = r.entities.filter((e) => e.type === "poly" && e.pts.length === 49 && e.groupId);
  assert.ok(polys.length >= 1);
  const b = box(polys[0].pts);
  assert.ok(Math.abs(b.w - 0.4) < 1e-9 && Math.abs(b.h - 0.2) < 1e-9, JSON.stringify(b));
  // the attribute of that reference replaces the definition with the same tag
  const group = r.entities.filter((e) => e.groupId === polys[0].groupId);
  const texts = group.filter((e) => e.type === "text");
  assert.deepEqual(
    texts.map((t) => [t.text, !!t.cadAttributeTemplate]),
    [["7", false]],
  );
});

test("code page: an R12 file in Windows-1252 reads its accented text", () => {
  const r = readFixture("pass-r12-ansi1252.dxf");
  assert.equal(r.entities[0].text, "Señal ñandú");
});

test("inches: the units warning is given and values stay as written", () => {
  const r = readFixture("pass-inches-warning.dxf");
  assert.equal(r.drawingUnits, undefined);
  assert.ok(r.importWarnings.includes("unidades DXF no admitidas; valores sin convertir"));
  assert.deepEqual(r.entities[0].b, { x: 12, y: 0 });
});

test("a hatch given only by the handle of a closed polyline is rebuilt from that polyline", () => {
  const r = readFixture("pass-hatch-associated-only.dxf");
  const hatch = r.entities.find((e) => e.type === "hatch" || (e.type === "polygon" && e.importedHatch));
  assert.ok(hatch);
  assert.deepEqual(
    [hatch.a, hatch.b],
    [
      { x: 0, y: 0 },
      { x: 4, y: 3 },
    ],
  );
  assert.ok(r.importNotes.some((n) => n.endsWith("HATCH recuperado desde contornos asociativos del plano")));
});

// Refusals: each names its line, and nothing is returned.
const REFUSALS = [
  ["empty file", "", /vacío/],
  ["blank lines only", "\n\n  \n", /vacío/],
  ["binary DXF", "AutoCAD Binary DXF\r\n\x1a\x00", /binario/],
  ["wrong group code", "0\nSECTION\n2\nENTITIES\nabc\nLINE\n0\nENDSEC\n0\nEOF\n", /línea 5 .*«abc»/],
  ["truncated inside a section", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n", /incompleto/],
  ["code without its value", "0\nSECTION\n2\nENTITIES\n0\n", /incompleto/],
];
for (const [name, text, message] of REFUSALS) {
  test(`refused: ${name}`, () => {
    assert.throws(() => parseDxfEntities(text), message);
  });
}

test("refused with the line of the reference: recursive block, nested insert explosion, huge coordinates", () => {
  for (const [file, message] of [
    ["fail-recursive-block.dxf", /El bloque «BUCLE» se inserta dentro de sí mismo \(línea \d+\)/],
    ["fail-nested-insert-explosion.dxf", /más de 1000000 entidades .*línea \d+/],
    ["fail-huge-coordinates.dxf", /coordenadas fuera de rango/],
  ]) {
    assert.throws(() => readFixture(file), message, file);
  }
});

test("the scaled block circle, with rotation and mirror, keeps its centre placed by the insert", () => {
  const text = dxfFile({
    blocks: [
      {
        name: "C",
        base: [1, 0],
        pairs: [
          [0, "CIRCLE"],
          [8, "0"],
          [10, 1],
          [20, 0],
          [40, 1],
        ],
      },
    ],
    entities: [
      [0, "INSERT"],
      [8, "A"],
      [2, "C"],
      [10, 5],
      [20, 5],
      [41, -2],
      [42, 2],
      [50, 90],
    ],
  });
  const [c] = parseDxfEntities(text).entities;
  assert.equal(c.type, "circle");
  assert.ok(Math.abs(c.a.x - 5) < 1e-12 && Math.abs(c.a.y - 5) < 1e-12);
  assert.ok(Math.abs(c.b.x - c.a.x - 2) < 1e-12);
  assert.equal(c.layer, "A"); // layer 0 takes the reference's layer
  assert.match(c.groupId, /^dxf-insert-0-0-0-0$/);
});

test("SOLID corners 10, 11, 12, 13 at (0,0), (1,0), (0,1), (1,1) give the square in drawing order", () => {
  const text = dxfFile({
    entities: [
      [0, "SOLID"],
      [8, "0"],
      [10, 0],
      [20, 0],
      [11, 1],
      [21, 0],
      [12, 0],
      [22, 1],
      [13, 1],
      [23, 1],
    ],
  });
  const [e] = parseDxfEntities(text).entities;
  assert.deepEqual(e.pts, [
    { x: 0, y: 0 },
    { x: 1, y: 0 },
    { x: 1, y: 1 },
    { x: 0, y: 1 },
  ]);
  assert.equal(e.solidFill, true);
  assert.equal(e.cadSourceEntity, "SOLID");
});

test("LWPOLYLINE (0,0)–(2,0) with bulge 1 is a half circle of radius 1 in 18 steps", () => {
  const text = dxfFile({
    entities: [
      [0, "LWPOLYLINE"],
      [8, "0"],
      [90, 2],
      [70, 0],
      [10, 0],
      [20, 0],
      [42, 1],
      [10, 2],
      [20, 0],
    ],
  });
  const [e] = parseDxfEntities(text).entities;
  assert.equal(e.type, "poly");
  assert.equal(e.pts.length, 19);
  for (const p of e.pts) assert.ok(Math.abs(Math.hypot(p.x - 1, p.y) - 1) < 1e-12);
  assert.ok(e.pts[9].y < -0.99); // counter-clockwise from (0,0) passes below the chord
});

test("MTEXT cleaning: font switch in braces, paragraph break, plus-minus, stacked fraction, unicode", () => {
  const CASES = [
    ["{\\fArial|b1;Muro} exterior\\P%%p0.05", "Muro exterior\n±0.05"],
    ["\\A1;1\\S1#2; in", "11/2 in"],
    ["\\H2.5x;Alto\\~bajo", "Alto bajo"],
    ["Diámetro %%C20 a 90%%d", "Diámetro Ø20 a 90°"],
    ["\\U+00D1and\\U+00FA", "Ñandú"],
    ["llave \\{literal\\}", "llave {literal}"],
    ["\\pxqc;\\LSub\\lrayado\\Xsegunda", "Subrayado\nsegunda"],
  ];
  for (const [raw, plain] of CASES) assert.equal(cleanMText(raw), plain, raw);
});

test("a paper-space block's own entities show on the layout of that block", () => {
  const text = dxfFile({
    tables: [
      [0, "TABLE"], [2, "BLOCK_RECORD"],
      [0, "BLOCK_RECORD"], [5, "1F"], [2, "*Paper_Space"],
      [0, "BLOCK_RECORD"], [5, "2A"], [2, "*Paper_Space0"],
      [0, "ENDTAB"],
    ],
    blocks: [
      { name: "*Paper_Space", pairs: [] },
      { name: "*Paper_Space0", pairs: [[0, "LINE"], [5, "77"], [8, "0"], [10, 0], [20, 0], [11, 100], [21, 0]] },
    ],
    entities: [[0, "LINE"], [8, "0"], [10, 0], [20, 0], [11, 1], [21, 1]],
    objects: [
      [0, "LAYOUT"], [100, "AcDbPlotSettings"], [44, 297], [45, 210], [100, "AcDbLayout"], [1, "Hoja A"], [71, 1], [330, "1F"],
      [0, "LAYOUT"], [100, "AcDbPlotSettings"], [100, "AcDbLayout"], [1, "Hoja B"], [71, 2], [330, "2A"],
    ],
  }); // prettier-ignore
  const r = parseDxfEntities(text);
  const paper = r.entities.filter((e) => e.cadLayout);
  assert.equal(paper.length, 1);
  assert.equal(paper[0].cadLayout, "Hoja B");
  assert.equal(r.paperBlockRecovery.recovered, 1);
  assert.deepEqual(
    r.layoutDefinitions.map((l) => [l.name, l.paperWidth, l.paperHeight]),
    [
      ["Hoja A", 297, 210],
      ["Hoja B", 420, 297],
    ],
  );
});

test("a point on layer defpoints (any case) is not imported; other points keep their z", () => {
  const text = dxfFile({
    entities: [
      [0, "POINT"],
      [8, "defpoints"],
      [10, 1],
      [20, 1],
      [0, "POINT"],
      [8, "P"],
      [10, 2],
      [20, 3],
      [30, 4],
    ],
  });
  const r = parseDxfEntities(text);
  assert.deepEqual(
    r.entities.map((e) => [e.type, e.a, e.z]),
    [["point", { x: 2, y: 3 }, 4]],
  );
});

test("colours: index rule, true colour, layer colour, BYBLOCK, transparency by value", () => {
  const CASES = [
    [1, "#ff0000"],
    [7, "#dce8f5"],
    [10, "#ff0000"],
    [11, "#ff7f7f"],
    [30, "#ff7f00"],
    [250, "#000000"],
    [256, null],
    [0, null],
  ];
  for (const [i, c] of CASES) assert.equal(aciColor(i), c, `index ${i}`);
  const text = dxfFile({
    tables: [[0, "TABLE"], [2, "LAYER"], [0, "LAYER"], [2, "MUROS"], [62, -3], [440, 33554560], [0, "ENDTAB"]],
    entities: [
      [0, "LINE"], [8, "MUROS"], [10, 0], [20, 0], [11, 1], [21, 0],
      [0, "LINE"], [8, "MUROS"], [420, 0x123456], [62, 1], [10, 0], [20, 0], [11, 1], [21, 0],
      [0, "LINE"], [8, "X"], [62, 0], [440, 5], [370, 50], [10, 0], [20, 0], [11, 1], [21, 0],
    ],
  }); // prettier-ignore
  const [a, b, c] = parseDxfEntities(text).entities;
  assert.equal(a.color, "#00ff00"); // the layer's colour (a negative index only means "off")
  assert.equal(a.cadOpacity, 128 / 255);
  assert.equal(b.color, "#123456");
  assert.equal(c.cadByBlock, true);
  assert.equal(c.cadOpacity, undefined);
  assert.equal(c.lineweight, 0.5);
});

test("decoding: BOM UTF-16, strict UTF-8, the code page named in the header", () => {
  const utf16 = new Uint8Array([
    0xff,
    0xfe,
    ...new Uint8Array(new Uint16Array([..."0\nEOF\n"].map((c) => c.charCodeAt(0))).buffer),
  ]);
  assert.equal(decodeDxfFileBytes(utf16), "0\nEOF\n");
  const cp1251 = Uint8Array.from([...Buffer.from("9\n$DWGCODEPAGE\n3\nANSI_1251\n1\n", "latin1"), 0xcf, 0xf0, 0xe8]);
  assert.ok(decodeDxfFileBytes(cp1251).endsWith("При"));
  assert.equal(decodeDxfFileBytes(Buffer.from("1\nÁrbol\n")), "1\nÁrbol\n");
});

test("MINSERT 2 × 3 gives six groups; more than 256 copies are omitted with a warning", () => {
  const block = {
    name: "B",
    pairs: [
      [0, "LINE"],
      [8, "0"],
      [10, 0],
      [20, 0],
      [11, 1],
      [21, 0],
    ],
  };
  const ok = parseDxfEntities(
    dxfFile({
      blocks: [block],
      entities: [
        [0, "INSERT"],
        [8, "0"],
        [2, "B"],
        [70, 2],
        [71, 3],
        [44, 5],
        [45, 5],
      ],
    }),
  );
  assert.equal(new Set(ok.entities.map((e) => e.groupId)).size, 6);
  assert.ok(ok.importNotes.some((n) => n.endsWith("MINSERT expandido a entidades editables")));
  const big = parseDxfEntities(
    dxfFile({
      blocks: [block],
      entities: [
        [0, "INSERT"],
        [8, "0"],
        [2, "B"],
        [70, 20],
        [71, 20],
      ],
    }),
  );
  assert.equal(big.entities.length, 0);
  assert.deepEqual(big.importWarnings, ["1 INSERT no compatible omitido"]);
});

test("an unknown entity type is counted as omitted; tokens after EOF are ignored", () => {
  const text =
    dxfFile({
      entities: [
        [0, "WIPEOUT"],
        [8, "0"],
        [0, "LINE"],
        [8, "0"],
        [10, 0],
        [20, 0],
        [11, 1],
        [21, 1],
      ],
    }) + "basura\n";
  const r = parseDxfEntities(text);
  assert.equal(r.entities.length, 1);
  assert.deepEqual(r.importWarnings, ["1 WIPEOUT omitido"]);
  assert.equal(pairsText([[0, "EOF"]]), "0\nEOF\n");
});

test("corpus hatches: a solid polyline path becomes a rectangle hatch; an edge path with an arc keeps its pattern lines", () => {
  const r = readFixture("corpus-R2018.dxf");
  const solid = r.entities.find((e) => e.type === "hatch");
  assert.deepEqual(
    [solid.a, solid.b, solid.hatchPattern, solid.color],
    [{ x: 10, y: 10 }, { x: 14, y: 13 }, "SOLID", "#00ffff"],
  );
  const patterned = r.entities.find((e) => e.type === "polygon" && e.hatchPattern === "ANSI31");
  assert.equal(patterned.hatchAngle, 0);
  // ANSI31's lines run at 45° in the pattern itself; at scale 0.5 they are 3.175 × 0.5 apart
  assert.equal(patterned.hatchPatternLines[0].angle, 45);
  assert.ok(Math.abs(patterned.hatchSpacingWorld - 1.5875) < 1e-6);
  // the half circle of radius 2 over the line from (16, 10) to (20, 10)
  const top = Math.max(...patterned.pts.map((p) => p.y));
  assert.ok(Math.abs(top - 12) < 1e-9, String(top));
  assert.ok(patterned.pts.every((p) => p.y >= 10 - 1e-9 && Math.hypot(p.x - 18, p.y - 10) <= 2 + 1e-9));
});

test("a solid hatch of two distinct vertices inside a block becomes a line, noted for that INSERT", () => {
  const hatch = [[0, "HATCH"], [8, "0"], [2, "SOLID"], [70, 1], [91, 1], [92, 0], [93, 0], [10, 0], [20, 0], [10, 5], [20, 0], [10, 5], [20, 0]]; // prettier-ignore
  const r = parseDxfEntities(
    dxfFile({
      blocks: [{ name: "B", pairs: hatch }],
      entities: [
        [0, "INSERT"],
        [8, "X"],
        [2, "B"],
        [10, 1],
        [20, 1],
      ],
    }),
  );
  assert.equal(r.entities.length, 1);
  const [e] = r.entities;
  assert.deepEqual(
    [e.type, e.a, e.b, e.cadHatchRecovery, e.layer],
    ["line", { x: 1, y: 1 }, { x: 6, y: 1 }, "degenerate-solid", "X"],
  );
  assert.ok(r.importNotes.includes("1 INSERT B: 1 HATCH sólido degenerado recuperado como línea"));
});
