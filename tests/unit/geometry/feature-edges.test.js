// Our feature-edge search must find exactly the edges three.js EdgesGeometry finds.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { featureEdgePositions } from "../../../web/src/geometry/feature-edges.js";
import { plantParts } from "../../../web/src/geometry/plants.js";
import { meshGeometry } from "../../../web/src/geometry/mesh.js";

function segments(array) {
  const out = [];
  for (let i = 0; i < array.length; i += 6) {
    const a = Array.from(array.slice(i, i + 3), (v) => v.toFixed(4)).join(",");
    const b = Array.from(array.slice(i + 3, i + 6), (v) => v.toFixed(4)).join(",");
    out.push(a < b ? `${a}|${b}` : `${b}|${a}`);
  }
  return out.sort();
}

const shape = new THREE.Shape([0, 4, 4, 2, 0].map((x, i) => new THREE.Vector2(x, [0, 0, 3, 4, 3][i])));
shape.holes.push(new THREE.Path([new THREE.Vector2(1, 1), new THREE.Vector2(2, 1), new THREE.Vector2(1.5, 2)]));
const leaves = plantParts("shrub", { w: 1, d: 1, h: 1 })[1];
const CASES = [
  ["caja", new THREE.BoxGeometry(1, 2, 3)],
  ["cilindro de 32 lados", new THREE.CylinderGeometry(0.2, 0.2, 3, 32)],
  ["esfera", new THREE.SphereGeometry(1, 24, 16)],
  ["toro", new THREE.TorusGeometry(1, 0.3, 8, 24)],
  ["perfil extruido con hueco", new THREE.ExtrudeGeometry(shape, { depth: 2, bevelEnabled: false })],
  ["cara plana (bordes abiertos)", new THREE.ShapeGeometry(shape)],
  ["hojas de un arbusto", meshGeometry(leaves.positions, leaves.indices)],
];
for (const [name, geometry] of CASES) {
  test(`aristas de 35°: ${name}`, () => {
    const ours = segments(featureEdgePositions(geometry, 35));
    assert.ok(ours.length > 0 || name === "esfera");
    assert.deepEqual(ours, segments(new THREE.EdgesGeometry(geometry, 35).attributes.position.array));
  });
}
