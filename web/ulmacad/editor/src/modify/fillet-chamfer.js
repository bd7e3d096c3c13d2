// Fillet and chamfer of two lines. Each line keeps the branch from the corner on the side where
// it was picked; the other end moves to the tangent point (fillet) or to the chamfer point.
import { cloneRecord } from "../core/entity-records.js";

export const FILLET_FAILED = "No se puede empalmar: comprueba las líneas y el radio";
export const CHAMFER_FAILED = "No se puede aplicar el chaflán: revisa las líneas y las distancias";

const STYLE_KEYS = ["layer", "color", "lineweight", "linetype", "cadLayout"];

/** Corner P of the infinite lines and, per line, the kept branch: unit direction, length, moving end. */
function corner(l1, click1, l2, click2) {
  const r = { x: l1.b.x - l1.a.x, y: l1.b.y - l1.a.y };
  const s = { x: l2.b.x - l2.a.x, y: l2.b.y - l2.a.y };
  const det = r.x * s.y - r.y * s.x;
  if (Math.abs(det) < 1e-10) return null;
  const t = ((l2.a.x - l1.a.x) * s.y - (l2.a.y - l1.a.y) * s.x) / det;
  const P = { x: l1.a.x + t * r.x, y: l1.a.y + t * r.y };
  const branch = (line, click) => {
    const ends = ["a", "b"].map((key) => {
      const v = { x: line[key].x - P.x, y: line[key].y - P.y };
      return { key, v, len: Math.hypot(v.x, v.y) };
    });
    const c = { x: click.x - P.x, y: click.y - P.y };
    const atP = Math.hypot(c.x, c.y) === 0;
    // the end farther along the click's side stays (both ends may lie on that side of P)
    const score = (end) => (atP ? end.len : end.v.x * c.x + end.v.y * c.y);
    const keep = score(ends[0]) >= score(ends[1]) ? ends[0] : ends[1];
    const move = keep === ends[0] ? ends[1] : ends[0];
    if (!(keep.len > 0)) return null;
    return { u: { x: keep.v.x / keep.len, y: keep.v.y / keep.len }, len: keep.len, moving: move.key };
  };
  const b1 = branch(l1, click1);
  const b2 = branch(l2, click2);
  if (!b1 || !b2) return null;
  const theta = Math.acos(Math.max(-1, Math.min(1, b1.u.x * b2.u.x + b1.u.y * b2.u.y)));
  if (theta < 1e-6 || Math.PI - theta < 1e-6) return null;
  return { P, b1, b2, theta };
}

const along = (P, u, d) => ({ x: P.x + u.x * d, y: P.y + u.y * d });

function moved(line, key, p) {
  const out = cloneRecord(line);
  out[key] = { ...line[key], x: p.x, y: p.y };
  return out;
}

function styleOf(line) {
  const out = {};
  for (const key of STYLE_KEYS) if (line[key] !== undefined) out[key] = line[key];
  return out;
}

/**
 * Fillet of two lines with radius r (0: sharp corner). Returns the two changed lines and the arc
 * (null for radius 0), or throws the fillet failure.
 */
export function filletLines(l1, click1, l2, click2, r) {
  const c = corner(l1, click1, l2, click2);
  if (!c || !(r >= 0)) throw new Error(FILLET_FAILED);
  const { P, b1, b2, theta } = c;
  if (r === 0) return { lines: [moved(l1, b1.moving, P), moved(l2, b2.moving, P)], arc: null };
  const t = r / Math.tan(theta / 2);
  if (!(t < b1.len - 1e-9 && t < b2.len - 1e-9)) throw new Error(FILLET_FAILED);
  const T1 = along(P, b1.u, t);
  const T2 = along(P, b2.u, t);
  const bis = { x: b1.u.x + b2.u.x, y: b1.u.y + b2.u.y };
  const bl = Math.hypot(bis.x, bis.y);
  const C = along(P, { x: bis.x / bl, y: bis.y / bl }, r / Math.sin(theta / 2));
  // the middle of the arc: from the centre towards the middle of the tangent points
  const m = { x: T1.x + T2.x - 2 * C.x, y: T1.y + T2.y - 2 * C.y };
  const ml = Math.hypot(m.x, m.y);
  const M = { x: C.x + (r * m.x) / ml, y: C.y + (r * m.y) / ml };
  return {
    lines: [moved(l1, b1.moving, T1), moved(l2, b2.moving, T2)],
    arc: { type: "arc", pts: [T1, M, T2], ...styleOf(l1) },
    center: C,
  };
}

/** Chamfer of two lines with distances d1, d2 from the corner. */
export function chamferLines(l1, click1, l2, click2, d1, d2) {
  const c = corner(l1, click1, l2, click2);
  if (!c || !(d1 > 0) || !(d2 > 0)) throw new Error(CHAMFER_FAILED);
  const { P, b1, b2 } = c;
  if (!(d1 < b1.len - 1e-9 && d2 < b2.len - 1e-9)) throw new Error(CHAMFER_FAILED);
  const T1 = along(P, b1.u, d1);
  const T2 = along(P, b2.u, d2);
  return {
    lines: [moved(l1, b1.moving, T1), moved(l2, b2.moving, T2)],
    chamfer: { type: "line", a: T1, b: T2, ...styleOf(l1) },
  };
}

/** Reads the chamfer distances: one or two positive numbers; a first `;` counts as `,`. */
export function readChamferDistances(text) {
  const clean = String(text).replace(/\s+/g, "").replace(";", ",");
  const parts = clean.split(",").filter((p) => p !== "");
  const nums = parts.map(Number);
  if (!(nums.length === 1 || nums.length === 2) || nums.some((n) => !Number.isFinite(n) || n <= 0))
    throw new Error("Introduce una o dos distancias positivas");
  return nums.length === 1 ? [nums[0], nums[0]] : nums;
}
