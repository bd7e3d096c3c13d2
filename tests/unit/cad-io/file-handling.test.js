import { test } from "node:test";
import assert from "node:assert/strict";
import {
  buildImportReport,
  projectFileText,
  readDrawingFile,
  readProjectFile,
  safeDrawingFilename,
} from "../../../web/ulmacad/editor/src/io/drawing-files.js";
import { bytesToBase64, createFileSaver } from "../../../web/ulmacad/editor/src/io/file-save.js";
import { dxfFile } from "./dxf-build.js";

const BAD_NAME = /Escribe un nombre válido \(máximo 150 caracteres\)\./;

test("file names: cleaned, extension replaced, length and emptiness refused", () => {
  const CASES = [
    ["plano:1.dwg", "dxf", "plano_1.dxf"],
    ["  casa  ", "json", "casa.json"],
    ["", "dxf", "UlmaCAD-Proyecto.dxf"],
    [null, "json", "UlmaCAD-Proyecto.json"],
    ['a/b\\c*d?e"f<g>h|i', "dxf", "a_b_c_d_e_f_g_h_i.dxf"],
    ["plano.DXF", "dxf", "plano.dxf"],
    ["plano.json.dxf", "dxf", "plano.json.dxf"],
    ["fin. . .", "dxf", "fin.dxf"],
    ["x".repeat(150), "dxf", "x".repeat(150) + ".dxf"],
  ];
  for (const [name, format, expected] of CASES) assert.equal(safeDrawingFilename(name, format), expected, String(name));
  for (const name of ["x".repeat(151), ". . ..", "  .dxf"])
    assert.throws(() => safeDrawingFilename(name, "dxf"), BAD_NAME, name);
  assert.throws(() => safeDrawingFilename("a", "pdf"), /Formato desconocido: pdf/);
});

test("project file: written with version 3 and read back with its units", () => {
  const doc = {
    objects: [{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 0 } }],
    units: "mm",
    layouts: [{ name: "H" }],
    layoutViewportRecords: [],
  };
  const text = projectFileText(doc);
  assert.match(text, /^{\n {2}"version": 3,/);
  const p = readProjectFile(text);
  assert.equal(p.units, "mm");
  assert.deepEqual(p.entities, doc.objects);
  assert.deepEqual(p.layouts, [{ name: "H" }]);
  assert.equal(readProjectFile("[]").entities.length, 0);
  for (const bad of ["{", '{"shapes": 3}', '{"shapes": [1, 2]}', "7"])
    assert.throws(() => readProjectFile(bad), /El JSON no contiene entidades válidas/);
});

test("opening: unknown extension, empty DXF result and DWG each give their message", () => {
  const bytes = (s) => new TextEncoder().encode(s);
  assert.throws(() => readDrawingFile("a.pdf", bytes("x")), /Formato no compatible\. Usa JSON, DXF o DWG\./);
  assert.throws(() => readDrawingFile("a.dxf", bytes(dxfFile({}))), /No se encontraron entidades compatibles\./);
  assert.throws(() => readDrawingFile("a.dwg", bytes("x")), /DWG/);
  const p = readDrawingFile(
    "a.DXF",
    bytes(
      dxfFile({
        entities: [
          [0, "LINE"],
          [8, "0"],
          [10, 0],
          [20, 0],
          [11, 1],
          [21, 0],
          [0, "RAY"],
          [8, "0"],
        ],
      }),
    ),
  );
  assert.equal(p.entities.length, 1);
  const report = buildImportReport("a.DXF", p).split("\n");
  assert.equal(report[0], "UlmaCAD · Informe de importación");
  assert.ok(report.includes("Entidades editables: 1"));
  assert.deepEqual(
    report.slice(report.indexOf("Pérdidas o incompatibilidades:") + 1, report.indexOf("Ajustes visuales:")),
    ["1 RAY omitido"],
  );
});

function fakeEnv(over = {}) {
  const log = { status: [], downloads: [], persisted: 0, told: [], host: [] };
  const env = {
    build: (f) => `contenido ${f}`,
    picker: null,
    host: () => null,
    download: (name, bytes, type) => log.downloads.push({ name, type, text: new TextDecoder().decode(bytes) }) > 0,
    setStatus: (s) => log.status.push(s),
    persist: async () => {
      log.persisted++;
    },
    told: (n) => log.told.push(n),
    log: () => {},
    ...over,
  };
  return { env, log };
}

function pickerHandle(name) {
  const written = [];
  return {
    written,
    handle: {
      name,
      createWritable: async () => ({
        write: async (blob) => written.push(await blob.text()),
        close: async () => {},
        abort: async () => {},
      }),
    },
  };
}

test("saving: the picker's file is re-saved by Guardar without asking; after a download Guardar asks", async () => {
  const file = pickerHandle("plano.dxf");
  let asked = 0;
  const { env, log } = fakeEnv({ picker: async () => (asked++, file.handle) });
  const saver = createFileSaver(env);
  const r = await saver.saveAs("dxf", "plano");
  assert.deepEqual([r.mode, r.filename], ["file", "plano.dxf"]);
  await saver.saveCurrent();
  assert.equal(asked, 1);
  assert.deepEqual(file.written, ["contenido dxf", "contenido dxf"]);
  assert.equal(log.persisted, 2);
  assert.deepEqual(log.status.slice(-1), ["Guardado: plano.dxf"]);

  const d = fakeEnv();
  const saver2 = createFileSaver(d.env);
  const r2 = await saver2.saveAs("json", "casa");
  assert.equal(r2.mode, "download");
  assert.deepEqual(d.log.status, ["Guardando casa.json…", "Archivo casa.json enviado a Descargas"]);
  assert.deepEqual(await saver2.saveCurrent(), { requiresSaveAs: true });
});

test("saving: a cancelled picker changes nothing; a refused DWG saves nothing; a host takes every save", async () => {
  const abort = Object.assign(new Error("x"), { name: "AbortError" });
  const { env, log } = fakeEnv({ picker: async () => Promise.reject(abort) });
  const saver = createFileSaver(env);
  assert.deepEqual(await saver.saveAs("dxf", "a"), { cancelled: true });
  assert.deepEqual([log.status, log.persisted, saver.filename()], [[], 0, null]);
  // a DWG whose reopening check fails is not offered
  const refused = fakeEnv({ build: async () => Promise.reject(new Error("El DWG no pasó la comprobación de entidades: 0 / 1.")) }); // prettier-ignore
  await assert.rejects(createFileSaver(refused.env).saveAs("dwg", "a"), /comprobación de entidades: 0 \/ 1/);
  assert.deepEqual([refused.log.downloads, refused.log.persisted], [[], 0]);

  const calls = [];
  const host = fakeEnv({
    picker: async () => assert.fail("no picker inside a host"),
    host:
      () =>
      (...a) =>
        calls.push(a),
  });
  await createFileSaver(host.env).saveAs("dxf", "b");
  assert.deepEqual(calls, [["b.dxf", "application/dxf", Buffer.from("contenido dxf").toString("base64")]]);
  assert.deepEqual(host.log.downloads, []);
});

test("saving: a build that stops (declined confirmation) leaves no file and no recovery point", async () => {
  const { env, log } = fakeEnv({ build: () => { throw new Error("No fue posible crear un archivo DXF válido."); } }); // prettier-ignore
  await assert.rejects(createFileSaver(env).saveAs("dxf", "a"), /No fue posible crear un archivo DXF válido\./);
  assert.deepEqual([log.downloads, log.persisted], [[], 0]);
});

test("Base64 in slices equals the whole conversion", () => {
  const bytes = Uint8Array.from({ length: 70000 }, (_, i) => (i * 7) & 255);
  assert.equal(bytesToBase64(bytes), Buffer.from(bytes).toString("base64"));
});
