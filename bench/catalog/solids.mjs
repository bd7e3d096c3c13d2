// Time of a subtraction between two closed solids of about 5,000 triangles each (goal: under
// 200 ms), and whether the result is closed.
//   node bench/catalog/solids.mjs [runs=5]
// Prints figures only; it never fails on time. The machine may be shared: the median is printed,
// with the processor time of this process beside the wall-clock time.
import { performance } from "node:perf_hooks";
import { solidOperation } from "../../web/src/geometry/csg/solid-operation.js";
import { openEdges } from "../../web/src/geometry/csg/stitch.js";
import { sphere } from "../../tests/unit/catalog/sphere-mesh.js";

const runs = Number(process.argv[2]) || 5;

const a = sphere(1, [0, 0, 0]);
const b = sphere(0.8, [0.9, 0.2, 0.1]);
const triangles = (o) => o.params.indices.length / 3;
const times = [];
const cpu = [];
let result;
for (let i = 0; i < runs; i++) {
  const t0 = performance.now();
  const c0 = process.cpuUsage();
  result = solidOperation(a, b, "subtract");
  const used = process.cpuUsage(c0);
  times.push(performance.now() - t0);
  cpu.push((used.user + used.system) / 1000);
}
times.sort((x, y) => x - y);
cpu.sort((x, y) => x - y);
const tris = [];
for (let i = 0; i < result.params.indices.length; i += 3) tris.push(result.params.indices.slice(i, i + 3));
console.log(`operandos: ${triangles(a)} y ${triangles(b)} triángulos`);
console.log(
  `sustracción: mediana ${times[Math.floor(runs / 2)].toFixed(1)} ms (mín. ${times[0].toFixed(1)} ms, ${runs} ejecuciones; objetivo < 200 ms)`,
);
console.log(`tiempo de procesador: mediana ${cpu[Math.floor(runs / 2)].toFixed(1)} ms`);
console.log(`resultado: ${tris.length} triángulos, ${openEdges(tris).length} aristas abiertas`);
