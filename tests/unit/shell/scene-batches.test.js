import assert from "node:assert/strict";
import { test } from "node:test";
import * as THREE from "three";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { makeObject } from "../../../web/src/model/index.js";
import { createModelScene } from "../../../web/src/shell/model-scene.js";
import { CHUNK_SIZE, PICK_LAYER, chunkCountFor, chunkOf } from "../../../web/src/shell/scene-batches.js";

function scene() {
  const modelRoot = new THREE.Group();
  const batchRoot = new THREE.Group();
  return { modelRoot, batchRoot, models: createModelScene(modelRoot, batchRoot) };
}

const show = { isVisible: (o) => o.visible !== false };

function drawnTriangles(root, { layer = 0 } = {}) {
  let n = 0;
  root.traverseVisible((node) => {
    if (!node.isMesh || !node.layers.isEnabled(layer)) return;
    const g = node.geometry;
    n += (g.index ? g.index.count : g.attributes.position.count) / 3;
  });
  return n;
}

function worldBox(root, layer) {
  const box = new THREE.Box3();
  root.updateWorldMatrix(true, true);
  root.traverseVisible((node) => {
    if (node.isMesh && node.layers.isEnabled(layer)) box.expandByObject(node, true);
  });
  return box;
}

test("chunks depend on the id only and their number doubles with the project", () => {
  assert.equal(chunkCountFor(0), 1);
  assert.equal(chunkCountFor(CHUNK_SIZE), 1);
  assert.equal(chunkCountFor(CHUNK_SIZE + 1), 2);
  assert.equal(chunkCountFor(CHUNK_SIZE * 5), 8);
  assert.equal(chunkOf("o123", 8), chunkOf("o123", 8));
  const counts = new Array(8).fill(0);
  for (let i = 0; i < 800; i++) counts[chunkOf("o" + i.toString(36) + "x", 8)] += 1;
  assert.ok(Math.min(...counts) > 60, `ids spread over the chunks: ${counts}`);
});

test("batches draw the same triangles as the object roots, in the same places", () => {
  const { modelRoot, batchRoot, models } = scene();
  const doc = {
    units: "m",
    objects: [
      makeObject(
        "wall",
        { openings: [{ id: "d1", kind: "door", offset: 1, width: 0.9, height: 2.1, sill: 0 }] },
        { pos: [3, 4, 0], rot: [0, 0, 0.7] },
      ),
      makeObject("box", {}, { pos: [-5, 0, 0], scale: [-1, 1, 1] }),
      makeObject("furniture", { kind: "table" }, { pos: [0, 8, 0] }),
    ],
  };
  models.rebuild(doc, show);
  const direct = new THREE.Group();
  for (const object of doc.objects) direct.add(buildObjectMesh(object));
  assert.equal(drawnTriangles(batchRoot), drawnTriangles(direct));
  assert.equal(drawnTriangles(modelRoot), 0, "roots are not drawn themselves");
  assert.equal(drawnTriangles(modelRoot, { layer: PICK_LAYER }), drawnTriangles(direct), "roots stay pickable");
  const a = worldBox(batchRoot, 0);
  const b = worldBox(direct, 0);
  for (const key of ["min", "max"]) {
    for (const axis of ["x", "y", "z"]) assert.ok(Math.abs(a[key][axis] - b[key][axis]) < 1e-6, `${key}.${axis}`);
  }
});

test("a mirrored piece keeps its faces pointing outwards once merged", () => {
  const { batchRoot, models } = scene();
  models.rebuild({ units: "m", objects: [makeObject("box", {}, { scale: [-1, 1, 1] })] }, show);
  let outward = 0;
  let total = 0;
  batchRoot.traverse((node) => {
    if (!node.isMesh) return;
    const g = node.geometry.index ? node.geometry.toNonIndexed() : node.geometry;
    const p = g.attributes.position;
    const n = g.attributes.normal;
    for (let i = 0; i < p.count; i += 3) {
      const [va, vb, vc] = [0, 1, 2].map((k) => new THREE.Vector3().fromBufferAttribute(p, i + k));
      const face = new THREE.Vector3().crossVectors(vb.clone().sub(va), vc.clone().sub(va));
      const normal = new THREE.Vector3().fromBufferAttribute(n, i);
      total += 1;
      if (face.dot(normal) > 0) outward += 1;
    }
  });
  assert.ok(total > 0);
  assert.equal(outward, total, "winding agrees with the normals");
});

test("one change merges again only the chunk of the changed object; hidden and live objects leave their batch", () => {
  const { batchRoot, models } = scene();
  const objects = Array.from({ length: CHUNK_SIZE * 3 }, (_, i) => makeObject("box", {}, { pos: [i * 4, 0, 0] }));
  const doc = { units: "m", objects };
  const first = models.rebuild(doc, show);
  assert.equal(first.merged, 4);
  const total = drawnTriangles(batchRoot);

  objects[5].params.w = 2;
  const second = models.rebuild(doc, show);
  assert.deepEqual({ built: second.built, merged: second.merged }, { built: 1, merged: 1 });

  objects[7].visible = false;
  models.rebuild(doc, show);
  assert.equal(drawnTriangles(batchRoot), total - 12);

  models.setLive([objects[9].id]);
  assert.equal(drawnTriangles(batchRoot), total - 24, "the live object is drawn by its root");
  assert.ok(models.rootOf(objects[9].id).children[0].layers.isEnabled(0));
  models.setLive([]);
  assert.equal(drawnTriangles(batchRoot), total - 12);
});
