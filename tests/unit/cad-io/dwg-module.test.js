// Our DWG module as the editor loads it (the built vendor/dwg/ loader and WebAssembly), checked
// against an independent reader: every sample file converts to DXF that our DXF reader opens,
// with the same entities per kind, the same layers and the same line coordinates.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { before, test } from "node:test";
import { Dwg_File_Type, LibreDwg } from "@mlightcad/libredwg-web";
import { parseDxfEntities } from "../../../web/ulmacad/editor/src/io/dxf-reader.js";
import { dxfEntities } from "./dxf-entities.js";

const root = fileURLToPath(new URL("../../../", import.meta.url));
const build = process.env.KORVADELO_BUILD || join(root, "build");
const fixture = (name) => new Uint8Array(readFileSync(join(root, "tests/fixtures/dwg", name)));
const FIXTURES = ["empty.dwg", "geoloc.dwg", "export_sample.dwg", "sample_AC1015.dwg", "sample_AC1018.dwg"];
// What our conversion writes for each kind the independent reader names.
const KIND = { POLYLINE2D: "LWPOLYLINE", POLYLINE3D: "LWPOLYLINE" };
const CONVERTED = new Set([
  "LINE",
  "CIRCLE",
  "ARC",
  "POINT",
  "ELLIPSE",
  "TEXT",
  "MTEXT",
  "LWPOLYLINE",
  "SOLID",
  "3DFACE",
  "INSERT",
  "DIMENSION",
  "HATCH",
]);

let dwg;
before(async () => {
  const vendor = join(build, "web/ulmacad/editor/vendor/dwg");
  dwg = await import(pathToFileURL(join(vendor, "ulmacad_dwg.js")).href);
  // node cannot fetch a file: URL; the module takes its bytes directly
  await dwg.default({ wasmBinary: readFileSync(join(vendor, "ulmacad_dwg_bg.wasm")) });
});

// A fresh instance per file: one instance reading several files in a row fails on the header
// values of a later one.
async function reference(bytes) {
  const libredwg = await LibreDwg.create(join(root, "node_modules/@mlightcad/libredwg-web/wasm/"));
  const data = libredwg.dwg_read_data(bytes.buffer.slice(0), Dwg_File_Type.DWG);
  const db = libredwg.convert(data);
  libredwg.dwg_free(data);
  return db;
}

const close = (a, b) => Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b));

test("every sample converts, opens in our DXF reader and matches the independent reader", async () => {
  for (const name of FIXTURES) {
    const bytes = fixture(name);
    const text = new TextDecoder().decode(dwg.dwg_to_dxf(bytes));
    const ours = dxfEntities(text);
    const theirs = await reference(bytes);

    const count = (list, kindOf) => {
      const out = {};
      for (const e of list) {
        const k = kindOf(e);
        if (CONVERTED.has(k)) out[k] = (out[k] || 0) + 1;
      }
      return out;
    };
    assert.deepEqual(
      count(ours, (e) => e.type),
      count(theirs.entities, (e) => KIND[e.type] || e.type),
      name,
    );

    const layerNames = new Set(theirs.tables.LAYER.entries.map((l) => l.name));
    for (const e of ours) {
      const layer = e.codes.find(([c]) => c === 8)[1];
      assert.ok(layerNames.has(layer), `${name}: capa ${layer}`);
    }

    // The lines carry the same end points (each reader lists them in its own order).
    const byPoints = (a, b) => {
      const k = a.findIndex((v, i) => v !== b[i]);
      return k < 0 ? 0 : a[k] - b[k];
    };
    const theirLines = theirs.entities
      .filter((e) => e.type === "LINE")
      .map((e) => [e.startPoint.x, e.startPoint.y, e.endPoint.x, e.endPoint.y])
      .sort(byPoints);
    const ourLines = ours
      .filter((e) => e.type === "LINE")
      .map((e) => {
        const v = Object.fromEntries(e.codes.map(([c, x]) => [c, Number(x)]));
        return [v[10], v[20], v[11], v[21]];
      })
      .sort(byPoints);
    assert.equal(ourLines.length, theirLines.length, name);
    ourLines.forEach((line, i) =>
      line.forEach((got, k) => assert.ok(close(got, theirLines[i][k]), `${name}: línea ${line} ≠ ${theirLines[i]}`)),
    );

    // Our DXF reader opens what the module wrote.
    const read = parseDxfEntities(text);
    assert.equal(Array.isArray(read.entities), true);
    if (ours.length) assert.ok(read.entities.length > 0, name);
  }
});

test("size limits: 6 bytes minimum, 100 MiB exactly accepted and one byte more refused", () => {
  assert.throws(() => dwg.dwg_to_dxf(new Uint8Array(5)), { message: "El archivo DWG es demasiado pequeño" });
  assert.throws(() => dwg.dwg_to_dxf_failsafe(new Uint8Array(5)), { message: "El archivo DWG es demasiado pequeño" });
  const sample = fixture("sample_AC1015.dwg");
  // the 2000 layout reads from its section table: bytes after the drawing are ignored
  const full = new Uint8Array(104857600);
  full.set(sample);
  const entities = (bytes) => dxfEntities(new TextDecoder().decode(dwg.dwg_to_dxf(bytes))).length;
  assert.equal(entities(full), entities(sample));
  assert.ok(entities(sample) > 100);
  const over = new Uint8Array(104857601);
  over.set(sample);
  assert.throws(() => dwg.dwg_to_dxf(over), { message: "El DWG supera el límite de 100 MB" });
  assert.throws(() => dwg.dwg_to_dxf_failsafe(over), { message: "El DWG supera el límite de 100 MB" });
});

test("damaged files: the full read names the fault, the lenient one returns what it read", () => {
  const whole = fixture("sample_AC1015.dwg");
  const all = dxfEntities(new TextDecoder().decode(dwg.dwg_to_dxf(whole))).length;
  const cut = whole.slice(0, 100000);
  assert.throws(() => dwg.dwg_to_dxf(cut), /^Error: No se pudo leer el DWG: /);
  const some = dxfEntities(new TextDecoder().decode(dwg.dwg_to_dxf_failsafe(cut))).length;
  assert.ok(some > 0 && some < all, `${some} de ${all} entidades`);
  const noHeader = new TextEncoder().encode("no es un dibujo");
  assert.throws(() => dwg.dwg_to_dxf_failsafe(noHeader), {
    message: "El archivo no tiene una cabecera DWG compatible",
  });
  // only the header left: nothing to recover
  assert.throws(() => dwg.dwg_to_dxf_failsafe(fixture("sample_AC1015.dwg").slice(0, 20000)), {
    message: "La recuperación no encontró entidades CAD editables; se conservó el dibujo original",
  });
});
