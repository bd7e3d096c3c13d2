// Reading a 50 MB DXF of 500,000 entities: our reader (parse and conversion to entities) beside
// dxf-parser (parse only) and ezdxf (Debian's python3-ezdxf), each in its own process so peak
// memory is its own. The readers take turns over several rounds, so a busy machine weighs on
// each alike; the figures are the median and range of the rounds. Prints figures.
// Usage: node bench/cad-dxf/read.bench.js [count] [rounds]   (defaults 500000 and 3)
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const here = (f) => fileURLToPath(new URL(f, import.meta.url));
const count = Number(process.argv[2]) || 500000;
const rounds = Math.max(1, Number(process.argv[3]) || 3);
const dir = mkdtempSync(join(tmpdir(), "cad-dxf-bench-"));
const file = join(dir, "bench.dxf");
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const load = () =>
  loadavg()
    .map((l) => l.toFixed(2))
    .join(", ");
try {
  console.log(
    execFileSync(process.execPath, [here("./make-file.mjs"), file, String(count)], { encoding: "utf8" }).trim(),
  );
  const readers = [
    {
      name: "UlmaCAD (parseDxfEntities)",
      cmd: process.execPath,
      args: ["--max-old-space-size=4096", here("./read-one.mjs"), "ours", file],
    },
    {
      name: "dxf-parser 1.1.2 (parseSync)",
      cmd: process.execPath,
      args: ["--max-old-space-size=4096", here("./read-one.mjs"), "dxf-parser", file],
    },
    { name: "ezdxf (readfile)", cmd: python, args: [here("./read-ezdxf.py"), file] },
  ];
  for (const r of readers) r.runs = [];
  console.log(`carga del sistema al empezar: ${load()}`);
  for (let round = 0; round < rounds; round++) {
    // each round starts with the next reader, so none always runs first
    for (let k = 0; k < readers.length; k++) {
      const r = readers[(round + k) % readers.length];
      const out = execFileSync(r.cmd, r.args, { encoding: "utf8", maxBuffer: 1 << 20 })
        .trim()
        .split("\n")
        .pop();
      r.runs.push(JSON.parse(out));
    }
  }
  console.log(`carga del sistema al terminar: ${load()}`);
  console.log(`archivo: ${(statSync(file).size / 1048576).toFixed(1)} MiB, ${rounds} rondas`);
  const ours = readers[0];
  const oursCpu = median(ours.runs.map((x) => x.cpuMs));
  for (const r of readers) {
    const cpu = r.runs.map((x) => x.cpuMs);
    const ms = r.runs.map((x) => x.ms);
    const rss = r.runs.map((x) => x.maxRssMiB);
    // the ratio of each round's own pair, so both figures of a ratio saw the same load
    const ratios = r === ours ? [] : r.runs.map((x, i) => x.cpuMs / ours.runs[i].cpuMs);
    const ratio = ratios.length
      ? ` · ${(median(cpu) / oursCpu).toFixed(2)}× el procesador de UlmaCAD (por ronda ${ratios.map((x) => x.toFixed(2)).join(", ")})`
      : "";
    console.log(
      `${r.name}: ${(median(cpu) / 1000).toFixed(2)} s de procesador (${(Math.min(...cpu) / 1000).toFixed(2)}–${(Math.max(...cpu) / 1000).toFixed(2)}), ` +
        `${(median(ms) / 1000).toFixed(2)} s transcurridos, ${r.runs[0].entities} entidades, ` +
        `memoria máxima ${Math.max(...rss).toFixed(0)} MiB${ratio}`,
    );
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
