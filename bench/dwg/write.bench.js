// Writing a 100,000-entity drawing as DWG 2018 with our WebAssembly module, beside reading the
// written file back with the independent reader (@mlightcad/libredwg-web, test-only) and with our
// own, in the same run; and the size of the module the editor loads. Prints figures.
// Usage: node bench/dwg/write.bench.js (after scripts/build.sh)
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { performance } from "node:perf_hooks";
import { Dwg_File_Type, LibreDwg } from "@mlightcad/libredwg-web";

const root = fileURLToPath(new URL("../../", import.meta.url));
const build = process.env.KORVADELO_BUILD || join(root, "build");
const vendor = join(build, "web/ulmacad/editor/vendor/dwg");
const dwg = await import(pathToFileURL(join(vendor, "ulmacad_dwg.js")).href);
await dwg.default({ wasmBinary: readFileSync(join(vendor, "ulmacad_dwg_bg.wasm")) });

const COUNT = 100000;
const parts = [
  "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$INSUNITS\r\n70\r\n6\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n",
];
for (let i = 0; i < COUNT; i++) {
  const x = (i % 400) * 1.5;
  const y = Math.floor(i / 400) * 1.5;
  const layer = `Capa${i % 8}`;
  if (i % 4 === 0)
    parts.push(`0\r\nCIRCLE\r\n8\r\n${layer}\r\n10\r\n${x}\r\n20\r\n${y}\r\n30\r\n0\r\n40\r\n0.5\r\n`);
  else if (i % 4 === 1)
    parts.push(`0\r\nLWPOLYLINE\r\n8\r\n${layer}\r\n90\r\n3\r\n70\r\n1\r\n10\r\n${x}\r\n20\r\n${y}\r\n10\r\n${x + 1}\r\n20\r\n${y}\r\n10\r\n${x + 1}\r\n20\r\n${y + 1}\r\n`); // prettier-ignore
  else parts.push(`0\r\nLINE\r\n8\r\n${layer}\r\n10\r\n${x}\r\n20\r\n${y}\r\n30\r\n0\r\n11\r\n${x + 1.25}\r\n21\r\n${y + 0.75}\r\n31\r\n0\r\n`); // prettier-ignore
}
parts.push("0\r\nENDSEC\r\n0\r\nEOF\r\n");
const dxf = new TextEncoder().encode(parts.join(""));

let t = performance.now();
const bytes = dwg.dxf_to_dwg(dxf);
const writeMs = performance.now() - t;

t = performance.now();
const lib = await LibreDwg.create(join(root, "node_modules/@mlightcad/libredwg-web/wasm/"));
const data = lib.dwg_read_data(bytes.buffer.slice(0), Dwg_File_Type.DWG);
const db = lib.convert(data);
lib.dwg_free(data);
const theirsMs = performance.now() - t;

t = performance.now();
const back = dwg.dwg_to_dxf(bytes);
const oursMs = performance.now() - t;
const ourCount = new TextDecoder().decode(back).split(/\r?\n0\r?\n(?:LINE|CIRCLE|LWPOLYLINE)\r?\n/).length - 1;

const moduleBytes =
  statSync(join(vendor, "ulmacad_dwg_bg.wasm")).size + statSync(join(vendor, "ulmacad_dwg_glue.js")).size;
console.log(`DXF de ${COUNT} entidades (${(dxf.length / 1048576).toFixed(1)} MiB) → DWG 2018 de ${(bytes.length / 1048576).toFixed(2)} MiB en ${writeMs.toFixed(0)} ms`); // prettier-ignore
console.log(`lectura del DWG escrito: libredwg-web ${theirsMs.toFixed(0)} ms (${db.entities.length} entidades); nuestro DWG→DXF ${oursMs.toFixed(0)} ms (${ourCount} entidades)`); // prettier-ignore
console.log(`módulo DWG: ${(moduleBytes / 1024).toFixed(0)} KiB (${moduleBytes < 1.5 * 1048576 ? "por debajo" : "POR ENCIMA"} de 1,5 MB)`); // prettier-ignore
