// The in-place stretch view of a free mesh must show exactly what building the pulled record shows:
// the same position buffer bit for bit, the same normals, bounds that hold every vertex, and no
// leftover of an earlier distance.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { makeObject } from "../../../web/src/model/index.js";
import { applyFacePull } from "../../../web/src/geometry/planar/face-pull.js";
import { meshTarget } from "../../../web/src/geometry/planar/mesh-patch.js";
import { stretchPlan, writeStretch } from "../../../web/src/geometry/planar/stretch-preview.js";
import { meshGeometry } from "../../../web/src/geometry/mesh.js";
import { cubeMesh } from "./pull-helpers.js";
import { gridBox } from "../../grid-box.js";

/** The sides of the slightly skewed box the stretch tables use (metres). */
const SKEWED = [2.1, 1.7, 1.3];

/** The first triangle whose normal is `normal`. */
function triangleFacing(params, normal) {
  const g = meshGeometry(params.positions, params.indices);
  const p = g.attributes.position;
  const count = g.index ? g.index.count / 3 : p.count / 3;
  const v = [0, 1, 2].map(() => new THREE.Vector3());
  for (let t = 0; t < count; t++) {
    for (let k = 0; k < 3; k++) v[k].fromBufferAttribute(p, g.index ? g.index.getX(3 * t + k) : 3 * t + k);
    const n = new THREE.Vector3().subVectors(v[1], v[0]).cross(new THREE.Vector3().subVectors(v[2], v[0])).normalize();
    if (n.distanceTo(new THREE.Vector3(...normal)) < 1e-6) return t;
  }
  throw new Error("no triangle facing " + normal);
}

const cases = [
  {
    name: "cubo de 8 vértices compartidos, tapa +0.4 y luego −0.2",
    params: cubeMesh(1),
    normal: [0, 0, 1],
    s: [0.4, -0.2],
  },
  { name: "cubo, hundir más allá del fondo se detiene", params: cubeMesh(1), normal: [1, 0, 0], s: [-0.3, -5] },
  {
    name: "caja de rejillas 4 × 4, tapa +0.731 y −1",
    params: gridBox(4, { size: SKEWED }),
    normal: [0, 0, 1],
    s: [0.731, -1, 0],
  },
  {
    name: "caja de rejillas sin índices, costado −Y",
    params: gridBox(3, { size: SKEWED, indexed: false }),
    normal: [0, -1, 0],
    s: [1.25, 0.05],
  },
];

for (const c of cases) {
  test(`vista del estiramiento en su sitio = malla construida: ${c.name}`, () => {
    const object = makeObject("mesh", c.params);
    const target = meshTarget(object.params, triangleFacing(object.params, c.normal));
    assert.equal(target.kind, "mesh-face");
    const plan = stretchPlan(object.params, target);
    const shown = meshGeometry(object.params.positions, object.params.indices);
    const positions = shown.attributes.position.array;
    const normals = shown.attributes.normal.array;
    const box = new Float64Array(6);
    // Each distance in turn on the same buffers: nothing of the earlier one may stay.
    for (const s of c.s) {
      const applied = writeStretch(plan, s, positions, normals, box);
      const pulled = applyFacePull(object, target, s);
      assert.equal(applied, pulled.applied);
      const built = meshGeometry(pulled.object.params.positions, pulled.object.params.indices);
      assert.deepEqual(Array.from(positions), Array.from(built.attributes.position.array), `posiciones a ${s}`);
      const expected = built.attributes.normal.array;
      for (let i = 0; i < expected.length; i++) {
        assert.ok(Math.abs(normals[i] - expected[i]) < 1e-5, `normal ${i} a ${s}: ${normals[i]} ≠ ${expected[i]}`);
      }
      built.computeBoundingBox();
      const { min, max } = built.boundingBox;
      [min.x, min.y, min.z, max.x, max.y, max.z].forEach((v, k) =>
        assert.ok(Math.abs(box[k] - v) < 1e-6, `límite ${k} a ${s}: ${box[k]} ≠ ${v}`),
      );
    }
  });
}

test("el plan sólo recorre los triángulos que tocan la cara: el fondo de una caja de rejillas queda fuera", () => {
  const params = gridBox(6, { size: SKEWED });
  const target = meshTarget(params, triangleFacing(params, [0, 0, 1]));
  const plan = stretchPlan(params, target);
  // Top 72 triangles and one row of 12 on each of the four sides.
  assert.equal(plan.touching.length / 3, 72 + 4 * 12);
  // Moved vertices: the top grid and the top row of each side, a few contiguous runs.
  assert.equal(plan.moving.length, 49 + 4 * 7);
  assert.ok(plan.movingRuns.length <= 5, `tramos: ${plan.movingRuns.length}`);
  const covered = new Set();
  for (const [start, count] of plan.movingRuns) for (let v = start; v < start + count; v++) covered.add(v);
  for (const v of plan.moving) assert.ok(covered.has(v), `vértice ${v} fuera de los tramos`);
});
