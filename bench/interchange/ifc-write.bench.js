// Writing IFC for a large project: prints the time and the size of the text.
//   node bench/interchange/ifc-write.bench.js [objects=20000]
import { performance } from "node:perf_hooks";
import { writeIfc } from "../../web/src/interchange/ifc/ifc-write.js";
import { makeProject } from "./project.js";

const count = Number(process.argv[2] || 20000);
const doc = makeProject(count);
const runs = [];
// CPU seconds beside the wall clock: on a shared machine the clock counts the waits for a core.
const cpu = [];
let text = "";
for (let run = 0; run < 3; run++) {
  const start = performance.now();
  const startCpu = process.cpuUsage();
  text = writeIfc(doc, doc.objects, new Date("2026-01-01T00:00:00Z"));
  runs.push(performance.now() - start);
  const used = process.cpuUsage(startCpu);
  cpu.push((used.user + used.system) / 1000);
}
const best = Math.min(...runs);
console.log(
  `escritura IFC: ${count} objetos, ${(text.length / 1048576).toFixed(1)} MiB, ` +
    `mejor de 3: ${(best / 1000).toFixed(2)} s (todas: ${runs.map((t) => (t / 1000).toFixed(2)).join(", ")} s), ` +
    `CPU mejor ${(Math.min(...cpu) / 1000).toFixed(2)} s`,
);
