// Reading a large IFC: our reader beside web-ifc's own geometry streaming on the same bytes, in
// one run, alternating so that both see the same machine load.
//   node bench/interchange/ifc-read.bench.js [file.ifc]   (without a file: one written for 18,000 objects)
import fs from "node:fs";
import { performance } from "node:perf_hooks";
import * as WebIFC from "web-ifc";
import { readIfc } from "../../web/src/interchange/ifc/ifc-read.js";
import { writeIfc } from "../../web/src/interchange/ifc/ifc-write.js";
import { makeProject } from "./project.js";

function sourceBytes() {
  const file = process.argv[2];
  if (file) return new Uint8Array(fs.readFileSync(file));
  // Below the reader's 500,000-triangle ceiling, as a large real model that still opens.
  const doc = makeProject(18000);
  return new TextEncoder().encode(writeIfc(doc, doc.objects, new Date("2026-01-01T00:00:00Z")));
}

/** web-ifc alone: open, stream every mesh and copy its vertex and index arrays out. */
async function webIfcAlone(bytes) {
  const ifc = new WebIFC.IfcAPI();
  await ifc.Init(undefined, true);
  const model = ifc.OpenModel(bytes, { COORDINATE_TO_ORIGIN: false });
  let triangles = 0;
  ifc.StreamAllMeshes(model, (mesh) => {
    for (let i = 0; i < mesh.geometries.size(); i++) {
      const placed = mesh.geometries.get(i);
      const geometry = ifc.GetGeometry(model, placed.geometryExpressID);
      const vertices = ifc.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize()).slice();
      const indices = ifc.GetIndexArray(geometry.GetIndexData(), geometry.GetIndexDataSize()).slice();
      triangles += indices.length / 3 + vertices.length * 0;
      geometry.delete();
    }
  });
  ifc.CloseModel(model);
  ifc.Dispose();
  return triangles;
}

const bytes = sourceBytes();
console.log(`archivo: ${(bytes.length / 1048576).toFixed(1)} MiB`);
const ours = [];
const peer = [];
// CPU seconds beside the wall clock: on a shared machine the clock counts the waits for a core.
const oursCpu = [];
const peerCpu = [];
const cpuSince = (start) => {
  const used = process.cpuUsage(start);
  return (used.user + used.system) / 1000;
};
let objects = 0;
let triangles = 0;
for (let run = 0; run < 3; run++) {
  let start = performance.now();
  let cpu = process.cpuUsage();
  triangles = await webIfcAlone(bytes);
  peer.push(performance.now() - start);
  peerCpu.push(cpuSince(cpu));
  start = performance.now();
  cpu = process.cpuUsage();
  objects = (await readIfc(bytes, { api: WebIFC })).objects.length;
  ours.push(performance.now() - start);
  oursCpu.push(cpuSince(cpu));
}
const best = (list) => Math.min(...list) / 1000;
console.log(
  `web-ifc solo (abrir y recorrer mallas): mejor ${best(peer).toFixed(2)} s, ` +
    `CPU ${best(peerCpu).toFixed(2)} s, ${triangles} triángulos`,
);
console.log(
  `lector KORVADELO (documento validado): mejor ${best(ours).toFixed(2)} s, ` +
    `CPU ${best(oursCpu).toFixed(2)} s, ${objects} elementos`,
);
console.log(`relación: ${(best(ours) / best(peer)).toFixed(2)}× (CPU: ${(best(oursCpu) / best(peerCpu)).toFixed(2)}×)`);
