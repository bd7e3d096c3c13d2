import assert from "node:assert/strict";
import { test } from "node:test";
import * as THREE from "three";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { ProjectModel, makeObject, newDocument } from "../../../web/src/model/index.js";
import { createModelScene } from "../../../web/src/shell/model-scene.js";
import {
  CHUNK_SIZE,
  PICK_LAYER,
  chunkCountFor,
  chunkOf,
  mergeCopies,
  mergeDirect,
} from "../../../web/src/shell/scene-batches.js";

/** A scene kept in step with a model holding `objects`, the way the editor keeps it. */
function scene(objects, extra = {}) {
  const modelRoot = new THREE.Group();
  const batchRoot = new THREE.Group();
  const models = createModelScene(modelRoot, batchRoot);
  const model = new ProjectModel({ ...newDocument(), objects, ...extra });
  const view = { isVisible: (object) => model.layerVisible(object) };
  /** Draws the newest change, or what `change` does inside its own transaction. */
  const draw = (change) => {
    if (!change) return models.sync(model.doc, model.lastChange, view);
    let stats = null;
    model.transact("Cambio", change, { check: (doc, report) => (stats = models.sync(doc, report, view)) });
    return stats;
  };
  return { modelRoot, batchRoot, models, model, draw };
}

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
  const doc = {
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
  const { modelRoot, batchRoot, draw } = scene(doc.objects);
  draw();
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
  const { batchRoot, draw } = scene([makeObject("box", {}, { scale: [-1, 1, 1] })]);
  draw();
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

test("one change touches only the chunk of the changed object; hidden and live objects leave their batch", () => {
  const objects = Array.from({ length: CHUNK_SIZE * 3 }, (_, i) => makeObject("box", {}, { pos: [i * 4, 0, 0] }));
  const { batchRoot, models, draw } = scene(objects);
  const first = draw();
  assert.equal(first.merged, 4);
  const total = drawnTriangles(batchRoot);

  const second = draw((doc) => (doc.objects[5].params.w = 2));
  assert.deepEqual(
    { built: second.built, merged: second.merged, patched: second.patched },
    { built: 1, merged: 0, patched: 1 },
    "a box of another size fills the same spans: written in place",
  );

  draw((doc) => (doc.objects[7].visible = false));
  assert.equal(drawnTriangles(batchRoot), total - 12);

  models.setLive([objects[9].id]);
  assert.equal(drawnTriangles(batchRoot), total - 24, "the live object is drawn by its root");
  assert.ok(models.rootOf(objects[9].id).children[0].layers.isEnabled(0));
  models.setLive([]);
  assert.equal(drawnTriangles(batchRoot), total - 12);
});

/** Counts the walks and matrix updates that reach each root from now on. */
function watchRoots(models, ids) {
  const visits = new Map();
  for (const id of ids) {
    const root = models.rootOf(id);
    visits.set(id, 0);
    for (const name of ["traverse", "traverseVisible", "updateWorldMatrix", "updateMatrixWorld"]) {
      const original = root[name];
      root[name] = function (...args) {
        visits.set(id, visits.get(id) + 1);
        return original.apply(this, args);
      };
    }
  }
  return visits;
}

function boxOf(models, id) {
  const { min, max } = models.boxOf(id);
  return [...min, ...max].map((v) => Math.round(v * 1e6) / 1e6);
}

test("a one-object change builds that root and writes it in its chunk without visiting any other root; undo restores the scene", () => {
  const objects = Array.from({ length: CHUNK_SIZE * 6 }, (_, i) =>
    i % 3 ? makeObject("box", {}, { pos: [i * 4, 0, 0] }) : makeObject("wall", {}, { pos: [i * 4, 2, 0] }),
  );
  const { batchRoot, models, model, draw } = scene(objects);
  draw();
  const ids = objects.map((o) => o.id);
  const chunks = chunkCountFor(ids.length);
  const target = ids[40];
  const roots = new Map(ids.map((id) => [id, models.rootOf(id)]));
  const batches = [...batchRoot.children];
  const triangles = drawnTriangles(batchRoot);
  const box = boxOf(models, target);
  const outside = ids.filter((id) => chunkOf(id, chunks) !== chunkOf(target, chunks));
  const visits = watchRoots(models, outside);

  const changed = draw((doc) => (doc.objects[40].pos = [0, 50, 0]));
  assert.deepEqual(changed, { built: 1, removed: 0, merged: 0, patched: 1 });
  assert.ok(
    outside.every((id) => visits.get(id) === 0),
    "no root outside the changed chunk is walked or updated",
  );
  assert.ok(
    ids.every((id) => id === target || models.rootOf(id) === roots.get(id)),
    "every other root is the one built before",
  );
  assert.deepEqual(batchRoot.children, batches, "every batch kept: the moved object is written over its old vertices");
  assert.notDeepEqual(boxOf(models, target), box);

  assert.equal(model.undo(), "Cambio");
  assert.deepEqual(draw(), { built: 1, removed: 0, merged: 0, patched: 1 });
  assert.deepEqual(boxOf(models, target), box, "the object is back where it was");
  assert.equal(drawnTriangles(batchRoot), triangles);
  assert.ok(outside.every((id) => visits.get(id) === 0));

  // A report that names every object (a redraw after a failure) builds only what differs: nothing.
  assert.deepEqual(models.sync(model.doc, model.fullChange(), { isVisible: () => true }), {
    built: 0,
    removed: 0,
    merged: 0,
    patched: 0,
  });
});

test("hiding a layer builds no root and merges again only the chunks holding its objects", () => {
  const layers = [
    { id: "base", name: "General", visible: true, locked: false },
    { id: "muebles", name: "Muebles", visible: true, locked: false },
  ];
  const objects = Array.from({ length: CHUNK_SIZE * 4 }, (_, i) =>
    makeObject("box", {}, { pos: [i * 4, 0, 0], layer: i % 50 === 0 ? "muebles" : "base" }),
  );
  const { batchRoot, models, draw } = scene(objects, { layers });
  draw();
  const total = drawnTriangles(batchRoot);
  const onLayer = objects.filter((o) => o.layer === "muebles");
  const chunks = chunkCountFor(objects.length);
  const expected = new Set(onLayer.map((o) => chunkOf(o.id, chunks))).size;
  const stats = draw((doc) => (doc.layers[1].visible = false));
  assert.deepEqual(stats, { built: 0, removed: 0, merged: expected, patched: 0 });
  assert.equal(drawnTriangles(batchRoot), total - 12 * onLayer.length);
  assert.ok(onLayer.every((o) => models.rootOf(o.id).visible === false));
});

test("the direct merge writes what three's own merge of moved copies gives, also for mirrored pieces", () => {
  const objects = [
    makeObject(
      "wall",
      { openings: [{ id: "v1", kind: "window", offset: 1, width: 1, height: 1, sill: 1 }] },
      { pos: [3, 4, 1], rot: [0.2, 0, 0.7], scale: [1, -1.5, 1] },
    ),
    makeObject("box", {}, { pos: [-5, 0, 0], scale: [-1, 2, 1] }),
    makeObject("stair", {}, { rot: [0, 0, 2] }),
    makeObject("furniture", { kind: "chair" }, { pos: [0, 8, 0] }),
    makeObject("roof", {}, { scale: [1, 1, -1] }),
  ];
  const groups = new Map();
  for (const object of objects) {
    const root = buildObjectMesh(object);
    root.updateWorldMatrix(true, true);
    root.traverse((node) => {
      if (!(node.isMesh || node.isLineSegments) || Array.isArray(node.material)) return;
      const g = node.geometry;
      const key = [node.type, g.index ? "i" : "n", Object.keys(g.attributes).sort().join(",")].join("|");
      if (!groups.has(key)) groups.set(key, []);
      groups.get(key).push(node);
    });
  }
  let direct = 0;
  for (const [key, nodes] of groups) {
    const isMesh = nodes[0].isMesh;
    const fast = mergeDirect(nodes, isMesh);
    const slow = mergeCopies(nodes, isMesh);
    if (!fast) continue;
    direct += 1;
    assert.deepEqual(Object.keys(fast.attributes).sort(), Object.keys(slow.attributes).sort(), key);
    assert.deepEqual(fast.index ? [...fast.index.array] : null, slow.index ? [...slow.index.array] : null, key);
    for (const name of Object.keys(slow.attributes)) {
      const a = fast.attributes[name].array;
      const b = slow.attributes[name].array;
      assert.equal(a.length, b.length, `${key} ${name}`);
      let worst = 0;
      for (let i = 0; i < a.length; i++) worst = Math.max(worst, Math.abs(a[i] - b[i]));
      assert.ok(worst < 1e-5, `${key} ${name}: ${worst}`);
    }
  }
  assert.ok(direct >= 2, `the direct path takes the builders' pieces (${direct} of ${groups.size} kinds)`);
});

/** What the batches draw, as comparable rows: material, kind and the merged arrays. */
function batchContents(batchRoot) {
  const rows = [];
  batchRoot.traverse((node) => {
    if (!node.isMesh && !node.isLineSegments) return;
    const g = node.geometry;
    rows.push({
      key: `${node.type}|${node.material.uuid}|${g.attributes.position.count}|${g.attributes.position.array.slice(0, 3).join(",")}`,
      arrays: Object.fromEntries(Object.entries(g.attributes).map(([name, a]) => [name, [...a.array]])),
      index: g.index ? [...g.index.array] : null,
    });
  });
  return rows.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
}

test("a change written in place draws exactly what merging the chunk from scratch draws", () => {
  const start = () => [
    ...Array.from({ length: CHUNK_SIZE * 2 }, (_, i) => makeObject("box", {}, { pos: [i * 4, 0, 0] })),
    makeObject(
      "wall",
      { openings: [{ id: "v1", kind: "window", offset: 1, width: 1, height: 1, sill: 1 }] },
      { pos: [3, 4, 0] },
    ),
    makeObject("box", {}, { pos: [-5, 0, 0], scale: [-1, 1, 1] }),
    makeObject("stair", {}, { pos: [0, -9, 0] }),
  ];
  const last = CHUNK_SIZE * 2;
  const cases = [
    { name: "move", change: (doc) => (doc.objects[3].pos = [1, 2, 3]), patched: 1 },
    { name: "turn and lift", change: (doc) => (doc.objects[last].rot = [0.3, 0, 1.2]), patched: 1 },
    { name: "mirrored piece moved", change: (doc) => (doc.objects[last + 1].pos = [-7, 1, 0]), patched: 1 },
    { name: "mirrored by the change", change: (doc) => (doc.objects[4].scale = [1, -1, 1]), patched: 1 },
    { name: "box of another size", change: (doc) => (doc.objects[9].params.h = 7), patched: 1 },
    {
      name: "an opening more: other counts, the chunk is merged again",
      change: (doc) =>
        doc.objects[last].params.openings.push({
          id: "d2",
          kind: "door",
          offset: 2.5,
          width: 0.9,
          height: 2.1,
          sill: 0,
        }),
      patched: 0,
    },
    {
      name: "two objects at once",
      change: (doc) => ((doc.objects[1].pos[2] = 2), (doc.objects[2].pos[2] = 3)),
      patched: 2,
    },
  ];
  for (const { name, change, patched } of cases) {
    const { batchRoot, model, draw } = scene(start());
    draw();
    const sameAsFresh = (label) => {
      const fresh = scene(structuredClone(model.doc.objects));
      fresh.draw();
      const a = batchContents(batchRoot);
      const b = batchContents(fresh.batchRoot);
      assert.deepEqual(
        a.map((row) => row.key),
        b.map((row) => row.key),
        label,
      );
      for (let i = 0; i < a.length; i++) {
        assert.deepEqual(a[i].index, b[i].index, `${label}: index`);
        for (const attribute of Object.keys(b[i].arrays)) {
          assert.deepEqual(a[i].arrays[attribute], b[i].arrays[attribute], `${label}: ${attribute}`);
        }
      }
    };
    // The renderer has found every batch's bounds for culling before the change.
    batchRoot.traverse((node) => node.geometry?.computeBoundingSphere());
    const stats = draw(change);
    assert.equal(stats.patched, patched, name);
    sameAsFresh(name);
    batchRoot.traverse((node) => {
      const sphere = node.geometry?.boundingSphere;
      if (!sphere) return;
      const p = node.geometry.attributes.position;
      for (let i = 0; i < p.count; i++) {
        const d = Math.hypot(p.getX(i) - sphere.center.x, p.getY(i) - sphere.center.y, p.getZ(i) - sphere.center.z);
        assert.ok(d <= sphere.radius + 1e-4, `${name}: culling bounds hold every vertex`);
      }
    });
    assert.equal(model.undo(), "Cambio", name);
    draw();
    sameAsFresh(`${name}: undo`);
  }
});

test("the picture-figure list follows builds, removals and a clear, matching a walk of the scene", () => {
  const figure = (id, x) => makeObject("box", {}, { id, billboard14: true, pos: [x, 0, 0] });
  const walk = (root) => {
    const nodes = [];
    root.traverse((n) => n.userData?.billboard14 && nodes.push(n));
    return new Set(nodes);
  };
  const { modelRoot, models, draw } = scene([figure("f1", 0), makeObject("box", {}, { id: "plain" })]);
  draw();
  const steps = [
    (doc) => doc.objects.push(figure("f2", 3)),
    (doc) => (doc.objects.find((o) => o.id === "f1").pos = [9, 9, 0]),
    (doc) => doc.objects.push(makeObject("group", { children: [figure("f3", 1)] }, { id: "g" })),
    (doc) => doc.objects.splice(0, 1),
    (doc) => (doc.objects.find((o) => o.id === "f2").billboard14 = false),
  ];
  for (const step of steps) {
    draw(step);
    assert.deepEqual(new Set(models.billboards()), walk(modelRoot));
  }
  assert.ok(models.billboards().length >= 1);
  models.clear();
  assert.deepEqual(models.billboards(), []);
});

test("equal walls share their piece geometry, which outlives a root that used it", () => {
  const wall = (id, length) =>
    makeObject(
      "wall",
      {
        length,
        thickness: 0.2,
        h: 2.7,
        openings: [{ id: id + "v", kind: "window", offset: 1, width: 1, height: 1, sill: 1 }],
      },
      { id, pos: [length * 3, 0, 0] },
    );
  const { models, draw } = scene([wall("a", 4), wall("b", 4), wall("c", 5)]);
  draw();
  const pieces = (id) => {
    const list = [];
    models.rootOf(id).traverse((n) => n.isMesh && list.push(n.geometry));
    return list;
  };
  const [a, b, c] = ["a", "b", "c"].map(pieces);
  assert.equal(a.length, b.length);
  a.forEach((g, i) => assert.equal(g, b[i], "piece " + i + " shared"));
  assert.notEqual(a[0], c[0], "a longer wall has a body of its own");
  let disposed = 0;
  for (const g of b) g.addEventListener("dispose", () => disposed++);
  draw((doc) => doc.objects.splice(0, 1));
  draw((doc) => (doc.objects.find((o) => o.id === "b").pos = [0, 9, 0]));
  assert.equal(disposed, 0);
  assert.deepEqual(pieces("b"), b);
});
