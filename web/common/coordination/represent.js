// How a 3D element is drawn in the 2D plan: plain lines, polylines and a text that carry a link
// record back to the element. Heights are ignored; a local point (x, y) is scaled by the object's
// X and Y scales, turned by its rotation about Z and moved to its plan position.
import { isRecord } from "../records.js";
import { copyRecord } from "./packet.js";

export const LINK_COLOUR = "#56b7e8";
export const ZONE_LABEL_HEIGHT = 0.2;
const MAX_TILT = 1e-8;

const isFiniteNumber = (n) => typeof n === "number" && Number.isFinite(n);
const isVector = (v) => Array.isArray(v) && v.length === 3 && v.every(isFiniteNumber);

/** Plan frame of an object: position, rotation about Z (rad) and X/Y scales. */
export function planFrame(object) {
  return { x: object.pos[0], y: object.pos[1], angle: object.rot[2], sx: object.scale[0], sy: object.scale[1] };
}

/** Local (x, y) → plan point {x, y}. */
export function toPlan(frame, x, y) {
  const c = Math.cos(frame.angle);
  const s = Math.sin(frame.angle);
  const px = x * frame.sx;
  const py = y * frame.sy;
  return { x: frame.x + px * c - py * s, y: frame.y + px * s + py * c };
}

/** Plan point {x, y} → local [x, y] (the inverse of `toPlan`). */
export function toLocal(frame, p) {
  const c = Math.cos(frame.angle);
  const s = Math.sin(frame.angle);
  const dx = p.x - frame.x;
  const dy = p.y - frame.y;
  return [(dx * c + dy * s) / frame.sx, (-dx * s + dy * c) / frame.sy];
}

/** The geometry a link record keeps of an entity, the part compared to tell a 2D edit. */
export function entityGeometry(entity) {
  if (!isRecord(entity)) return null;
  if (entity.type === "line") return { type: "line", a: entity.a, b: entity.b };
  if (entity.type === "text") {
    return { type: "text", a: entity.a, text: entity.text, textHeightWorld: entity.textHeightWorld };
  }
  if (entity.type === "poly") return { type: "poly", pts: entity.pts };
  return { type: entity.type };
}

function unsupported(object) {
  return new Error("Sin representación editable 2D para " + object.type + " (" + object.id + ").");
}

function invalid(object) {
  const id = isRecord(object) && typeof object.id === "string" ? object.id : "?";
  return new Error("Elemento 3D inválido para 2D: " + id);
}

const num = (value) => (isFiniteNumber(value) ? value : NaN);

function rectangle(frame, w, d) {
  return [toPlan(frame, 0, 0), toPlan(frame, w, 0), toPlan(frame, w, d), toPlan(frame, 0, d), toPlan(frame, 0, 0)];
}

function closedOutline(frame, points) {
  if (!Array.isArray(points) || points.length < 3) return null;
  const pts = [];
  for (const p of points) {
    if (!Array.isArray(p) || !isFiniteNumber(p[0]) || !isFiniteNumber(p[1])) return null;
    pts.push(toPlan(frame, p[0], p[1]));
  }
  pts.push({ ...pts[0] });
  return pts;
}

const isZone = (object) =>
  object.type === "group" && isRecord(object.params.generator23) && object.params.generator23.kind === "zone";

/** [role, geometry] pairs of an element, or throws when it has no 2D form. */
function shapes(object) {
  const frame = planFrame(object);
  const p = object.params;
  const out = [];
  if (object.type === "wall") {
    const length = num(p.length);
    out.push(["wall", { type: "line", a: toPlan(frame, 0, 0), b: toPlan(frame, length, 0) }]);
    for (const opening of Array.isArray(p.openings) ? p.openings : []) {
      if (!isRecord(opening) || typeof opening.id !== "string") throw invalid(object);
      const start = num(opening.offset);
      const end = start + num(opening.width);
      out.push(["opening:" + opening.id, { type: "line", a: toPlan(frame, start, 0), b: toPlan(frame, end, 0) }]);
    }
  } else if (object.type === "slab" || object.type === "box" || object.type === "roof") {
    out.push(["footprint", { type: "poly", pts: rectangle(frame, num(p.w), num(p.d)) }]);
  } else if (object.type === "profile") {
    const outline = closedOutline(frame, p.points);
    if (!outline) throw invalid(object);
    out.push(["profile", { type: "poly", pts: outline }]);
    const holes = Array.isArray(p.holes) ? p.holes : [];
    holes.forEach((hole, i) => {
      const pts = closedOutline(frame, hole);
      if (!pts) throw invalid(object);
      out.push(["hole:" + i, { type: "poly", pts }]);
    });
  } else if (isZone(object)) {
    const g = object.params.generator23;
    const length = num(g.length);
    const width = num(g.width);
    out.push(["zone", { type: "poly", pts: rectangle(frame, length, width) }]);
    const label = {
      type: "text",
      a: toPlan(frame, length / 2, width / 2),
      text: String(object.name ?? ""),
      textHeightWorld: ZONE_LABEL_HEIGHT,
    };
    out.push(["zone-label", label]);
  } else {
    throw unsupported(object);
  }
  const finite = (pt) => isFiniteNumber(pt.x) && isFiniteNumber(pt.y);
  for (const [, g] of out) {
    const points = g.pts || (g.b ? [g.a, g.b] : [g.a]);
    if (!points.every(finite)) throw invalid(object);
  }
  return out;
}

/** Layer of an element's entities: "BIM · " and its level. */
export function linkLayer(object) {
  const level = isRecord(object.bim) && typeof object.bim.level === "string" && object.bim.level;
  return "BIM · " + (level || "Sin nivel");
}

/**
 * The linked 2D entities of one 3D element record (metres), each with its `link70` record.
 * Fails with a Spanish message for tilted or mirrored elements and for types without a 2D form.
 */
export function represent70(object, projectId, revision) {
  if (!isRecord(object) || typeof object.id !== "string" || !isRecord(object.params)) throw invalid(object);
  if (!isVector(object.pos) || !isVector(object.rot) || !isVector(object.scale)) throw invalid(object);
  if (
    Math.abs(object.rot[0]) > MAX_TILT ||
    Math.abs(object.rot[1]) > MAX_TILT ||
    !(object.scale[0] > 0) ||
    !(object.scale[1] > 0)
  ) {
    throw new Error("Representación 2D no disponible para inclinaciones o escalas reflejadas: " + object.id);
  }
  const layer = linkLayer(object);
  return shapes(object).map(([role, geometry]) => {
    const entity = { ...copyRecord(geometry), layer, color: LINK_COLOUR, lineweight: 0.25, linetype: "CONTINUOUS" };
    entity.link70 = {
      projectId,
      elementId: object.id,
      role,
      revision,
      source: copyRecord(object),
      geometry: copyRecord(geometry),
    };
    return entity;
  });
}
