// Push-pull drag update on a closed free mesh of about 20,000 triangles: the target is found once
// when the face is pressed; every pointer move applies the distance to the record and builds the
// preview node the view draws; then the same moves written in place into one preview buffer (the
// editor's way for big meshes: the plan made once at the press, each move only the moved
// vertices, their normals and the bounds). Prints figures; never passes or fails on time.
//
//   node bench/model3d/pushpull-drag.bench.js [cells=41] [moves=60]
import { performance } from "node:perf_hooks";
import { buildObjectMesh } from "../../web/src/geometry/index.js";
import { applyFacePull } from "../../web/src/geometry/planar/face-pull.js";
import { meshTarget, triangleCount } from "../../web/src/geometry/planar/mesh-patch.js";
import { stretchPlan, writeStretch } from "../../web/src/geometry/planar/stretch-preview.js";
import { makeObject } from "../../web/src/model/index.js";

const CELLS = Number(process.argv[2] || 41);
const MOVES = Number(process.argv[3] || 60);

/** A closed box 10 × 10 × 2 m whose six faces are grids of CELLS × CELLS squares (indexed). */
function gridBox(n) {
  const positions = [];
  const indices = [];
  const size = [10, 10, 2];
  const face = (origin, u, v, flip) => {
    const base = positions.length / 3;
    for (let j = 0; j <= n; j++) {
      for (let i = 0; i <= n; i++) {
        positions.push(...[0, 1, 2].map((k) => origin[k] + (u[k] * i) / n + (v[k] * j) / n));
      }
    }
    for (let j = 0; j < n; j++) {
      for (let i = 0; i < n; i++) {
        const a = base + j * (n + 1) + i;
        const quad = [a, a + 1, a + n + 2, a, a + n + 2, a + n + 1];
        if (flip) for (let t = 0; t < 6; t += 3) [quad[t + 1], quad[t + 2]] = [quad[t + 2], quad[t + 1]];
        indices.push(...quad);
      }
    }
  };
  const [X, Y, Z] = size;
  face([0, 0, Z], [X, 0, 0], [0, Y, 0], false); // top
  face([0, 0, 0], [X, 0, 0], [0, Y, 0], true); // bottom
  face([0, 0, 0], [X, 0, 0], [0, 0, Z], false); // −Y
  face([0, Y, 0], [X, 0, 0], [0, 0, Z], true); // +Y
  face([0, 0, 0], [0, Y, 0], [0, 0, Z], true); // −X
  face([X, 0, 0], [0, Y, 0], [0, 0, Z], false); // +X
  return { positions, indices, colors: [] };
}

const stats = (list) => {
  const sorted = list.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `mediana ${at(0.5).toFixed(2)} ms · p95 ${at(0.95).toFixed(2)} ms · máx ${sorted[sorted.length - 1].toFixed(2)} ms`;
};

const mesh = makeObject("mesh", gridBox(CELLS));
console.log(`malla cerrada: ${triangleCount(mesh.params)} triángulos, ${mesh.params.positions.length / 3} vértices`);

let t0 = performance.now();
const target = meshTarget(mesh.params, 0);
console.log(
  `objetivo de la cara (al pulsar): ${(performance.now() - t0).toFixed(1)} ms · parche de ${target.patch.length} triángulos`,
);

const apply = [];
const build = [];
const total = [];
for (let i = 0; i < MOVES; i++) {
  const s = 0.01 * (i + 1);
  t0 = performance.now();
  const { object } = applyFacePull(mesh, target, s);
  const t1 = performance.now();
  const node = buildObjectMesh(object, { edges: false });
  const t2 = performance.now();
  node.traverse((n) => n.geometry?.dispose?.());
  apply.push(t1 - t0);
  build.push(t2 - t1);
  total.push(t2 - t0);
}
console.log(`por movimiento del puntero (${MOVES}):`);
console.log(`  aplicar la distancia: ${stats(apply)}`);
console.log(`  nodo de la vista previa: ${stats(build)}`);
console.log(`  total: ${stats(total)}`);

t0 = performance.now();
const plan = stretchPlan(mesh.params, target);
const shown = buildObjectMesh(mesh, { edges: false });
let geometry = null;
shown.traverse((n) => {
  if (!geometry && n.isMesh) geometry = n.geometry;
});
console.log(`en su sitio: plan al pulsar ${(performance.now() - t0).toFixed(1)} ms (con el nodo)`);
const box = new Float64Array(6);
const write = [];
for (let i = 0; i < MOVES; i++) {
  const s = 0.01 * (i + 1);
  t0 = performance.now();
  writeStretch(plan, s, geometry.attributes.position.array, geometry.attributes.normal.array, box);
  write.push(performance.now() - t0);
}
console.log(`  escribir vértices, normales y límites por movimiento: ${stats(write)}`);
