// Procedural plants: deterministic, exactly as big as asked, grouped by colour.
import { test } from "node:test";
import assert from "node:assert/strict";
import { plantParts, entourageMeshes, PLANT_KINDS, buildObjectMesh } from "../../../web/src/geometry/index.js";

function bounds(parts) {
  const lo = [Infinity, Infinity, Infinity];
  const hi = [-Infinity, -Infinity, -Infinity];
  for (const { positions } of parts) {
    positions.forEach((v, i) => {
      lo[i % 3] = Math.min(lo[i % 3], v);
      hi[i % 3] = Math.max(hi[i % 3], v);
    });
  }
  return [lo, hi];
}

const SIZES = [
  { w: 2, d: 2, h: 5 },
  { w: 1.2345678, d: 0.3, h: 2.4 },
];
for (const kind of PLANT_KINDS) {
  for (const size of SIZES) {
    test(`planta ${kind} ${size.w}×${size.d}×${size.h}: llena la caja exactamente y se repite igual`, () => {
      const parts = plantParts(kind, size);
      const [lo, hi] = bounds(parts);
      assert.deepEqual(lo, [-size.w / 2, -size.d / 2, 0]);
      assert.deepEqual(hi, [size.w / 2, size.d / 2, size.h]);
      assert.deepEqual(plantParts(kind, size), parts);
      for (const part of parts) {
        assert.match(part.color, /^#[0-9a-f]{6}$/);
        assert.equal(part.positions.length % 3, 0);
        assert.equal(part.indices.length % 3, 0);
        const count = part.positions.length / 3;
        assert.ok(part.indices.every((i) => Number.isInteger(i) && i >= 0 && i < count));
        assert.ok(part.positions.every(Number.isFinite));
      }
    });
  }
}

test("cada especie tiene su forma y sus colores; la maceta lleva barro y tierra", () => {
  const tree = plantParts("tree", SIZES[0]);
  const pine = plantParts("pine", SIZES[0]);
  assert.notDeepEqual(tree, pine);
  assert.deepEqual(
    tree.map((p) => p.color),
    ["#756048", "#365c36", "#4a743f", "#64874a", "#7f9a58"],
  );
  const planter = plantParts("planter", SIZES[0]).map((p) => p.color);
  assert.ok(planter.includes("#a87a5d") && planter.includes("#5a4836"));
  const leaves = tree.filter((p) => p.color !== "#756048").reduce((n, p) => n + p.indices.length / 3, 0);
  // 18 clusters × 3 twigs × 8 leaves × 6 triangles.
  assert.equal(leaves, 18 * 3 * 8 * 6);
});

test("entourageMeshes da objetos malla válidos, uno por color, nombrados por especie y color", () => {
  const meshes = entourageMeshes("shrub", { w: 1, d: 1, h: 0.8 });
  assert.ok(meshes.length >= 2);
  for (const m of meshes) {
    assert.equal(m.type, "mesh");
    assert.equal(m.material, "white");
    assert.equal(m.name, `shrub · ${m.color}`);
    assert.deepEqual(m.params.colors, []);
    const root = buildObjectMesh(m, { edges: false });
    assert.equal(root.children[0].material.color.getHexString(), m.color.slice(1));
  }
});
