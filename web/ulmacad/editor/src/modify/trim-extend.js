// Trimming and extending lines against the segments of other entities. Whether two segments
// cross is decided with exact orientation tests (robust-predicates), so a line that touches an
// edge at its end or runs along it is never cut by rounding noise; only where they do cross is the
// parameter computed in floating point.
import { orient2d } from "robust-predicates";
import { cloneRecord, isPoint } from "../core/entity-records.js";

const INSIDE = 1e-8;
const CLICK_ON_CUT = 1e-7;

export const TRIM_MESSAGES = Object.freeze({
  notLine: "RECORTAR rápido admite líneas; otras entidades aún no son compatibles",
  zero: "Línea sin longitud",
  noEdge: "No hay un borde de corte que cruce esta línea",
  onCut: "Toca un tramo, no exactamente la intersección",
});

/** Sign of the turn a→b→c: 1 counter-clockwise, −1 clockwise, 0 collinear (exact). */
function turn(a, b, c) {
  // robust-predicates counts clockwise as positive
  const v = orient2d(a.x, a.y, b.x, b.y, c.x, c.y);
  return v < 0 ? 1 : v > 0 ? -1 : 0;
}

/**
 * Parameter along a→b where it properly crosses the finite segment p→q, or null (parallel,
 * collinear, or not meeting). Touching at an end of p→q counts as crossing.
 */
export function crossingParameter(a, b, p, q) {
  const s1 = turn(a, b, p);
  const s2 = turn(a, b, q);
  if (s1 === s2) return null; // both on one side, or collinear
  const s3 = turn(p, q, a);
  const s4 = turn(p, q, b);
  if (s3 === s4 && s3 !== 0) return null;
  const rx = b.x - a.x;
  const ry = b.y - a.y;
  const sx = q.x - p.x;
  const sy = q.y - p.y;
  const cross = rx * sy - ry * sx;
  if (cross === 0) return null;
  return ((p.x - a.x) * sy - (p.y - a.y) * sx) / cross;
}

const box = (a, b) => [Math.min(a.x, b.x), Math.min(a.y, b.y), Math.max(a.x, b.x), Math.max(a.y, b.y)];
const boxesMeet = (m, n) => m[0] <= n[2] && n[0] <= m[2] && m[1] <= n[3] && n[1] <= m[3];

/** Sorted, merged cut parameters of the line a→b by the segments, with 0 and 1. */
export function cutParameters(a, b, segments) {
  const lineBox = box(a, b);
  const cuts = [0, 1];
  for (const [p, q] of segments) {
    if (!isPoint(p) || !isPoint(q) || !boxesMeet(lineBox, box(p, q))) continue;
    const t = crossingParameter(a, b, p, q);
    if (t != null && t > INSIDE && t < 1 - INSIDE) cuts.push(t);
  }
  cuts.sort((x, y) => x - y);
  const merged = [];
  for (const t of cuts) if (!merged.length || t - merged[merged.length - 1] > INSIDE) merged.push(t);
  if (merged[merged.length - 1] !== 1) merged[merged.length - 1] = 1;
  return merged;
}

/**
 * The pieces left of a line when the span around the click is removed.
 * @param {object} e  the line
 * @param {{x,y}} click
 * @param {Array} segments  segments of the cutting entities
 * @returns {object[]} zero, one or two copies of the line with new ends
 */
export function trimLine(e, click, segments) {
  if (e.type !== "line") throw new Error(TRIM_MESSAGES.notLine);
  const { a, b } = e;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) throw new Error(TRIM_MESSAGES.zero);
  const t = Math.min(1, Math.max(0, ((click.x - a.x) * dx + (click.y - a.y) * dy) / len2));
  const cuts = cutParameters(a, b, segments);
  if (cuts.length < 3) throw new Error(TRIM_MESSAGES.noEdge);
  if (cuts.some((c) => c > 0 && c < 1 && Math.abs(c - t) <= CLICK_ON_CUT)) throw new Error(TRIM_MESSAGES.onCut);
  let k = 0;
  while (k + 2 < cuts.length && cuts[k + 1] <= t) k++;
  const at = (u) => ({ x: a.x + dx * u, y: a.y + dy * u });
  const pieces = [];
  const piece = (u0, u1) => {
    const out = cloneRecord(e);
    out.a = { ...e.a, ...at(u0) };
    out.b = { ...e.b, ...at(u1) };
    if (u0 === 0) out.a = cloneRecord(e.a);
    if (u1 === 1) out.b = cloneRecord(e.b);
    return out;
  };
  if (cuts[k] > 0) pieces.push(piece(0, cuts[k]));
  if (cuts[k + 1] < 1) pieces.push(piece(cuts[k + 1], 1));
  return pieces;
}

export const EXTEND_MESSAGES = Object.freeze({
  notLine: "EXTEND en esta alfa requiere una línea",
  none: "No se encontró una intersección compatible",
});

/**
 * The line with its end nearer the click carried along the line to the nearest point beyond it
 * (at least 1e-6 away) where the infinite line meets one of the segments within its extent.
 */
export function extendLine(e, click, segments) {
  if (e.type !== "line" || !isPoint(e.a) || !isPoint(e.b)) throw new Error(EXTEND_MESSAGES.notLine);
  const len = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
  if (!(len > 0)) throw new Error(EXTEND_MESSAGES.none);
  const endKey =
    Math.hypot(click.x - e.a.x, click.y - e.a.y) < Math.hypot(click.x - e.b.x, click.y - e.b.y) ? "a" : "b";
  const from = endKey === "a" ? e.b : e.a;
  const end = e[endKey];
  const ux = (end.x - from.x) / len;
  const uy = (end.y - from.y) / len;
  let best = Infinity;
  for (const [p, q] of segments) {
    if (!isPoint(p) || !isPoint(q)) continue;
    const sx = q.x - p.x;
    const sy = q.y - p.y;
    const cross = ux * sy - uy * sx;
    if (Math.abs(cross) < 1e-12) continue;
    // distance beyond the end along the line, and where on the segment it lands
    const wx = p.x - end.x;
    const wy = p.y - end.y;
    const along = (wx * sy - wy * sx) / cross;
    const on = (wx * uy - wy * ux) / cross;
    if (on < -1e-8 || on > 1 + 1e-8) continue;
    if (along >= 1e-6 && along < best) best = along;
  }
  if (!Number.isFinite(best)) throw new Error(EXTEND_MESSAGES.none);
  const out = cloneRecord(e);
  out[endKey] = { ...e[endKey], x: end.x + ux * best, y: end.y + uy * best };
  return out;
}
