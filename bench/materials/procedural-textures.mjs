// Generating the texture sets of all 565 procedural finishes, and what the counted cache keeps.
//   node bench/materials/procedural-textures.mjs [resolution=512] [sample=565]
// Prints figures only; it never fails on time. CPU time is printed beside the wall-clock time
// because the machine may be shared: CPU time is the steadier figure.
import { performance } from "node:perf_hooks";
import { CATALOG } from "../../web/src/geometry/materials/catalog.js";
import { proceduralImages } from "../../web/src/geometry/materials/pattern.js";
import {
  CACHE_LIMIT,
  proceduralCache,
  proceduralTextures,
  setTextureResolution,
} from "../../web/src/geometry/materials/textures.js";
import { renderMaterial } from "../../web/src/geometry/materials.js";

const R = Number(process.argv[2]) || 512;
const sample = Number(process.argv[3]) || 565;
const entries = CATALOG.filter((e) => e.procedural).slice(0, sample);
const mib = (bytes) => (bytes / 1048576).toFixed(1);

function timed(fn) {
  const cpu = process.cpuUsage();
  const t = performance.now();
  const out = fn();
  const used = process.cpuUsage(cpu);
  return { out, ms: performance.now() - t, cpu: (used.user + used.system) / 1000 };
}

// 1. The images alone, one set at a time (what the browser does on first use of each finish).
const perSet = [];
const images = timed(() => {
  for (const entry of entries) {
    const t = performance.now();
    proceduralImages(entry.procedural, R);
    perSet.push(performance.now() - t);
  }
});
perSet.sort((a, b) => a - b);
console.log(
  `${entries.length} juegos procedurales a ${R}²: ${images.ms.toFixed(0)} ms (CPU ${images.cpu.toFixed(0)} ms)`,
);
console.log(
  `  por juego: mediana ${perSet[perSet.length >> 1].toFixed(1)} ms, p95 ${perSet[Math.floor(perSet.length * 0.95)].toFixed(1)} ms, máximo ${perSet.at(-1).toFixed(1)} ms`,
);
console.log(`  memoria de un juego (3 mapas RGBA): ${mib(3 * R * R * 4)} MiB`);

// 2. Through the cache, as the scene uses it: a material per finish that is made, used and
//    disposed; the cache keeps at most CACHE_LIMIT unused sets.
setTextureResolution(R);
global.gc?.();
const before = process.memoryUsage();
const cycle = timed(() => {
  for (const entry of entries) {
    const material = renderMaterial(entry.id);
    material.dispose();
  }
});
global.gc?.();
const after = process.memoryUsage();
console.log(
  `con la caché: ${cycle.ms.toFixed(0)} ms (CPU ${cycle.cpu.toFixed(0)} ms); juegos retenidos ${proceduralCache.size()} (límite ${CACHE_LIMIT}); ` +
    `memoria de imágenes +${mib(after.arrayBuffers - before.arrayBuffers)} MiB` +
    (global.gc ? "" : " (sin --expose-gc: la cifra incluye basura aún no recogida)"),
);

// 3. A second use of a cached set costs a lookup.
const again = timed(() => {
  for (let i = 0; i < 1000; i++) {
    const set = proceduralTextures(entries[entries.length - 1], R);
    proceduralCache.release(set.key);
  }
});
console.log(`1000 usos de un juego ya generado: ${again.ms.toFixed(2)} ms`);
