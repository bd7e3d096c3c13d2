// Collada for SketchUp, checked by independent readers: xmllint for well-formed XML and assimp
// for the meshes it finds.
import assert from "node:assert/strict";
import { test } from "node:test";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import * as THREE from "three";
import { unzipSync, strFromU8 } from "fflate";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  appearanceGroups,
  canvasImageData,
  GROUPING_MESSAGES,
} from "../../../web/src/interchange/collada/appearance-groups.js";
import {
  COLLADA_MESSAGES,
  README_TEXT,
  writeDirectCollada,
  writeTexturedCollada,
} from "../../../web/src/interchange/collada/collada-write.js";

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-dae-"));

function project(objects, name = "Prueba") {
  return validate({ ...newDocument(), name, objects });
}

/** Writes `files` (name → text or bytes) under a fresh folder; returns the path of `main`. */
function saved(files, main) {
  const dir = fs.mkdtempSync(path.join(tmp, "f-"));
  for (const [name, data] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), data);
  }
  return path.join(dir, main);
}

const wellFormed = (file) => execFileSync("xmllint", ["--noout", file], { encoding: "utf8" });
function assimpMeshes(file) {
  const out = execFileSync("assimp", ["info", file], { encoding: "utf8" });
  return Number(out.match(/^Meshes:\s+(\d+)/m)[1]);
}

function signedVolume(mesh) {
  const p = mesh.positions;
  const v = (i) => new THREE.Vector3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
  let sum = 0;
  for (let t = 0; t < mesh.triangles.length; t += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => v(mesh.triangles[t + k]));
    sum += a.dot(b.cross(c)) / 6;
  }
  return sum;
}

test("a wall with a window: one group, one mesh per appearance, read back by xmllint and assimp", () => {
  const wall = makeObject(
    "wall",
    {
      length: 4,
      thickness: 0.2,
      h: 2.5,
      openings: [{ id: "v1", kind: "window", offset: 1, width: 1.2, height: 1, sill: 0.9 }],
    },
    { name: "Muro & ventana" },
  );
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
  const doc = project([wall, line], "Casa & jardín");
  const grouping = appearanceGroups(doc, doc.objects, false);
  const [wallGroup, lineGroup] = grouping.groups;
  const colours = wallGroup.meshes.map((m) => m.color);
  assert.equal(new Set(colours).size, colours.length, "one mesh per distinct colour");
  assert.ok(wallGroup.meshes.length >= 2, "wall finish, frame and glass at least two appearances");
  assert.deepEqual(lineGroup.meshes, []);
  assert.equal(lineGroup.lines.length, 2);

  const text = writeDirectCollada(doc, doc.objects);
  assert.match(text, /<visual_scene id="Scene" name="Casa &amp; jard[^"]*n">/);
  assert.match(text, /<up_axis>Z_UP<\/up_axis>/);
  const file = saved({ "casa.dae": text }, "casa.dae");
  wellFormed(file);
  assert.equal(assimpMeshes(file), wallGroup.meshes.length + 1, "the wall's meshes and one line set");
});

test("welding: a box's 24 corners become 8 vertices in the direct Collada", () => {
  const doc = project([makeObject("box", { w: 1, d: 1, h: 1 })]);
  const text = writeDirectCollada(doc, doc.objects);
  assert.match(text, /<float_array id="kor0-array" count="24">/);
  assert.match(text, /<triangles material="surface" count="12">/);
});

test("a mirrored object keeps its triangles facing outwards", () => {
  const doc = project([makeObject("box", { w: 1, d: 1, h: 1 }, { scale: [-1, 1, 1] })]);
  const [mesh] = appearanceGroups(doc, doc.objects, false).groups[0].meshes;
  assert.ok(signedVolume(mesh) > 0.99, "signed volume " + signedVolume(mesh));
});

test("nothing but dimensions, and too many triangles, are refused", () => {
  const dims = project([makeObject("dimension", { a: [0, 0, 0], b: [1, 0, 0] })]);
  assert.throws(() => writeDirectCollada(dims, dims.objects), { message: COLLADA_MESSAGES.emptyDirect });
  assert.throws(() => writeTexturedCollada(dims, dims.objects), { message: COLLADA_MESSAGES.emptyTextured });
  const heavy = () => {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute("position", new THREE.Float32BufferAttribute(new Float32Array(9 * 250001), 3));
    const root = new THREE.Group();
    root.add(new THREE.Mesh(geometry, new THREE.MeshStandardMaterial()));
    return root;
  };
  const two = project([makeObject("box"), makeObject("box")]);
  assert.throws(() => writeDirectCollada(two, two.objects, { buildMesh: heavy }), {
    message: GROUPING_MESSAGES.triangles,
  });
});

const PNG_1x1 =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

function texturedBox() {
  const geometry = new THREE.BoxGeometry(1, 1, 1);
  const map = new THREE.Texture({ width: 1, height: 1, src: PNG_1x1 });
  const textured = new THREE.MeshStandardMaterial({ map, color: "#ffffff" });
  const plain = new THREE.MeshStandardMaterial({ color: "#ff0000" });
  const root = new THREE.Group();
  root.add(new THREE.Mesh(geometry, [textured, plain, textured, plain, textured, plain]));
  return root;
}

test("the textured package holds the model, its images and the read-me, readable by assimp", () => {
  const doc = project([makeObject("box", {}, { name: "Cubo" })]);
  const zip = writeTexturedCollada(doc, doc.objects, { buildMesh: texturedBox, imageData: () => PNG_1x1 });
  const files = unzipSync(zip);
  assert.deepEqual(Object.keys(files).sort(), ["LEEME.txt", "modelo.dae", "textures/material-1.png"]);
  assert.equal(strFromU8(files["LEEME.txt"]), README_TEXT);
  const dae = strFromU8(files["modelo.dae"]);
  assert.match(dae, /<init_from>textures\/material-1.png<\/init_from>/);
  assert.match(dae, /<input semantic="TEXCOORD" source="#kor0-uv" offset="1" set="0"\/>/);
  const file = saved(
    { "modelo.dae": files["modelo.dae"], "textures/material-1.png": files["textures/material-1.png"] },
    "modelo.dae",
  );
  wellFormed(file);
  assert.equal(assimpMeshes(file), 2, "textured and plain appearances");
});

test("textures that are not ready fail with their messages", () => {
  const doc = project([makeObject("box")]);
  const noUv = () => {
    const root = texturedBox();
    root.children[0].geometry.deleteAttribute("uv");
    return root;
  };
  const rows = [
    [{ buildMesh: noUv, imageData: () => PNG_1x1 }, GROUPING_MESSAGES.noUv],
    [{ buildMesh: texturedBox, imageData: () => "data:image/gif;base64,R0lG" }, GROUPING_MESSAGES.badImage],
    [{ buildMesh: texturedBox }, GROUPING_MESSAGES.notReady], // no page to draw on
  ];
  for (const [options, message] of rows) {
    assert.throws(() => writeTexturedCollada(doc, doc.objects, options), { message });
  }
  globalThis.document = {};
  try {
    assert.throws(() => canvasImageData({ width: 0, height: 0 }, "#ffffff"), { message: GROUPING_MESSAGES.notLoaded });
  } finally {
    delete globalThis.document;
  }
});
