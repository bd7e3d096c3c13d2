// Reading a 50 MB DXF of 500,000 entities: our reader beside dxf-parser (parse only) and ezdxf
// (Debian's python3-ezdxf), each in its own process so peak memory is its own. Prints figures.
// Usage: node bench/cad-dxf/read.bench.js [count]   (default 500000)
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const here = (f) => fileURLToPath(new URL(f, import.meta.url));
const count = Number(process.argv[2]) || 500000;
const dir = mkdtempSync(join(tmpdir(), "cad-dxf-bench-"));
const file = join(dir, "bench.dxf");
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
try {
  console.log(
    execFileSync(process.execPath, [here("./make-file.mjs"), file, String(count)], { encoding: "utf8" }).trim(),
  );
  const runs = [
    [
      "UlmaCAD (parseDxfEntities)",
      process.execPath,
      ["--max-old-space-size=4096", here("./read-one.mjs"), "ours", file],
    ],
    [
      "dxf-parser 1.1.2 (parseSync)",
      process.execPath,
      ["--max-old-space-size=4096", here("./read-one.mjs"), "dxf-parser", file],
    ],
    ["ezdxf (readfile)", python, [here("./read-ezdxf.py"), file]],
  ];
  const results = [];
  for (const [name, cmd, args] of runs) {
    const r = JSON.parse(
      execFileSync(cmd, args, { encoding: "utf8", maxBuffer: 1 << 20 })
        .trim()
        .split("\n")
        .pop(),
    );
    results.push({ name, ...r });
  }
  const ours = results[0].cpuMs;
  console.log(`archivo: ${(statSync(file).size / 1048576).toFixed(1)} MiB`);
  for (const r of results) {
    const ratio = r === results[0] ? "" : ` · ${(r.cpuMs / ours).toFixed(1)}× el procesador de UlmaCAD`;
    console.log(
      `${r.name}: ${(r.ms / 1000).toFixed(2)} s transcurridos, ${(r.cpuMs / 1000).toFixed(2)} s de procesador, ` +
        `${r.entities} entidades, memoria máxima ${r.maxRssMiB.toFixed(0)} MiB${ratio}`,
    );
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
