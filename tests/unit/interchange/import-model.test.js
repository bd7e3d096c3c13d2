import assert from "node:assert/strict";
import { test } from "node:test";
import { zipSync, strToU8 } from "fflate";
import {
  importModelFile,
  MAX_IMPORT_BYTES,
  MESSAGES,
  nameWithoutExtension,
} from "../../../web/src/interchange/import-model.js";
import { COORDINATE_MESSAGE } from "../../../web/src/interchange/scene-objects.js";
import { EXTERNAL_BUFFER_MESSAGE, STL_COLOUR } from "../../../web/src/interchange/scene-loaders.js";
import { binaryStl, declareSize, glb, utf8 } from "./helpers.js";

const TRIANGLE_OBJ = "o Cubo\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

/** Readers that record what reached them instead of parsing. */
function recordingReaders() {
  const calls = [];
  const doc = (label) => ({ korvadelo: 2, name: label, objects: [{ id: "x", type: "box" }] });
  return {
    calls,
    readers: {
      ifc: async (bytes) => (calls.push(["ifc", bytes.length]), doc("ifc")),
      igz: async (json, entries) => (calls.push(["igz", json, [...entries.keys()]]), doc("igz")),
      bimPreview: async (json) => (calls.push(["bim", json.schema]), doc("bim")),
    },
  };
}

test("the size limit is exact and applies before any reader runs", async () => {
  const { calls, readers } = recordingReaders();
  await importModelFile("a.ifc", new Uint8Array(MAX_IMPORT_BYTES), { readers });
  assert.deepEqual(calls, [["ifc", MAX_IMPORT_BYTES]]);
  await assert.rejects(importModelFile("a.ifc", new Uint8Array(MAX_IMPORT_BYTES + 1), { readers }), {
    message: MESSAGES.tooLarge,
  });
  assert.equal(calls.length, 1);
});

test("the reader follows the last extension, in any letter case", async () => {
  const rows = [
    ["MODEL.OBJ", "ok"],
    ["casa.final.obj", "ok"],
    ["model.gltf", MESSAGES.extension],
    ["sin-extension", MESSAGES.extension],
    ["modelo.obj.txt", MESSAGES.extension],
  ];
  for (const [name, expected] of rows) {
    const attempt = importModelFile(name, utf8(TRIANGLE_OBJ));
    if (expected === "ok") assert.equal((await attempt).objects.length, 1, name);
    else await assert.rejects(attempt, { message: expected }, name);
  }
});

test("the project is named after the file less its last extension", async () => {
  assert.equal((await importModelFile("casa.final.obj", utf8(TRIANGLE_OBJ))).name, "casa.final");
  assert.equal(nameWithoutExtension("sin-punto"), "sin-punto");
  assert.equal(nameWithoutExtension(".obj"), "");
});

test("JSON files go to the workshop converter or to validation, by their schema", async () => {
  const { calls, readers } = recordingReaders();
  await importModelFile("taller.korbim.json", utf8(JSON.stringify({ schema: "korvadelo-bim-preview/1" })), { readers });
  assert.deepEqual(calls, [["bim", "korvadelo-bim-preview/1"]]);
  await assert.rejects(importModelFile("roto.kor", utf8("{ no es json"), { readers }), {
    message: MESSAGES.badProject,
  });
  await assert.rejects(importModelFile("roto.igz", utf8("{ no es json"), { readers }), { message: MESSAGES.badIgz });
});

test("an IGZ is read as a zip only when it begins with PK, inflating only what it uses", async () => {
  const { calls, readers } = recordingReaders();
  await importModelFile("plano.igz", utf8(JSON.stringify({ igz_format: 1, scene: {} })), { readers });
  assert.deepEqual(calls.pop(), ["igz", { igz_format: 1, scene: {} }, []]);

  const zip = zipSync({
    "document.json": strToU8(JSON.stringify({ igz_format: 2, scene: {} })),
    "geom/0.bin": new Uint8Array([1, 2, 3]),
    "otros/grande.bin": new Uint8Array(1000),
  });
  await importModelFile("plano.igz", zip, { readers });
  assert.deepEqual(calls.pop(), ["igz", { igz_format: 2, scene: {} }, ["geom/0.bin"]]);

  await assert.rejects(importModelFile("plano.igz", zipSync({ "geom/0.bin": new Uint8Array(4) }), { readers }), {
    message: MESSAGES.noDocumentJson,
  });
});

test("archive totals count the declared size of every entry, kept or not", async () => {
  const { readers } = recordingReaders();
  const MiB = 1024 * 1024;
  let zip = zipSync({ "modelo.dae": strToU8("<COLLADA/>"), "fotos.bin": new Uint8Array(10) });
  zip = declareSize(declareSize(zip, 0, 50 * MiB), 1, 60 * MiB);
  await assert.rejects(importModelFile("modelo.zip", zip, { readers }), { message: MESSAGES.zipTooLarge });

  let igz = zipSync({ "document.json": strToU8("{}"), "fotos.bin": new Uint8Array(10) });
  igz = declareSize(igz, 1, 101 * MiB);
  await assert.rejects(importModelFile("plano.igz", igz, { readers }), { message: MESSAGES.igzTooLarge });
});

test("a zip must hold exactly one Collada model", async () => {
  const rows = [
    [{ "a.dae": strToU8("<x/>"), "b.DAE": strToU8("<x/>") }, MESSAGES.zipNotOneDae],
    [{ "leeme.txt": strToU8("hola") }, MESSAGES.zipNotOneDae],
    // One model named in capitals is accepted: reading then reaches the Collada loader, which node lacks.
    [{ "Model.DAE": strToU8("<COLLADA/>"), "textures/a.png": new Uint8Array(3) }, "Este entorno no puede leer DAE."],
  ];
  for (const [files, message] of rows) {
    await assert.rejects(importModelFile("m.zip", zipSync(files)), { message }, Object.keys(files).join());
  }
});

test("hostile and damaged archives are refused with a message and no large allocation", async () => {
  const DAMAGED = "El archivo comprimido está dañado o incompleto.";
  // 2 MiB of zeros deflates to a few KiB; the directory then claims the entry is 100 bytes.
  const bomb = declareSize(zipSync({ "modelo.dae": new Uint8Array(2 * 1024 * 1024) }), 0, 100);
  const good = zipSync({ "modelo.dae": strToU8("<COLLADA/>") }, { level: 0 });
  const corrupted = good.slice();
  corrupted[40] ^= 0xff; // inside the stored member: its checksum no longer matches
  const rows = [
    ["bomba.zip", bomb, DAMAGED],
    ["corto.zip", good.subarray(0, good.length - 10), DAMAGED],
    ["dañado.zip", corrupted, DAMAGED],
    ["vacío.zip", new Uint8Array(0), DAMAGED],
    ["bomba.igz", declareSize(zipSync({ "document.json": new Uint8Array(4 * 1024 * 1024) }), 0, 2), DAMAGED],
  ];
  for (const [name, bytes, message] of rows) {
    await assert.rejects(importModelFile(name, bytes, recordingReaders()), { message }, name);
  }
});

test("OBJ: meshes, lines and the empty file", async () => {
  const doc = await importModelFile(
    "m.obj",
    utf8("o Pieza\nv 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 2 3 4\no Eje\nl 1 2 3\n"),
  );
  const [mesh, line] = doc.objects;
  assert.equal(mesh.type, "mesh");
  assert.equal(mesh.params.positions.length, 2 * 9, "a quad becomes two triangles");
  assert.deepEqual(mesh.params.indices, []);
  assert.equal(line.type, "line");
  assert.deepEqual(
    doc.objects.slice(1).map((o) => o.params.points),
    [
      [
        [0, 0, 0],
        [2, 0, 0],
      ],
      [
        [2, 0, 0],
        [0, 2, 0],
      ],
    ],
    "every segment of an OBJ polyline arrives, as one line per segment",
  );
  assert.equal(line.name, "Eje");

  await assert.rejects(importModelFile("puntos.obj", utf8("v 0 0 0\nv 1 1 1\np 1 2\n")), { message: MESSAGES.empty });
  await assert.rejects(importModelFile("vacío.obj", utf8("")), { message: MESSAGES.empty });
});

test("coordinates that are not numbers or lie beyond 1,000 km are refused", async () => {
  const rows = [
    "v 0 0 0\nv 1e9 0 0\nv 0 1 0\nf 1 2 3\n",
    "v 0 0 0\nv x 0 0\nv 0 1 0\nf 1 2 3\n",
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5e7 5e7 5e7\nl 1 4\n",
  ];
  for (const text of rows)
    await assert.rejects(importModelFile("lejos.obj", utf8(text)), { message: COORDINATE_MESSAGE });
});

test("STL: binary and ASCII, one grey mesh; damaged files are refused before allocation", async () => {
  const tri = [0, 0, 0, 1, 0, 0, 0, 1, 0];
  const binary = await importModelFile("pieza.stl", binaryStl([tri, tri]));
  assert.equal(binary.objects.length, 1);
  assert.equal(binary.objects[0].params.positions.length, 18);
  assert.equal(binary.objects[0].color, STL_COLOUR);

  const ascii =
    "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid a\n";
  assert.equal((await importModelFile("pieza.stl", utf8(ascii))).objects[0].params.positions.length, 9);

  const lying = binaryStl([tri]);
  new DataView(lying.buffer).setUint32(80, 0xffffffff, true);
  const DAMAGED = "No se pudo leer el archivo STL: está incompleto, dañado o no es compatible.";
  for (const bytes of [lying, binaryStl([tri, tri]).subarray(0, 120), new Uint8Array(20)]) {
    await assert.rejects(importModelFile("pieza.stl", bytes), { message: DAMAGED });
  }
});

test("GLB: turned upright, library materials kept, outside materials by colour", async () => {
  const tri = [0, 0, 0, 1, 0, 0, 0, 1, 0]; // in glTF's Y-up: the third corner is 1 m up
  const own = await importModelFile(
    "propio.glb",
    glb(tri, { materials: [{ name: "Madera", extras: { preset: "wood" } }] }),
  );
  const [mesh] = own.objects;
  assert.equal(mesh.material, "wood");
  assert.equal(mesh.color, null);
  const p = mesh.params.positions;
  assert.ok(Math.abs(p[8] - 1) < 1e-9 && Math.abs(p[7]) < 1e-9, "Y up in the file is Z up in the project");

  const outside = await importModelFile(
    "otro.glb",
    glb(tri, {
      materials: [{ pbrMetallicRoughness: { baseColorFactor: [1, 0, 0, 0.5] }, alphaMode: "BLEND" }],
    }),
  );
  assert.equal(outside.objects[0].material, "glass");
  assert.equal(outside.objects[0].color, "#ff0000");
});

test("GLB: outside buffers and damaged containers are refused without any request", async () => {
  const tri = [0, 0, 0, 1, 0, 0, 0, 1, 0];
  const DAMAGED = "No se pudo leer el archivo GLB: está incompleto, dañado o no es compatible.";
  const external = glb(tri, { buffers: [{ byteLength: 36, uri: "http://127.0.0.1:9/geometria.bin" }] });
  const wrongMagic = glb(tri).slice();
  wrongMagic[0] = 0;
  const rows = [
    [external, EXTERNAL_BUFFER_MESSAGE],
    [glb(tri, { buffers: [{ byteLength: 36, uri: "geometria.bin" }] }), EXTERNAL_BUFFER_MESSAGE],
    [glb(tri).subarray(0, 30), DAMAGED],
    [wrongMagic, DAMAGED],
    [glb(tri, { accessors: [{ bufferView: 7, componentType: 5126, count: 3, type: "VEC3" }] }), DAMAGED],
  ];
  for (const [bytes, message] of rows) await assert.rejects(importModelFile("m.glb", bytes), { message });
});
