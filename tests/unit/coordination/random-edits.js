// Random edits of both editors for the seeded exchange tests, and the check that both agree.
import assert from "node:assert/strict";
import { represent70 } from "../../../web/common/coordination/index.js";
import { obj, opening, project, wall, zone } from "./fixtures.js";
export { seededRandom as random } from "../../seeded-random.js";

const copy = (v) => JSON.parse(JSON.stringify(v));
const pick = (rnd, list) => list[Math.floor(rnd() * list.length)];
export const CONFLICT =
  /^(Conflicto en .+: el elemento cambió desde la revisión de origen\.|Conflicto de edición en UlmaCAD: .+|Falta el elemento de origen en UlmaCAD: .+)$/;

export function startingProject() {
  return project([
    wall("m1", {}, { length: 6, openings: [opening("v1", 1), opening("v2", 3.5)] }),
    wall("m2", { pos: [6, 0, 0], rot: [0, 0, Math.PI / 2] }, { length: 4 }),
    obj("slab", "l1", { w: 6, d: 4 }),
    zone("z1", "Cocina", { pos: [1, 1, 0] }),
    obj("mesh", "x1"),
  ]);
}

let counter = 0;
const EDITS_3D = [
  (rnd, o) => o.type !== "mesh" && { ...o, pos: [o.pos[0] + rnd() - 0.5, o.pos[1] + rnd() - 0.5, o.pos[2]] },
  (rnd, o) => o.type === "wall" && { ...o, params: { ...o.params, length: o.params.length + 0.5 * rnd() } },
  (rnd, o) => o.type === "group" && { ...o, name: "Zona " + Math.floor(rnd() * 100) },
  (rnd, o) => o.type === "slab" && { ...o, rot: [0, 0, o.rot[2] + rnd()] },
  (rnd, o) => o.type === "wall" && { ...o, delete: true },
  () => ({ add: wall("n" + ++counter, { pos: [0, 10 + counter, 0] }) }),
];

const translate = (p, dx, dy) => ({ x: p.x + dx, y: p.y + dy });
const EDITS_2D = [
  // the wall or slab moved with everything drawn of it, as a window selection would take it
  (rnd, e, role) => (role === "wall" || role === "footprint") && { move: [rnd() - 0.5, rnd() - 0.5] },
  (rnd, e, role) => role === "zone-label" && { ...e, text: "Estar " + Math.floor(rnd() * 1000) },
  (rnd, e, role) => role.startsWith("opening:") && { delete: true },
  (rnd, e, role) => role === "wall" && e.link70.source.params.openings.length === 0 && { delete: true },
  (rnd, e, role) => {
    if (role !== "opening:v1") return null;
    // slide 0–0.2 m along the axis, toward the wall's start: it stays inside the wall
    const t = -0.2 * rnd();
    const dx = e.b.x - e.a.x;
    const dy = e.b.y - e.a.y;
    const len = Math.hypot(dx, dy);
    const shift = { x: (dx / len) * t, y: (dy / len) * t };
    if (e.link70.source.params.openings.find((o) => o.id === "v1").offset + t < 0) return null;
    return { ...e, a: translate(e.a, shift.x, shift.y), b: translate(e.b, shift.x, shift.y) };
  },
];

/** One random 3D edit; returns the id and the record the 3D user left (null when deleted). */
export function edit3D(rnd, pair) {
  const index = Math.floor(rnd() * pair.doc.objects.length);
  const result = pick(rnd, EDITS_3D)(rnd, pair.doc.objects[index]);
  if (!result) return null;
  const objects = [...pair.doc.objects];
  let id;
  let record;
  if (result.add) {
    objects.push(result.add);
    [id, record] = [result.add.id, result.add];
  } else if (result.delete) {
    [id, record] = [objects[index].id, null];
    objects.splice(index, 1);
  } else {
    objects[index] = result;
    [id, record] = [result.id, result];
  }
  pair.doc = { ...pair.doc, objects };
  pair.revision++;
  return { id, record };
}

/** One random 2D edit of a linked entity. */
export function edit2D(rnd, pair) {
  const linked = pair.drawing.filter((e) => e.link70);
  if (!linked.length) return null;
  const entity = pick(rnd, linked);
  const result = pick(rnd, EDITS_2D)(rnd, entity, entity.link70.role);
  if (!result) return null;
  const index = pair.drawing.indexOf(entity);
  if (result.move) {
    const [dx, dy] = result.move;
    pair.drawing = pair.drawing.map((e) => {
      if (!e.link70 || e.link70.elementId !== entity.link70.elementId) return e;
      if (e.pts) return { ...e, pts: e.pts.map((p) => translate(p, dx, dy)) };
      return { ...e, a: translate(e.a, dx, dy), ...(e.b ? { b: translate(e.b, dx, dy) } : {}) };
    });
  } else if (result.delete) pair.drawing.splice(index, 1);
  else pair.drawing[index] = result;
  return entity.link70.elementId;
}

/** Linked entities whose shape differs from the one drawn, and elements gone from the drawing. */
export function pendingEdits(pair) {
  const edited = pair.drawing.filter(
    (e) => e.link70 && JSON.stringify(e) !== JSON.stringify({ ...e, ...e.link70.geometry }),
  );
  const shown = new Set(pair.drawing.filter((e) => e.link70).map((e) => e.link70.elementId));
  const gone = Object.keys(pair.baseline()).filter((id) => !shown.has(id));
  return { edited: edited.map((e) => JSON.stringify(e)), gone };
}

export function pendingEditsKept(pair, before) {
  const now = new Set(pair.drawing.map((e) => JSON.stringify(e)));
  const shown = new Set(pair.drawing.filter((e) => e.link70).map((e) => e.link70.elementId));
  return before.edited.every((text) => now.has(text)) && before.gone.every((id) => !shown.has(id));
}

function sameShape(a, b) {
  if (typeof a === "number" && typeof b === "number") return Math.abs(a - b) < 1e-6;
  if (a === null || typeof a !== "object") return a === b;
  return Object.keys(a).length === Object.keys(b).length && Object.keys(a).every((k) => sameShape(a[k], b[k]));
}

export function assertAgree(pair, label) {
  const shown = new Map();
  for (const e of pair.drawing) {
    if (!e.link70) continue;
    if (!shown.has(e.link70.elementId)) shown.set(e.link70.elementId, []);
    shown.get(e.link70.elementId).push(e);
  }
  for (const object of pair.doc.objects) {
    let expected;
    try {
      expected = represent70(object, "x", 0);
    } catch {
      assert.ok(!shown.has(object.id), `${label}: ${object.id} sin forma 2D dibujado`);
      continue;
    }
    const entities = shown.get(object.id) || [];
    shown.delete(object.id);
    assert.equal(entities.length, expected.length, `${label}: ${object.id} entidades`);
    for (const want of expected) {
      const got = entities.find((e) => e.link70.role === want.link70.role);
      assert.ok(got, `${label}: ${object.id} sin ${want.link70.role}`);
      assert.deepEqual(got.link70.source, object, `${label}: origen de ${object.id}`);
      const { type, a, b, pts, text } = got;
      assert.ok(
        sameShape(
          copy({ type, a, b, pts, text }),
          copy({
            ...want,
            link70: undefined,
            layer: undefined,
            color: undefined,
            lineweight: undefined,
            linetype: undefined,
            textHeightWorld: undefined,
          }),
        ),
        `${label}: forma de ${object.id} ${want.link70.role}`,
      );
    }
  }
  assert.deepEqual([...shown.keys()], [], `${label}: elementos 2D sin elemento 3D`);
}
