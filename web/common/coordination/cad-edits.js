// 2D edits of linked entities turned back into changes of the 3D element records (metres).
import { isRecord } from "../records.js";
import { PACKET_SCHEMA, copyRecord, sameRecord } from "./packet.js";
import { entityGeometry, planFrame, toLocal } from "./represent.js";

const AXIS_TOLERANCE = 0.001; // m: an opening line may stray this far from the wall axis
const MIN_LENGTH = 0.001; // m
const ZONE_NAME_LENGTH = 80;
// Below these a derived value differs from the stored one only by rounding (a moved line gives its
// length back as 2.4000000000000004): the stored value is kept, so a plain move changes no size.
const NOISE_M = 1e-9;
const NOISE_RAD = 1e-12;

const keep = (stored, value, tolerance) =>
  typeof stored === "number" && Math.abs(stored - value) <= tolerance ? stored : value;

const isPoint = (p) => isRecord(p) && Number.isFinite(p.x) && Number.isFinite(p.y);
const isLine = (e) => isRecord(e) && e.type === "line" && isPoint(e.a) && isPoint(e.b);
const isPoly = (e) => isRecord(e) && e.type === "poly" && Array.isArray(e.pts) && e.pts.every(isPoint);

/** True when the entity no longer has the geometry it was drawn with. */
export function geometryChanged(entity) {
  return !sameRecord(entityGeometry(entity), entity.link70.geometry);
}

/** The link record of an entity when it is a well-formed link to `projectId`, else null. */
export function linkOf(entity, projectId) {
  const link = isRecord(entity) ? entity.link70 : null;
  if (!isRecord(link) || link.projectId !== projectId) return null;
  return link;
}

function checkLink(link) {
  const ok =
    typeof link.elementId === "string" &&
    typeof link.role === "string" &&
    isRecord(link.source) &&
    link.source.id === link.elementId &&
    Number.isSafeInteger(link.revision) &&
    link.revision >= 0;
  if (!ok) throw new Error("Referencias contradictorias en " + String(link.elementId));
}

/** Linked entities grouped by element id, in list order. */
export function groupLinked(entities, projectId) {
  const groups = new Map();
  for (const entity of entities) {
    const link = linkOf(entity, projectId);
    if (!link) continue;
    checkLink(link);
    let group = groups.get(link.elementId);
    if (!group) groups.set(link.elementId, (group = []));
    group.push(entity);
  }
  return groups;
}

/** Code-point safe cut, so a character outside the BMP is never split in half. */
function cut(text, max) {
  const chars = Array.from(String(text));
  return chars.length > max ? chars.slice(0, max).join("") : String(text);
}

function applyWall(after, entity) {
  if (!isLine(entity)) throw new Error("Muro sin longitud.");
  const { a, b } = entity;
  const length = Math.hypot(b.x - a.x, b.y - a.y) / after.scale[0];
  if (!(length >= MIN_LENGTH)) throw new Error("Muro sin longitud.");
  after.pos[0] = a.x;
  after.pos[1] = a.y;
  after.rot[2] = keep(after.rot[2], Math.atan2(b.y - a.y, b.x - a.x), NOISE_RAD);
  after.params.length = keep(after.params.length, length, NOISE_M);
}

function applyOpening(after, openingId, entity) {
  const opening = (after.params.openings || []).find((o) => isRecord(o) && o.id === openingId);
  if (!opening || !isLine(entity)) throw new Error("La abertura debe permanecer sobre el eje del muro.");
  const frame = planFrame(after);
  const ux = Math.cos(frame.angle);
  const uy = Math.sin(frame.angle);
  const along = (p) => (p.x - frame.x) * ux + (p.y - frame.y) * uy;
  const across = (p) => Math.abs(-(p.x - frame.x) * uy + (p.y - frame.y) * ux);
  if (across(entity.a) > AXIS_TOLERANCE || across(entity.b) > AXIS_TOLERANCE) {
    throw new Error("La abertura debe permanecer sobre el eje del muro.");
  }
  // A line drawn back to front still spans the same piece of wall.
  const s = along(entity.a);
  const e = along(entity.b);
  opening.offset = keep(opening.offset, Math.min(s, e) / frame.sx, NOISE_M);
  opening.width = keep(opening.width, Math.abs(e - s) / frame.sx, NOISE_M);
}

function applyFootprint(after, entity) {
  if (!isPoly(entity) || entity.pts.length !== 5) throw new Error("La losa debe conservar una huella rectangular.");
  const [a, b, c, d, e] = entity.pts;
  const u = { x: b.x - a.x, y: b.y - a.y };
  const v = { x: d.x - a.x, y: d.y - a.y };
  const lu = Math.hypot(u.x, u.y);
  const lv = Math.hypot(v.x, v.y);
  const rectangular =
    lu >= MIN_LENGTH &&
    lv >= MIN_LENGTH &&
    Math.abs(u.x * v.x + u.y * v.y) <= 1e-6 * lu * lv &&
    Math.hypot(c.x - b.x - d.x + a.x, c.y - b.y - d.y + a.y) <= 0.001 &&
    Math.hypot(e.x - a.x, e.y - a.y) <= 0.001 &&
    u.x * v.y - u.y * v.x > 0;
  if (!rectangular) throw new Error("La huella debe permanecer rectangular, cerrada y sin reflejo.");
  after.pos[0] = a.x;
  after.pos[1] = a.y;
  after.rot[2] = keep(after.rot[2], Math.atan2(u.y, u.x), NOISE_RAD);
  after.params.w = keep(after.params.w, lu / after.scale[0], NOISE_M);
  after.params.d = keep(after.params.d, lv / after.scale[1], NOISE_M);
}

function applyOutline(after, entity, holeIndex) {
  if (!isPoly(entity) || entity.pts.length < 4) throw new Error("El perfil debe conservar un contorno cerrado.");
  const frame = planFrame(after);
  const points = entity.pts.slice(0, -1).map((p) => toLocal(frame, p));
  if (holeIndex === null) after.params.points = points;
  else if (Array.isArray(after.params.holes) && holeIndex < after.params.holes.length) {
    after.params.holes[holeIndex] = points;
  } else throw new Error("La huella modificada requiere revisión en KORVADELO: " + after.id);
}

function renameZone(after, entity) {
  if (!isRecord(entity) || entity.type !== "text" || typeof entity.text !== "string") {
    throw new Error("La huella modificada requiere revisión en KORVADELO: " + after.id);
  }
  const name = cut(entity.text, ZONE_NAME_LENGTH);
  after.name = name;
  if (isRecord(after.params.generator23)) after.params.generator23.name = name;
  for (const child of Array.isArray(after.params.children) ? after.params.children : []) {
    if (isRecord(child)) child.name = name;
  }
}

/**
 * The element record that the 2D entities of one element now describe, or null when its wall
 * axis was deleted. `group` is the element's linked entities, all carrying the same `source`.
 */
export function recordFromEntities(group) {
  const source = group[0].link70.source;
  const id = source.id;
  const roles = new Map();
  const changed = new Set();
  for (const entity of group) {
    const link = entity.link70;
    if (!sameRecord(link.source, source)) throw new Error("Referencias contradictorias en " + id);
    // A copied linked entity would give one part of the element two shapes.
    if (roles.has(link.role)) throw new Error("Entidad vinculada repetida en " + id + ".");
    roles.set(link.role, entity);
    if (geometryChanged(entity)) changed.add(link.role);
  }
  // nothing moved and nothing deleted: the element is its source (the common case, kept cheap)
  const expected = drawnRoles(source);
  if (!changed.size && expected && expected.length === roles.size && expected.every((r) => roles.has(r))) {
    return source;
  }
  const after = copyRecord(source);
  if (after.type === "wall") {
    const axis = roles.get("wall");
    if (!axis) return null;
    if (changed.has("wall")) applyWall(after, axis);
    if (Array.isArray(after.params.openings)) {
      after.params.openings = after.params.openings.filter((o) => roles.has("opening:" + (o && o.id)));
    }
  }
  for (const [role, entity] of roles) {
    if (role === "wall" || !changed.has(role)) continue;
    if (role.startsWith("opening:") && after.type === "wall") applyOpening(after, role.slice(8), entity);
    else if (role === "footprint") applyFootprint(after, entity);
    else if (role === "profile") applyOutline(after, entity, null);
    else if (role.startsWith("hole:") && /^\d+$/.test(role.slice(5)))
      applyOutline(after, entity, Number(role.slice(5)));
    else if (role === "zone-label") renameZone(after, entity);
    else throw new Error("La huella modificada requiere revisión en KORVADELO: " + id);
  }
  return after;
}

/** The roles a record is drawn with, or null for a record without a 2D form. */
export function drawnRoles(record) {
  const p = isRecord(record.params) ? record.params : {};
  const list = (value) => (Array.isArray(value) ? value : []);
  if (record.type === "wall") return ["wall", ...list(p.openings).map((o) => "opening:" + (o && o.id))];
  if (record.type === "slab" || record.type === "box" || record.type === "roof") return ["footprint"];
  if (record.type === "profile") return ["profile", ...list(p.holes).map((_, i) => "hole:" + i)];
  if (record.type === "group" && isRecord(p.generator23) && p.generator23.kind === "zone")
    return ["zone", "zone-label"];
  return null;
}

/**
 * The 2D edits of elements linked to `projectId` as a packet against `baseline` (element id →
 * record the 3D side last confirmed). Entities of one element must agree on their source record.
 */
export function cadChanges70(entities, projectId, baseline = {}) {
  return changesOf(groupLinked(entities, projectId), projectId, baseline, recordFromEntities);
}

const sameMembers = (a, b) => a.length === b.length && a.every((e, i) => e === b[i]);

/**
 * `cadChanges70` for a drawing read again and again as frozen record copies (a copy stays the same
 * object while its record is unchanged): an element whose entities are the very copies of the last
 * call keeps the record found then, so a cycle costs in proportion to what changed. Only frozen
 * entities are remembered; any other list is worked out afresh.
 */
export function createCadChangeReader() {
  let memo = new Map();
  return function read(entities, projectId, baseline = {}) {
    const next = new Map();
    const packet = changesOf(groupLinked(entities, projectId), projectId, baseline, (group, id) => {
      const last = memo.get(id);
      if (last && sameMembers(last.group, group)) {
        next.set(id, last);
        return last.after;
      }
      const after = recordFromEntities(group);
      if (group.every((e) => Object.isFrozen(e))) next.set(id, { group, after });
      return after;
    });
    memo = next;
    // a remembered record is shared between calls: the packet gets a copy of its own
    for (const change of packet.changes) if (change.after) change.after = copyRecord(change.after);
    return packet;
  };
}

function changesOf(groups, projectId, baseline, afterOf) {
  const base = isRecord(baseline) ? baseline : {};
  const changes = [];
  let revision = 0;
  for (const id of Object.keys(base)) {
    if (!groups.has(id) && isRecord(base[id])) changes.push({ id, op: "delete", before: copyRecord(base[id]) });
  }
  for (const [id, group] of groups) {
    const source = group[0].link70.source;
    const after = afterOf(group, id);
    if (after !== null && sameRecord(after, source)) continue;
    // the packet names the newest revision that any changed element was drawn from
    for (const entity of group) revision = Math.max(revision, entity.link70.revision);
    if (after === null) changes.push({ id, op: "delete", before: copyRecord(source) });
    else changes.push({ id, op: "update", before: copyRecord(source), after });
  }
  return { schema: PACKET_SCHEMA, projectId, units: "m", revision, changes };
}
