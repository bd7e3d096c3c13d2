// DWG → DXF conversion time of our WebAssembly module beside the independent reader
// (@mlightcad/libredwg-web, test-only) on the sample drawings. Prints figures; never fails on time.
// Usage: node bench/dwg/read.bench.js (after scripts/build.sh)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { performance } from "node:perf_hooks";
import { Dwg_File_Type, LibreDwg } from "@mlightcad/libredwg-web";

const root = fileURLToPath(new URL("../../", import.meta.url));
const build = process.env.KORVADELO_BUILD || join(root, "build");
const vendor = join(build, "web/ulmacad/editor/vendor/dwg");
const dwg = await import(pathToFileURL(join(vendor, "ulmacad_dwg.js")).href);
await dwg.default({ wasmBinary: readFileSync(join(vendor, "ulmacad_dwg_bg.wasm")) });

const ROUNDS = 5;
const best = (fn) => {
  let min = Infinity;
  for (let i = 0; i < ROUNDS; i++) {
    const t = performance.now();
    fn();
    min = Math.min(min, performance.now() - t);
  }
  return min;
};

for (const name of ["export_sample.dwg", "sample_AC1015.dwg", "sample_AC1018.dwg"]) {
  const bytes = new Uint8Array(readFileSync(join(root, "tests/fixtures/dwg", name)));
  const ours = best(() => dwg.dwg_to_dxf(bytes));
  // a fresh instance per read: one instance reading several files in a row is not reliable
  const lib = await LibreDwg.create(join(root, "node_modules/@mlightcad/libredwg-web/wasm/"));
  const theirs = best(() => {
    const data = lib.dwg_read_data(bytes.buffer.slice(0), Dwg_File_Type.DWG);
    lib.dwg_free(data);
  });
  console.log(
    `${name} (${(bytes.length / 1024).toFixed(0)} KiB): nuestro DWG→DXF ${ours.toFixed(1)} ms; libredwg-web lectura ${theirs.toFixed(1)} ms`,
  );
}
