// One reader over one file in this process, for the benchmark: prints JSON {ms, cpuMs, entities, maxRssMiB}.
// Usage: node read-one.mjs ours|dxf-parser FILE
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { decodeDxfFileBytes } from "../../web/ulmacad/editor/src/io/dxf-decode.js";
import { parseDxfEntities } from "../../web/ulmacad/editor/src/io/dxf-reader.js";

const [which, file] = process.argv.slice(2);
const bytes = readFileSync(file);
const t0 = performance.now();
const cpu0 = process.cpuUsage();
let entities;
if (which === "ours") {
  entities = parseDxfEntities(decodeDxfFileBytes(bytes)).entities.length;
} else {
  const DxfParser = createRequire(import.meta.url)("dxf-parser");
  // parse only: the text as the peer takes it
  entities = new DxfParser().parseSync(new TextDecoder().decode(bytes)).entities.length;
}
const ms = performance.now() - t0;
const cpu = process.cpuUsage(cpu0);
// processor time as well as elapsed time: the elapsed time depends on what else the machine runs
const cpuMs = (cpu.user + cpu.system) / 1000;
console.log(JSON.stringify({ ms, cpuMs, entities, maxRssMiB: process.resourceUsage().maxRSS / 1024 }));
