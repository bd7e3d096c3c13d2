// Small DXF texts for the reader's tests: sections from lists of [code, value] pairs.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";

/** DXF text from pairs; `\n` line ends. */
export function pairsText(pairs) {
  return pairs.map(([c, v]) => `${c}\n${v}\n`).join("");
}

/** A whole file: header variables, tables records, blocks {name, base, pairs}, entities pairs. */
export function dxfFile({ header = [], tables = [], blocks = [], entities = [], objects = [] } = {}) {
  const p = [];
  p.push([0, "SECTION"], [2, "HEADER"], ...header, [0, "ENDSEC"]);
  if (tables.length) p.push([0, "SECTION"], [2, "TABLES"], ...tables, [0, "ENDSEC"]);
  p.push([0, "SECTION"], [2, "BLOCKS"]);
  for (const b of blocks) {
    p.push([0, "BLOCK"], [8, "0"], [2, b.name], [70, 0], [10, b.base ? b.base[0] : 0], [20, b.base ? b.base[1] : 0]);
    if (b.handle) p.push([330, b.handle]);
    p.push(...b.pairs, [0, "ENDBLK"]);
  }
  p.push([0, "ENDSEC"], [0, "SECTION"], [2, "ENTITIES"], ...entities, [0, "ENDSEC"]);
  if (objects.length) p.push([0, "SECTION"], [2, "OBJECTS"], ...objects, [0, "ENDSEC"]);
  p.push([0, "EOF"]);
  return pairsText(p);
}

/** The system Python that has ezdxf (Debian's python3-ezdxf), or null. */
export function ezdxfPython() {
  for (const py of ["/usr/bin/python3", "python3"]) {
    try {
      if (py.startsWith("/") && !existsSync(py)) continue;
      execFileSync(py, ["-c", "import ezdxf"], { stdio: "ignore" });
      return py;
    } catch {
      /* try the next */
    }
  }
  return null;
}
