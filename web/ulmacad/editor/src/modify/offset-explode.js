// Offset of lines, circles and rectangles, and the explode of groups and polylines: pure record
// operations of the modify tools.
import { cloneRecord, isPoint } from "../core/entity-records.js";
import { entitySegments } from "../core/entity-kinds.js";

export const OFFSET_KINDS = "OFFSET disponible para líneas, círculos y rectángulos";

/** The offset copy of `e` at `distance` on the side of `side`; throws the refusal. */
export function offsetEntity(e, distance, side) {
  if (e.type === "line" && isPoint(e.a) && isPoint(e.b)) {
    const dx = e.b.x - e.a.x;
    const dy = e.b.y - e.a.y;
    const len = Math.hypot(dx, dy);
    if (!(len > 0)) throw new Error("Línea sin longitud");
    const nx = -dy / len;
    const ny = dx / len;
    // a click on the line counts as the left side
    const sign = (side.x - e.a.x) * nx + (side.y - e.a.y) * ny >= 0 ? 1 : -1;
    const out = cloneRecord(e);
    out.a = { ...e.a, x: e.a.x + nx * distance * sign, y: e.a.y + ny * distance * sign };
    out.b = { ...e.b, x: e.b.x + nx * distance * sign, y: e.b.y + ny * distance * sign };
    return out;
  }
  if (e.type === "circle" && isPoint(e.a) && isPoint(e.b)) {
    const r = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
    const outside = Math.hypot(side.x - e.a.x, side.y - e.a.y) > r;
    const nr = outside ? r + distance : r - distance;
    if (!(nr > 0)) throw new Error("El desfase dejaría un radio no válido");
    const out = cloneRecord(e);
    out.b = { x: e.a.x + nr, y: e.a.y };
    return out;
  }
  if (e.type === "rect" && isPoint(e.a) && isPoint(e.b)) {
    const x0 = Math.min(e.a.x, e.b.x);
    const x1 = Math.max(e.a.x, e.b.x);
    const y0 = Math.min(e.a.y, e.b.y);
    const y1 = Math.max(e.a.y, e.b.y);
    const inside = side.x > x0 && side.x < x1 && side.y > y0 && side.y < y1;
    if (inside && !(x1 - x0 > 2 * distance && y1 - y0 > 2 * distance))
      throw new Error("El desfase dejaría un rectángulo no válido");
    const g = inside ? -distance : distance;
    const out = cloneRecord(e);
    out.a = { ...e.a, x: x0 - g, y: y0 - g };
    out.b = { ...e.b, x: x1 + g, y: y1 + g };
    return out;
  }
  throw new Error(OFFSET_KINDS);
}

const EXPLODED_KEYS = ["layer", "color", "lineweight", "linetype", "cadLayout"];

/** One line per segment of a polyline, polygon or rectangle, with its style and space. */
export function explodeToLines(e) {
  const style = {};
  for (const key of EXPLODED_KEYS) if (e[key] !== undefined) style[key] = e[key];
  const segs = e.type === "poly" || e.type === "polygon" || e.type === "rect" ? entitySegments(e) : [];
  return segs.map(([a, b]) => ({ type: "line", a: { x: a.x, y: a.y }, b: { x: b.x, y: b.y }, ...style }));
}

/**
 * The explode of the chosen entities: groups without a member on a locked layer lose their
 * `groupId`; ungrouped polylines, polygons and rectangles become lines in place.
 * @param {object[]} objects
 * @param {number[]} chosen  visible, unlocked indices
 * @param {(e: object) => boolean} locked
 * @returns {{list: object[], count: number}|null}  the new list, or null when nothing applies
 */
export function explodeEntities(objects, chosen, locked) {
  const groups = new Set();
  const split = new Set();
  for (const i of chosen) {
    const e = objects[i];
    if (typeof e.groupId === "string" && e.groupId !== "") groups.add(e.groupId);
    else if (explodeToLines(e).length) split.add(i);
  }
  for (const g of [...groups]) if (objects.some((e) => e.groupId === g && locked(e))) groups.delete(g);
  if (!groups.size && !split.size) return null;
  let count = 0;
  const list = [];
  objects.forEach((e, i) => {
    if (split.has(i)) {
      const lines = explodeToLines(e);
      count += lines.length;
      list.push(...lines);
    } else if (groups.has(e.groupId)) {
      const out = cloneRecord(e);
      delete out.groupId;
      count++;
      list.push(out);
    } else list.push(e);
  });
  return { list, count };
}
