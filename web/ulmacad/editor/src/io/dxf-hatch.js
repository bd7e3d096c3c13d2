// HATCH records → loops. Boundaries come, in order of preference, from the boundary paths, from
// the stray vertices after code 91, or from the entities whose handles the paths associate.
import { num, int } from "./dxf-tokens.js";
import {
  DEG,
  P,
  TAU,
  boxOf,
  bulgePoints,
  ccwSweep,
  cleanLoop,
  sampleArc,
  sampleEllipse,
  signedArea2,
} from "./dxf-geometry.js";

export const HATCH_LIMITS = Object.freeze({ paths: 512, edges: 20000, handles: 1024, patterns: 64, dashes: 32 });

const arcSteps = (sweep) => Math.min(180, Math.max(8, Math.ceil(Math.abs(sweep) / (5 * DEG))));

/** The pairs of a record as arrays of codes and values (hatches need order, not a lookup). */
export function pairsOf(tokens, rec) {
  const values = [];
  for (let i = rec.start; i < rec.end; i++) values.push(tokens.value(i));
  return { codes: tokens.codes.subarray(rec.start, rec.end), values };
}

/**
 * Reads the boundary paths and the rest of a hatch's pairs.
 * Returns { loops, stray, handles, patternLines, paths, gradient } and notes via `note`.
 */
export function readHatchPaths(pairs, note) {
  const { codes, values } = pairs;
  const n = codes.length;
  let i = 0;
  while (i < n && codes[i] !== 91) i++;
  const pathCount = i < n ? Math.min(HATCH_LIMITS.paths, Math.max(0, int(values[i]))) : 0;
  const afterPaths = i + 1;
  i++;
  const loops = [];
  const handles = [];
  let read = 0;
  while (i < n && read < pathCount) {
    while (i < n && codes[i] !== 92) {
      if (codes[i] === 75 || codes[i] === 98) break;
      i++;
    }
    if (i >= n || codes[i] !== 92) break;
    const flags = int(values[i]);
    i++;
    read++;
    let pts = [];
    if (flags & 2) {
      // polyline path: 72 has-bulge, 73 closed, 93 count, then 10/20 (42)
      while (i < n && codes[i] !== 93) i++;
      const count = Math.min(HATCH_LIMITS.edges, Math.max(0, int(values[i])));
      i++;
      const verts = [];
      while (i < n && verts.length < count && codes[i] !== 97 && codes[i] !== 92) {
        if (codes[i] === 10) verts.push({ x: num(values[i]), y: 0, bulge: 0 });
        else if (codes[i] === 20 && verts.length) verts[verts.length - 1].y = num(values[i]);
        i++;
        if (i < n && codes[i] === 20 && verts.length) {
          verts[verts.length - 1].y = num(values[i]);
          i++;
        }
        if (i < n && codes[i] === 42 && verts.length) {
          verts[verts.length - 1].bulge = num(values[i]);
          i++;
        }
      }
      pts = bulgePoints(verts, true);
    } else {
      while (i < n && codes[i] !== 93) i++;
      const count = Math.min(HATCH_LIMITS.edges, Math.max(0, int(values[i])));
      i++;
      for (let e = 0; e < count && i < n; e++) {
        while (i < n && codes[i] !== 72 && codes[i] !== 97 && codes[i] !== 92) i++;
        if (i >= n || codes[i] !== 72) break;
        const type = int(values[i]);
        i++;
        const f = {};
        const fit = [];
        const ctl = [];
        while (i < n && codes[i] !== 72 && codes[i] !== 97 && codes[i] !== 92) {
          const c = codes[i];
          if (type === 4 && (c === 10 || c === 11)) {
            const list = c === 10 ? ctl : fit;
            list.push(P(num(values[i]), i + 1 < n && codes[i + 1] === c + 10 ? num(values[i + 1]) : 0));
          } else if (!(c in f)) f[c] = values[i];
          i++;
        }
        if (type === 1) {
          pts.push(P(num(f[10]), num(f[20])), P(num(f[11]), num(f[21])));
        } else if (type === 2) {
          const a0 = num(f[50]) * DEG;
          const a1 = num(f[51]) * DEG;
          const ccw = f[73] === undefined || int(f[73]) !== 0;
          let sweep = ccwSweep(a0, a1);
          if (Math.abs(num(f[51]) - num(f[50])) >= 360 - 1e-9) sweep = TAU;
          // clockwise edges store their angles mirrored
          const start = ccw ? a0 : -a0;
          const s = ccw ? sweep : -sweep;
          pts.push(...sampleArc(num(f[10]), num(f[20]), num(f[40]), start, s, arcSteps(s)));
        } else if (type === 3) {
          const ccw = f[73] === undefined || int(f[73]) !== 0;
          const t0 = num(f[50]) * DEG;
          let sweep = ccwSweep(t0, num(f[51]) * DEG);
          if (Math.abs(num(f[51]) - num(f[50])) >= 360 - 1e-9) sweep = TAU;
          const major = P(num(f[11]), num(f[21]));
          const c = P(num(f[10]), num(f[20]));
          const start = ccw ? t0 : -t0;
          const s = ccw ? sweep : -sweep;
          pts.push(...sampleEllipse(c, major, num(f[40], 1), start, start + s, arcSteps(s)));
        } else if (type === 4) {
          note("HATCH con borde SPLINE aproximado");
          pts.push(...(fit.length >= 2 ? fit : ctl));
        } else note("HATCH con borde no compatible");
      }
    }
    // source-object handles of this path
    while (i < n && codes[i] !== 97 && codes[i] !== 92 && codes[i] !== 75) i++;
    if (i < n && codes[i] === 97) {
      const k = Math.min(HATCH_LIMITS.handles, Math.max(0, int(values[i])));
      i++;
      for (let h = 0; h < k && i < n && codes[i] === 330; h++, i++) handles.push(values[i].toUpperCase());
    }
    const loop = cleanLoop(pts);
    if (loop.length > 2) loops.push(loop);
  }
  const stray = [];
  for (let k = afterPaths; k < n; k++) {
    if (codes[k] === 10 && k + 1 < n && codes[k + 1] === 20) stray.push(P(num(values[k]), num(values[k + 1])));
  }
  return { loops, stray, handles, pathCount, ...readPattern(codes, values) };
}

function readPattern(codes, values) {
  const n = codes.length;
  const patternLines = [];
  let gradient = false;
  const gradientColors = [];
  let gradientAngle = null;
  let spacing = null;
  let i = 0;
  for (; i < n; i++) {
    const c = codes[i];
    if (c === 450) gradient = int(values[i]) === 1;
    else if (c === 421 && gradientColors.length < 2) gradientColors.push(int(values[i]));
    else if (c === 460) gradientAngle = num(values[i]) / DEG;
    else if (c === 53 && patternLines.length < HATCH_LIMITS.patterns) {
      const line = { angle: num(values[i]), base: P(0, 0), offset: P(0, 0), dashes: [] };
      i++;
      while (i < n && codes[i] !== 53 && codes[i] !== 98 && codes[i] !== 450) {
        const v = values[i];
        switch (codes[i]) {
          case 43: line.base.x = num(v); break; // prettier-ignore
          case 44: line.base.y = num(v); break; // prettier-ignore
          case 45: line.offset.x = num(v); break; // prettier-ignore
          case 46: line.offset.y = num(v); break; // prettier-ignore
          case 49: if (line.dashes.length < HATCH_LIMITS.dashes) line.dashes.push(num(v)); break; // prettier-ignore
        }
        i++;
      }
      i--;
      patternLines.push(line);
      if (spacing === null) spacing = Math.hypot(line.offset.x, line.offset.y);
    }
  }
  return { patternLines, gradient, gradientColors, gradientAngle, spacing };
}

/** A loop from stray vertices: at least 3 enclosing an area above 1e-8. */
export function strayLoop(stray) {
  const loop = cleanLoop(stray);
  if (loop.length >= 3 && Math.abs(signedArea2(loop)) / 2 > 1e-8) return loop;
  return null;
}

/** Distinct vertices (for the degenerate solid, exactly two). */
export function distinctPoints(pts) {
  const out = [];
  for (const p of pts) if (!out.some((q) => Math.hypot(p.x - q.x, p.y - q.y) < 1e-9)) out.push(p);
  return out;
}

/**
 * Loops from associated entities (already converted to outlines): closed ones are loops, open
 * chains join when their ends meet within 1e-6 and become a loop when the chain closes.
 */
export function loopsFromOutlines(outlines) {
  const loops = [];
  const open = [];
  for (const o of outlines) {
    if (o.closed) {
      const loop = cleanLoop(o.pts);
      const b = boxOf(loop);
      const size = Math.max(b.maxX - b.minX, b.maxY - b.minY, 1e-12);
      if (loop.length >= 3 && Math.abs(signedArea2(loop)) > 1e-12 * size * size) loops.push(loop);
    } else if (o.pts.length >= 2) open.push(o.pts.slice());
  }
  const near = (p, q) => Math.abs(p.x - q.x) <= 1e-6 && Math.abs(p.y - q.y) <= 1e-6;
  while (open.length) {
    let chain = open.shift();
    let grown = true;
    while (grown && !near(chain[0], chain[chain.length - 1])) {
      grown = false;
      for (let k = 0; k < open.length; k++) {
        const s = open[k];
        const head = chain[chain.length - 1];
        if (near(head, s[0])) chain = chain.concat(s.slice(1));
        else if (near(head, s[s.length - 1])) chain = chain.concat(s.slice(0, -1).reverse());
        else if (near(chain[0], s[s.length - 1])) chain = s.slice(0, -1).concat(chain);
        else if (near(chain[0], s[0])) chain = s.slice(1).reverse().concat(chain);
        else continue;
        open.splice(k, 1);
        grown = true;
        break;
      }
    }
    if (chain.length > 3 && near(chain[0], chain[chain.length - 1])) {
      const loop = cleanLoop(chain);
      if (loop.length >= 3) loops.push(loop);
    }
  }
  return loops;
}
