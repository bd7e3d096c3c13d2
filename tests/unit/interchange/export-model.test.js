// Scene exports read back by independent readers: assimp for OBJ and STL, our importer (through
// three.js's glTF loader) for GLB.
import assert from "node:assert/strict";
import { test } from "node:test";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  EXPORT_FORMATS,
  exportFileName,
  exportModel,
  UNKNOWN_FORMAT,
} from "../../../web/src/interchange/export/export-model.js";
import { importModelFile } from "../../../web/src/interchange/import-model.js";

// GLTFExporter hands its binary through the browser's FileReader; node has Blob but not it.
globalThis.FileReader ??= class {
  readAsArrayBuffer(blob) {
    blob.arrayBuffer().then((buffer) => {
      this.result = buffer;
      this.onloadend?.();
    });
  }
};

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-export-"));

/** Figures of `assimp info` on the bytes saved under `name`. */
function assimpInfo(name, data) {
  const file = path.join(tmp, name);
  fs.writeFileSync(file, data);
  const out = execFileSync("assimp", ["info", file], { encoding: "utf8" });
  const figure = (label) => Number(out.match(new RegExp("^" + label + ":\\s+(\\d+)", "m"))?.[1]);
  const point = (label) =>
    out
      .match(new RegExp(label + " point\\s+\\(([^)]*)\\)"))[1]
      .split(" ")
      .map(Number);
  return { meshes: figure("Meshes"), faces: figure("Faces"), min: point("Minimum"), max: point("Maximum") };
}

function project() {
  const a = makeObject("box", { w: 2, d: 1, h: 3 }, { name: "Mesa", material: "wood" });
  const b = makeObject("box", { w: 1, d: 1, h: 1 }, { name: "Silla", pos: [5, 0, 0] });
  const dim = makeObject("dimension", { a: [0, 0, 0], b: [1, 0, 0] });
  return validate({ ...newDocument(), name: "Prueba", objects: [a, b, dim] });
}

test("file names replace what file systems refuse and keep 100 characters", () => {
  const rows = [
    ["a/b:c?", "ifc", "a_b_c_.ifc"],
    ['<x>"y"|z*\\', "obj", "_x__y__z__.obj"],
    ["línea\u0007\u001f", "stl", "línea__.stl"],
    ["x".repeat(150), "glb", "x".repeat(100) + ".glb"],
  ];
  for (const [name, ext, expected] of rows) assert.equal(exportFileName(name, ext), expected);
});

test("the formats are offered in their fixed order", () => {
  assert.deepEqual(
    EXPORT_FORMATS.map((f) => f.value),
    ["ifc", "kor", "dae-textures", "dae", "igz", "glb", "obj", "stl", "svg", "sheet18", "png", "png-style"],
  );
});

test("OBJ and STL are read back by assimp with every triangle and the model's extent", async () => {
  const doc = project();
  const obj = await exportModel(doc, "obj", doc.objects);
  assert.equal(obj.mime, "text/plain");
  const objInfo = assimpInfo("m.obj", obj.data);
  assert.equal(objInfo.meshes, 2);
  assert.equal(objInfo.faces, 24);
  const stl = await exportModel(doc, "stl", doc.objects);
  assert.equal(stl.mime, "model/stl");
  assert.equal(stl.data.length, 84 + 24 * 50, "binary STL of 24 triangles");
  const stlInfo = assimpInfo("m.stl", stl.data);
  assert.equal(stlInfo.faces, 24);
  for (const info of [objInfo, stlInfo]) {
    assert.deepEqual(info.min.map(Math.round), [0, 0, 0]);
    assert.deepEqual(info.max.map(Math.round), [6, 1, 3]);
  }
});

test("a selection of only dimensions gives an empty OBJ; unknown keys fail", async () => {
  const doc = project();
  const dims = doc.objects.filter((o) => o.type === "dimension");
  assert.equal((await exportModel(doc, "obj", dims)).data, "");
  for (const key of ["gltf", "sheet18", "", "toString"]) {
    await assert.rejects(exportModel(doc, key, doc.objects), { message: UNKNOWN_FORMAT }, key);
  }
});

test("a GLB comes back upright with its library materials", async () => {
  const doc = project();
  const { data, mime } = await exportModel(doc, "glb", doc.objects);
  assert.equal(mime, "model/gltf-binary");
  const back = await importModelFile("Prueba.glb", data);
  const [a, b] = back.objects;
  assert.equal(a.material, "wood");
  assert.equal(a.color, null);
  const zs = a.params.positions.filter((_, i) => i % 3 === 2);
  assert.deepEqual(
    [Math.min(...zs), Math.max(...zs)].map((v) => Math.round(v * 1e6) / 1e6),
    [0, 3],
  );
  const xs = b.params.positions.filter((_, i) => i % 3 === 0);
  assert.deepEqual(
    [Math.min(...xs), Math.max(...xs)].map((v) => Math.round(v * 1e6) / 1e6),
    [5, 6],
  );
});

/** The Khronos validator's errors and warnings on GLB bytes, as "CODE pointer" lines. */
async function validatorFindings(bytes) {
  const { default: validator } = await import("gltf-validator");
  const report = await validator.validateBytes(bytes, { maxIssues: 0 });
  return report.issues.messages.filter((m) => m.severity <= 1).map((m) => m.code + " " + (m.pointer ?? ""));
}

test("GLB files pass the Khronos glTF validator: plain, mirrored, lines and wall layers", async () => {
  const mirrored = makeObject("box", { w: 2, d: 1, h: 1 }, { name: "Espejo", scale: [-1, 1, 1], pos: [3, 0, 0] });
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
  const wall = makeObject("wall", { a: [0, 0], b: [4, 0], height: 2.7, thickness: 0.2 }, { name: "Muro" });
  const rows = [
    ["plain", project().objects],
    ["mirrored", [mirrored]],
    ["line", [line]],
    ["wall", [wall]],
  ];
  for (const [label, objects] of rows) {
    const doc = validate({ ...newDocument(), name: label, objects });
    const { data } = await exportModel(doc, "glb", doc.objects);
    assert.deepEqual(await validatorFindings(data), [], label);
  }
});
