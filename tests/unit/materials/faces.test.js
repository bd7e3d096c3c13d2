// Face keys, painted faces on built objects, texture coordinates in metres and the patch of a
// free mesh that one click paints.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { makeObject } from "../../../web/src/model/index.js";
import { faceKey, meshFacePatch } from "../../../web/src/geometry/materials/faces.js";
import { setTextureResolution } from "../../../web/src/geometry/materials/textures.js";

setTextureResolution(16);

function ownMeshes(root) {
  return root.children.filter((n) => n.isMesh && !n.userData.outline);
}

/** Per triangle of a piece: its material, its normal and its texture coordinates. */
function triangles(mesh) {
  const g = mesh.geometry;
  const pos = g.attributes.position;
  const uv = g.attributes.uv;
  const out = [];
  const vertex = (i) => (g.index ? g.index.getX(i) : i);
  const count = (g.index ? g.index.count : pos.count) / 3;
  for (let t = 0; t < count; t++) {
    const group = g.groups.find((gr) => t * 3 >= gr.start && t * 3 < gr.start + gr.count);
    const material = Array.isArray(mesh.material) ? mesh.material[group ? group.materialIndex : 0] : mesh.material;
    const p = [0, 1, 2].map((k) => new THREE.Vector3().fromBufferAttribute(pos, vertex(t * 3 + k)));
    const n = new THREE.Vector3().crossVectors(p[1].clone().sub(p[0]), p[2].clone().sub(p[0])).normalize();
    out.push({ material, n, p, uv: uv ? [0, 1, 2].map((k) => [uv.getX(t * 3 + k), uv.getY(t * 3 + k)]) : null });
  }
  return out;
}

test("una caja con +z pintada de pbr-oak: roble solo arriba, coordenadas (x, y) en metros, una repetición cada 2 m", () => {
  const box = makeObject("box", { w: 3, d: 1.5, h: 0.8 }, { material: "concrete", scale: [2, 1, 1] });
  box.faceMaterials = { "body:+z": { material: "pbr-oak", color: null, part: "body" } };
  const root = buildObjectMesh(box);
  const [mesh] = ownMeshes(root);
  const tris = triangles(mesh);
  assert.equal(tris.length, 12);
  for (const t of tris) {
    const top = t.n.z > 0.99;
    assert.equal(t.material.userData.materialId, top ? "pbr-oak" : "concrete");
    if (top) {
      for (let k = 0; k < 3; k++) assert.deepEqual(t.uv[k], [t.p[k].x, t.p[k].y], "metros antes de la escala");
      assert.equal(t.material.map.repeat.x, 0.5);
      assert.equal(t.material.map.wrapS, THREE.RepeatWrapping);
    }
  }
  // One group per run of equal material, in triangle order.
  const groups = mesh.geometry.groups;
  assert.ok(groups.every((g, i) => i === 0 || g.start === groups[i - 1].start + groups[i - 1].count));
});

test("claves de cara por tipo: ejes en cajas y muros, top/bottom/outer en cilindros, bordes de contorno en perfiles", () => {
  const rows = [
    [makeObject("box", { w: 2, d: 2, h: 2 }), [0, 0, 1], "body:+z"],
    [makeObject("box", { w: 2, d: 2, h: 2 }, { rot: [0, 0, 1] }), [-1, 0, 0], "body:-x"],
    [makeObject("wall", { length: 4, h: 2.5, thickness: 0.2, openings: [] }), [0, -1, 0], "body:-y"],
    [makeObject("cylinder", { r: 1, h: 3 }), [0, 0, -1], "body:bottom"],
    [makeObject("cylinder", { r: 1, h: 3 }), [1, 0, 0], "body:outer"],
    [
      makeObject("profile", {
        points: [
          [0, 0],
          [4, 0],
          [4, 3],
          [0, 3],
        ],
        holes: [
          [
            [1, 1],
            [2, 1],
            [2, 2],
            [1, 2],
          ],
        ],
        h: 1,
      }),
      [0, 1, 0],
      "body:ring0-edge0",
    ],
  ];
  for (const [object, dir, expected] of rows) {
    const root = buildObjectMesh(object, { edges: false });
    const [mesh] = ownMeshes(root);
    const tris = triangles(mesh);
    const want = new THREE.Vector3(...dir);
    // The triangle whose normal (in the object's frame) best matches the direction; for the
    // profile's side, the one facing -y (the outline's first edge, y = 0).
    const target = expected.includes("ring") ? new THREE.Vector3(0, -1, 0) : want;
    let best = 0;
    tris.forEach((t, i) => {
      if (t.n.dot(target) > tris[best].n.dot(target)) best = i;
    });
    assert.equal(faceKey(object, mesh, best, root).key, expected, object.type);
  }
});

test("un cilindro texturizado no salta en la línea de ±180°", () => {
  const r = 0.5;
  const cylinder = makeObject("cylinder", { r, h: 3, segments: 24 }, { material: "pbr-brick" });
  const root = buildObjectMesh(cylinder);
  const [mesh] = ownMeshes(root);
  const circumference = 2 * Math.PI * r;
  let seamTriangles = 0;
  for (const t of triangles(mesh)) {
    if (Math.abs(t.n.z) > 0.99) continue;
    const us = t.uv.map(([u]) => u);
    const span = Math.max(...us) - Math.min(...us);
    assert.ok(span < circumference / 12, `un triángulo lateral abarca ${span} m`);
    if (t.p.some((q) => q.x < 0 && Math.abs(q.y) < 1e-6)) seamTriangles += 1;
    for (let k = 0; k < 3; k++) assert.equal(t.uv[k][1], t.p[k].z, "v es la altura");
  }
  assert.ok(seamTriangles > 0, "hay triángulos en la costura");
});

test("un objeto con material texturizado sin caras pintadas recibe coordenadas; uno liso conserva su geometría", () => {
  const plain = buildObjectMesh(makeObject("box", { w: 1, d: 1, h: 1 }));
  assert.ok(ownMeshes(plain)[0].geometry.index, "sin textura queda indexada");
  const textured = buildObjectMesh(makeObject("box", { w: 4, d: 1, h: 1 }, { material: "surface11-brick-0" }));
  const mesh = ownMeshes(textured)[0];
  assert.equal(mesh.geometry.index, null);
  const us = [...mesh.geometry.attributes.uv.array].filter((_, i) => i % 2 === 0);
  assert.equal(Math.max(...us), 4, "4 m de caja, 4 en u");
});

function rectangleMesh() {
  // Rectangle A (two triangles) from (0,0) to (1,1); rectangle B from (1,1) to (2,2) touching A
  // only at (1,1); a fifth triangle standing up on A's edge.
  const positions = [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 2, 2, 0, 1, 2, 0, 0, 0, 1];
  const indices = [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 8];
  return { positions, indices, colors: [] };
}

test("pintar un triángulo de un rectángulo pinta los dos; el rectángulo que solo toca una esquina no entra", () => {
  const params = rectangleMesh();
  assert.deepEqual(meshFacePatch(params, 1), [0, 1]);
  assert.deepEqual(meshFacePatch(params, 3), [2, 3]);
  assert.deepEqual(meshFacePatch(params, 4), [4]);
  // Regions split a plane: the region of the picked triangle bounds the patch.
  assert.deepEqual(meshFacePatch({ ...params, faceRegions61: [0, 1, 0, 0, 0] }, 0), [0]);
  // A flipped triangle faces the other way and is not the same face.
  const flipped = { ...params, indices: [0, 1, 2, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 8] };
  assert.deepEqual(meshFacePatch(flipped, 0), [0]);
});

test("la clave de una malla nombra el menor triángulo del parche y lo pinta en la malla construida", () => {
  const mesh = makeObject("mesh", rectangleMesh(), { material: "white" });
  const root = buildObjectMesh(mesh);
  const face = faceKey(mesh, ownMeshes(root)[0], 1, root);
  assert.deepEqual(face, { key: "body:mesh-face-0", part: "body", faces: [0, 1] });
  mesh.faceMaterials = { [face.key]: { material: "pbr-tile", color: null, part: "body", faces: face.faces } };
  const painted = triangles(ownMeshes(buildObjectMesh(mesh))[0]).map((t) => t.material.userData.materialId);
  assert.deepEqual(painted, ["pbr-tile", "pbr-tile", "white", "white", "white"]);
});

test("una malla de más de 100000 triángulos no se pinta por caras", () => {
  const params = { positions: new Array(9 * 100001).fill(0), indices: [] };
  assert.throws(() => meshFacePatch(params, 0), {
    message: "Simplifica esta malla antes de pintar sus caras en el teléfono.",
  });
});
