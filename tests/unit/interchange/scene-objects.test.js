import assert from "node:assert/strict";
import { test } from "node:test";
import * as THREE from "three";
import {
  DEPTH_MESSAGE,
  meshesFromScene,
  MAX_GROUP_DEPTH,
  MAX_SCENE_DEPTH,
} from "../../../web/src/interchange/scene-objects.js";

function triangleMesh(name, material = new THREE.MeshStandardMaterial({ color: "#336699" })) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute("position", new THREE.Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
  const mesh = new THREE.Mesh(geometry, material);
  mesh.name = name;
  return mesh;
}

/** `depth` empty nodes, each inside the previous, with one mesh at the bottom. */
function chain(depth) {
  const scene = new THREE.Scene();
  let parent = scene;
  for (let i = 1; i <= depth; i++) {
    const node = new THREE.Group();
    node.name = "n" + i;
    parent.add(node);
    parent = node;
  }
  parent.add(triangleMesh("pieza"));
  return scene;
}

function groupNames(objects) {
  const names = [];
  let list = objects;
  while (list.length === 1 && list[0].type === "group") {
    names.push(list[0].name);
    list = list[0].params.children;
  }
  return { names, leaves: list };
}

test("hierarchy keeps empty nodes as nested groups, up to the depth limit", () => {
  const rows = [
    [4, ["n1", "n2", "n3", "n4"]],
    [20, Array.from({ length: MAX_GROUP_DEPTH - 1 }, (_, i) => "n" + (i + 1))],
  ];
  for (const [depth, expected] of rows) {
    const { names, leaves } = groupNames(meshesFromScene(chain(depth), "m", true));
    assert.deepEqual(names, expected, "depth " + depth);
    assert.deepEqual(
      leaves.map((o) => o.type),
      ["mesh"],
    );
  }
  const flat = meshesFromScene(chain(4), "m", false);
  assert.deepEqual(
    flat.map((o) => o.type),
    ["mesh"],
  );
});

test("a tree deeper than the limit is refused with a message, not a stack overflow", () => {
  assert.equal(groupNames(meshesFromScene(chain(MAX_SCENE_DEPTH - 1), "m", true)).leaves.length, 1);
  assert.throws(() => meshesFromScene(chain(20000), "m", true), { message: DEPTH_MESSAGE });
});

test("world matrices are applied and nodes without content yield nothing", () => {
  const scene = new THREE.Scene();
  const parent = new THREE.Group();
  parent.position.set(10, 0, 0);
  parent.scale.set(2, 2, 2);
  parent.add(triangleMesh(""));
  scene.add(parent, new THREE.Group());
  const [group] = meshesFromScene(scene, "por defecto", true);
  assert.equal(group.name, "Grupo importado");
  const [mesh] = group.params.children;
  assert.equal(mesh.name, "por defecto");
  assert.deepEqual(mesh.params.positions, [10, 0, 0, 12, 0, 0, 10, 2, 0]);
  assert.equal(mesh.color, "#336699");
});

test("multi-material meshes get one face finish per geometry group", () => {
  const geometry = new THREE.BoxGeometry(1, 1, 1);
  const wood = new THREE.MeshStandardMaterial({ color: "#aa7744" });
  wood.userData.preset = "wood";
  const materials = [wood, ...Array.from({ length: 5 }, () => new THREE.MeshStandardMaterial({ color: "#ff0000" }))];
  const scene = new THREE.Scene();
  scene.add(new THREE.Mesh(geometry, materials));
  const [mesh] = meshesFromScene(scene, "caja", false);
  assert.equal(mesh.material, "wood");
  assert.equal(mesh.color, null);
  assert.equal(mesh.params.positions.length, 12 * 9);
  const finishes = mesh.faceMaterials;
  assert.deepEqual(
    Object.keys(finishes),
    [0, 1, 2, 3, 4, 5].map((i) => "body:import-" + i),
  );
  assert.deepEqual(finishes["body:import-0"], { part: "body", material: "wood", color: null, faces: [0, 1] });
  assert.deepEqual(finishes["body:import-5"].faces, [10, 11]);
  assert.equal(finishes["body:import-3"].color, "#ff0000");
});

test("lines: segment lists split in pairs, connected lines whole, colours from the material", () => {
  const points = [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0];
  const make = (Kind, material) => {
    const g = new THREE.BufferGeometry();
    g.setAttribute("position", new THREE.Float32BufferAttribute(points, 3));
    return new Kind(g, material);
  };
  const scene = new THREE.Scene();
  scene.add(make(THREE.LineSegments, new THREE.LineBasicMaterial({ color: "#ff8800" })));
  scene.add(make(THREE.Line, new THREE.LineBasicMaterial({ color: "#00ff00" })));
  const lines = meshesFromScene(scene, "eje", false);
  assert.deepEqual(
    lines.map((o) => [o.params.points.length, o.color]),
    [
      [2, "#ff8800"],
      [2, "#ff8800"],
      [4, "#00ff00"],
    ],
  );
});

test("vertex colours are kept and transparent materials become glass", () => {
  const mesh = triangleMesh(
    "vidrio",
    new THREE.MeshStandardMaterial({ color: "#88ccff", transparent: true, opacity: 0.4 }),
  );
  mesh.geometry.setAttribute("color", new THREE.Float32BufferAttribute([1, 0, 0, 0, 1, 0, 0, 0, 1], 3));
  const scene = new THREE.Scene();
  scene.add(mesh);
  const [object] = meshesFromScene(scene, "m", false);
  assert.equal(object.material, "glass");
  assert.deepEqual(object.params.colors, [1, 0, 0, 0, 1, 0, 0, 0, 1]);
});
