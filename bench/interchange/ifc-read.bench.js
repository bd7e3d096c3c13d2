// Reading a large IFC: our reader beside web-ifc's own geometry streaming on the same bytes, in
// one run, alternating so that both see the same machine load.
//   node bench/interchange/ifc-read.bench.js [file.ifc] [rounds=3]
// Without a file it reads one written for 20,000 objects (the most a project holds): about
// 38 MiB, the largest that stays under the reader's 40 MiB and 500,000-triangle ceilings.
import fs from "node:fs";
import os from "node:os";
import { performance } from "node:perf_hooks";
import * as WebIFC from "web-ifc";
import { readIfc } from "../../web/src/interchange/ifc/ifc-read.js";
import { writeIfc } from "../../web/src/interchange/ifc/ifc-write.js";
import { makeProject } from "./project.js";

function sourceBytes() {
  const file = process.argv[2];
  if (file) return new Uint8Array(fs.readFileSync(file));
  const doc = makeProject(20000);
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
const rounds = Number(process.argv[3] || 3);
console.log(
  `archivo: ${(bytes.length / 1048576).toFixed(1)} MiB; carga (1, 5, 15 min): ` +
    os
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(", "),
);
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
async function timed(run, times, cpuTimes) {
  const start = performance.now();
  const cpu = process.cpuUsage();
  await run();
  times.push(performance.now() - start);
  cpuTimes.push(cpuSince(cpu));
}
const runPeer = async () => (triangles = await webIfcAlone(bytes));
const runOurs = async () => (objects = (await readIfc(bytes, { api: WebIFC })).objects.length);
// Each round alternates which goes first, so neither always meets a warmer or a colder process.
for (let round = 0; round < rounds; round++) {
  if (round % 2 === 0) {
    await timed(runPeer, peer, peerCpu);
    await timed(runOurs, ours, oursCpu);
  } else {
    await timed(runOurs, ours, oursCpu);
    await timed(runPeer, peer, peerCpu);
  }
  console.log(
    `ronda ${round + 1}: web-ifc ${(peer[round] / 1000).toFixed(2)} s (CPU ${(peerCpu[round] / 1000).toFixed(2)} s), ` +
      `KORVADELO ${(ours[round] / 1000).toFixed(2)} s (CPU ${(oursCpu[round] / 1000).toFixed(2)} s), ` +
      `relación ${(ours[round] / peer[round]).toFixed(2)}× (CPU ${(oursCpu[round] / peerCpu[round]).toFixed(2)}×)`,
  );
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
