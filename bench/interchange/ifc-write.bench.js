// Writing IFC for a large project: the plain text, and the file as the page's export makes it (in
// steps, with the volume of each element, as bytes). Prints times, processor times and sizes.
//   node bench/interchange/ifc-write.bench.js [objects=20000]
// The page itself, from the click to the download: ifc-export-page.bench.js.
import os from "node:os";
import { performance } from "node:perf_hooks";
import { writeIfc, writeIfcInSteps } from "../../web/src/interchange/ifc/ifc-write.js";
import { ifcQuantities } from "../../web/src/interchange/ifc/ifc-quantities.js";
import { makeProject } from "./project.js";

const count = Number(process.argv[2] || 20000);
const doc = makeProject(count);
const date = new Date("2026-01-01T00:00:00Z");
const ways = [
  ["texto (writeIfc)", async () => writeIfc(doc, doc.objects, date)],
  [
    "como la exportación de la página (por pasos, con volúmenes, bytes)",
    async () => writeIfcInSteps(doc, doc.objects, date, { quantities: ifcQuantities, bytes: true }),
  ],
];
console.log(
  `carga (1, 5, 15 min): ${os
    .loadavg()
    .map((l) => l.toFixed(2))
    .join(", ")}`,
);
for (const [label, write] of ways) {
  const runs = [];
  // CPU seconds beside the wall clock: on a shared machine the clock counts the waits for a core.
  const cpu = [];
  let size = 0;
  for (let run = 0; run < 3; run++) {
    const start = performance.now();
    const startCpu = process.cpuUsage();
    size = (await write()).length;
    runs.push(performance.now() - start);
    const used = process.cpuUsage(startCpu);
    cpu.push((used.user + used.system) / 1000);
  }
  console.log(
    `escritura IFC, ${label}: ${count} objetos, ${(size / 1048576).toFixed(1)} MiB, ` +
      `mejor de 3: ${(Math.min(...runs) / 1000).toFixed(2)} s (todas: ${runs.map((t) => (t / 1000).toFixed(2)).join(", ")} s), ` +
      `CPU mejor ${(Math.min(...cpu) / 1000).toFixed(2)} s`,
  );
}
