import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import {
  arcAngles,
  cleanDxfName,
  dxfConfirmMessage,
  dxfExportCounts,
  writeDxf,
} from "../../../web/ulmacad/editor/src/io/dxf-writer.js";
import { parseDxfEntities } from "../../../web/ulmacad/editor/src/io/dxf-reader.js";
import { tokenizeDxf, splitRecords } from "../../../web/ulmacad/editor/src/io/dxf-tokens.js";
import { writeSvg } from "../../../web/ulmacad/editor/src/io/svg-writer.js";
import { ezdxfPython } from "./dxf-build.js";

const COUNTER = fileURLToPath(new URL("./ezdxf_count.py", import.meta.url));
const python = ezdxfPython();
const P = (x, y) => ({ x, y });

/** Pairs of every record of a type, as [code, value] lists. */
function recordsOf(text, type) {
  const tokens = tokenizeDxf(text);
  return splitRecords(tokens)
    .filter((r) => r.type === type)
    .map((r) => {
      const out = [];
      for (let i = r.start; i < r.end; i++) out.push([tokens.codes[i], tokens.values[i]]);
      return out;
    });
}
// values as written: the reader keeps numbers as numbers, the tests compare the written text
const value = (pairs, code) => {
  const v = (pairs.find(([c]) => c === code) || [])[1];
  return v === undefined ? v : String(v);
};
const doc = (objects, extra = {}) => ({ units: "m", layouts: [], layoutViewportRecords: [], objects, ...extra });

// A drawing with every kind and the styles that matter for exchange.
const EVERY_KIND = [
  { type: "line", a: P(0, 0), b: P(10, 0), layer: "Muros:ext/1", color: "auto", lineweight: 0.5 },
  { type: "arc", pts: [P(1, 0), P(0, 1), P(-1, 0)], color: "#ff8000" },
  { type: "text", a: P(0, 5), text: "dos\nlíneas", textHeightWorld: 2 },
  {
    type: "text",
    a: P(0, 8),
    text: "una",
    textHeightWorld: 2,
    textStyleName: "ULMACAD_ARIAL",
    textFontFile: "arial.ttf",
  },
  { type: "polygon", pts: [P(0, 0), P(4, 0), P(4, 3)], hatchPattern: "ANSI31", hatchAngle: 0, cadOpacity: 0.5 },
  { type: "polygon", pts: [P(0, 0), P(4, 0), P(4, 3)], solidFill: true, hatchPattern: "SOLID", groupId: "g1" },
  { type: "hatch", a: P(0, 0), b: P(2, 2), hatchPattern: "SOLID", hatchOpacity: 1, groupId: "g1" },
  { type: "rect", a: P(0, 0), b: P(2, 2), linetype: "DASHED" },
  { type: "circle", a: P(0, 0), b: P(2, 0) },
  { type: "ellipse", a: P(0, 0), b: P(2, 1) },
  { type: "point", a: P(0, 0), z: 3 },
  { type: "poly", pts: [P(0, 0), P(2, 0), P(2, 2)], elevation: 4, cadLayout: "Presentación 1" },
  { type: "dim", a: P(0, 0), b: P(10, 0), dimOffset: 2 },
  { type: "leader", a: P(0, 0), b: P(10, 3), text: "nota" },
  {
    type: "polygon",
    civilTin: true,
    pts: [
      { x: 0, y: 0, z: 1 },
      { x: 1, y: 0, z: 2 },
      { x: 0, y: 1, z: 3 },
    ],
  },
];

test("every written DXF opens in ezdxf with no auditor error and the entity counts match", { skip: !python }, () => {
  const dir = mkdtempSync(join(tmpdir(), "dxf-writer-"));
  try {
    for (const [units, code] of [
      ["mm", 4],
      ["m", 6],
      ["cm", 5],
    ]) {
      const file = join(dir, `${units}.dxf`);
      writeFileSync(file, writeDxf(doc(EVERY_KIND, { units }), { zoom: 10 }));
      const r = JSON.parse(execFileSync(python, [COUNTER, file, "--audit"], { encoding: "utf8" }));
      assert.deepEqual(r.errors, []);
      assert.equal(r.version, "AC1021");
      assert.equal(r.insunits, code);
      // dims write 3 lines and a text, a leader a line and its text, everything else one entity
      assert.equal(r.count + r.paper, EVERY_KIND.length + 3 + 1);
      assert.equal(r.paper, 1);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("round trip: writing and reading again gives the same entities within 1e-9", () => {
  const objects = EVERY_KIND.filter((e) => !["dim", "leader", "text"].includes(e.type));
  const back = parseDxfEntities(writeDxf(doc(objects))).entities;
  assert.equal(back.length, objects.length);
  const near = (p, q) => Math.abs(p.x - q.x) < 1e-9 && Math.abs(p.y - q.y) < 1e-9;
  for (let i = 0; i < objects.length; i++) {
    const a = objects[i];
    const b = back[i];
    const type = a.type === "rect" ? "polygon" : a.civilTin || a.hatchPattern ? b.type : a.type;
    assert.equal(b.type, type, `${i} ${a.type}`);
    if (a.a && b.a) assert.ok(near(a.a, b.a), `${i} a`);
    if (a.type === "arc") a.pts.forEach((p, k) => assert.ok(near(p, b.pts[k]), `arc ${k}`));
    if (a.type === "poly") a.pts.forEach((p, k) => assert.ok(near(p, b.pts[k]), `poly ${k}`));
    if (a.cadLayout) assert.equal(b.cadLayout, a.cadLayout);
    if (a.cadOpacity) assert.ok(Math.abs(b.cadOpacity - a.cadOpacity) < 1 / 255);
    assert.equal(b.layer, cleanDxfName(a.layer || "General", "General"));
  }
  const texts = parseDxfEntities(writeDxf(doc(EVERY_KIND.filter((e) => e.type === "text")))).entities;
  assert.deepEqual(
    texts.map((t) => t.text),
    ["dos\nlíneas", "una"],
  );
  assert.deepEqual(
    texts.map((t) => t.textFontFile),
    ["txt.shx", "arial.ttf"],
  );
});

test("edge cases of the writer", () => {
  const CASES = [
    ["mm writes $INSUNITS 4", doc([], { units: "mm" }), (t) => assert.match(t, /\$INSUNITS\r\n70\r\n4\r\n/)],
    ["m writes $INSUNITS 6", doc([]), (t) => assert.match(t, /\$INSUNITS\r\n70\r\n6\r\n/)],
    [
      "hatch angle 0 gives 52 and 53 equal to 0",
      doc([{ type: "polygon", pts: [P(0, 0), P(1, 0), P(1, 1)], hatchPattern: "ANSI31", hatchAngle: 0 }]),
      (t) => {
        const [h] = recordsOf(t, "HATCH");
        assert.equal(value(h, 52), "0");
        assert.equal(value(h, 53), "0");
        assert.equal(value(h, 46), "0.2");
      },
    ],
    ["auto colour is white", doc([{ type: "line", a: P(0, 0), b: P(1, 0), color: "auto" }]), (t) => assert.equal(value(recordsOf(t, "LINE")[0], 420), "16777215")],
    [
      "opacity 0.5 is 33554432 + 128",
      doc([{ type: "polygon", pts: [P(0, 0), P(1, 0), P(1, 1)], cadOpacity: 0.5 }]),
      (t) => assert.equal(value(recordsOf(t, "LWPOLYLINE")[0], 440), String(33554432 + 128)),
    ],
    [
      "a layer name with a colon and a slash is cleaned",
      doc([{ type: "line", a: P(0, 0), b: P(1, 0), layer: "A:B/C" }]),
      (t) => {
        assert.equal(value(recordsOf(t, "LINE")[0], 8), "A_B_C");
        assert.deepEqual(recordsOf(t, "LAYER").map((l) => value(l, 2)), ["0", "A_B_C"]);
      },
    ],
    [
      "two-line text is MTEXT with \\P",
      doc([{ type: "text", a: P(0, 0), text: "uno\r\ndos", textHeightWorld: 1 }]),
      (t) => assert.equal(value(recordsOf(t, "MTEXT")[0], 1), "uno\\Pdos"),
    ],
    [
      "a raw paragraph text still equal to its plain form is written raw",
      doc([{ type: "text", a: P(0, 0), text: "A B", mtextRaw: "{\\fArial;A} B", mtextPlain: "A B" }]),
      (t) => assert.equal(value(recordsOf(t, "MTEXT")[0], 1), "{\\fArial;A} B"),
    ],
  ]; // prettier-ignore
  for (const [name, d, check] of CASES) {
    const text = writeDxf(d);
    assert.ok(text.endsWith("0\r\nEOF\r\n"), name);
    check(text);
  }
});

test("the two three-point arcs through (±1, 0) and (0, 1) are written as centre 0, radius 1, 0° to 180°", () => {
  for (const pts of [
    [P(1, 0), P(0, 1), P(-1, 0)],
    [P(-1, 0), P(0, 1), P(1, 0)],
  ]) {
    const { c, start, end } = arcAngles(...pts);
    assert.ok(Math.abs(c.cx) < 1e-12 && Math.abs(c.cy) < 1e-12 && Math.abs(c.r - 1) < 1e-12);
    assert.deepEqual([start, end], [0, 180]);
  }
  const [arc] = recordsOf(writeDxf(doc([{ type: "arc", pts: [P(-1, 0), P(0, -1), P(1, 0)] }])), "ARC");
  assert.deepEqual([value(arc, 50), value(arc, 51)], ["180", "0"]); // the lower half
});

test("confirmation counts: five grouped pieces are one ungrouped block; renamed layers count per entity", () => {
  const group = Array.from({ length: 5 }, (_, i) => ({
    type: "line",
    a: P(i, 0),
    b: P(i, 1),
    groupId: "bloque-x",
    layer: "a:b",
  }));
  const d = doc(
    [
      ...group,
      { type: "dim", a: P(0, 0), b: P(1, 0) },
      { type: "hatch", a: P(0, 0), b: P(1, 1) },
      { type: "raro" },
      { type: "ellipse", a: P(0, 0), b: P(0, 1) },
    ],
    {
      layouts: [{ name: "Presentación 1" }],
      layoutViewportRecords: [{ layout: "Presentación 1" }],
    },
  );
  const c = dxfExportCounts(d);
  assert.deepEqual(c, { simplified: 2, omitted: 2, renamedLayers: 5, groups: 1, sheets: 2 });
  assert.equal(recordsOf(writeDxf(d), "LINE").length, 5 + 3);
  assert.equal(
    dxfConfirmMessage(c),
    "Este DXF aún no conserva todos los elementos con fidelidad: 2 simplificados, 2 omitidos, 5 capas renombradas, 1 bloques desagrupados. Hay 2 hoja(s) cuya configuración de impresión o ventanas gráficas no se guardarán íntegramente en DXF; se conservarán las etiquetas de espacio de las entidades. Descarga también una copia de respaldo UlmaCAD para conservar tus layouts. ¿Exportar?",
  );
  assert.equal(dxfConfirmMessage(dxfExportCounts(doc([{ type: "line", a: P(0, 0), b: P(1, 0) }]))), null);
});

test("SVG: y negated, escaped text, dashes, arcs along their curve, leaders left out", () => {
  const svg = writeSvg(
    doc([
      { type: "line", a: P(0, 1), b: P(2, 3), linetype: "DASHED", color: "#ff0000" },
      { type: "text", a: P(0, 0), text: "a < b & c" },
      { type: "leader", a: P(0, 0), b: P(1, 1), text: "x" },
      { type: "arc", pts: [P(1, 0), P(0, 1), P(-1, 0)] },
    ]),
  );
  assert.match(svg, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"><g fill="none">/);
  assert.match(
    svg,
    /<line x1="0" y1="-1" x2="2" y2="-3" stroke="#ff0000" stroke-width="0.25" stroke-dasharray="6 4"\/>/,
  );
  assert.match(svg, />a &lt; b &amp; c</);
  assert.equal((svg.match(/<line /g) || []).length, 1);
  const arc = /<polyline points="([^"]+)"/.exec(svg)[1].split(" ");
  assert.equal(arc.length, 49);
});
