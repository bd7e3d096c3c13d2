// Seeded random drawings of rectangles and polygons on one plane, re-cut one after another: every
// re-cut keeps the area (the new faces cover the old ones and the drawing exactly once) and never
// makes a ring that crosses itself.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, normaliseProfile, signedArea } from "../../../web/src/model/index.js";
import { splitFlatFaces } from "../../../web/src/geometry/planar/split-faces.js";
import { seededRandom as random } from "../../seeded-random.js";

/** A random rectangle (half of them on the 0.5 m grid, so edges coincide exactly) or star polygon. */
function randomShape(rnd, i) {
  const grid = rnd() < 0.5;
  const q = (v) => (grid ? Math.round(v * 2) / 2 : v);
  const cx = q(rnd() * 16 + 2);
  const cy = q(rnd() * 16 + 2);
  let points;
  if (rnd() < 0.6) {
    const w = q(rnd() * 5 + 0.5) || 0.5;
    const d = q(rnd() * 5 + 0.5) || 0.5;
    points = [
      [cx, cy],
      [cx + w, cy],
      [cx + w, cy + d],
      [cx, cy + d],
    ];
  } else {
    const n = 3 + Math.floor(rnd() * 6);
    const angles = Array.from({ length: n }, () => rnd() * Math.PI * 2).sort((a, b) => a - b);
    points = angles.map((t) => {
      const r = rnd() * 3 + 0.5;
      return [cx + r * Math.cos(t), cy + r * Math.sin(t)];
    });
  }
  // As the drawing tools make them: through the profile rule (a sliver that fails it is not drawn).
  try {
    points = normaliseProfile(points);
  } catch {
    return null;
  }
  return makeObject("profile", { points, h: 0 }, { id: "s" + i, name: "Forma " + i });
}

function rings(face) {
  return [face.params.points, ...(face.params.holes ?? [])].map((ring) =>
    ring.map(([x, y]) => [x + face.pos[0], y + face.pos[1]]),
  );
}

function inside(p, ring) {
  let c = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const [xi, yi] = ring[i];
    const [xj, yj] = ring[j];
    if (yi > p[1] !== yj > p[1] && p[0] < ((xj - xi) * (p[1] - yi)) / (yj - yi) + xi) c = !c;
  }
  return c;
}
const inFace = (p, face) => {
  const [outer, ...holes] = rings(face);
  return inside(p, outer) && !holes.some((h) => inside(p, h));
};
function nearBorder(p, faces, eps) {
  for (const face of faces) {
    for (const ring of rings(face)) {
      for (let i = 0; i < ring.length; i++) {
        const a = ring[i];
        const b = ring[(i + 1) % ring.length];
        const dx = b[0] - a[0];
        const dy = b[1] - a[1];
        const l2 = dx * dx + dy * dy;
        const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2));
        if (Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy) < eps) return true;
      }
    }
  }
  return false;
}

/** True when two segments that are not neighbours in the ring meet. */
function selfCrossing(ring) {
  const n = ring.length;
  const o = (a, b, c) => Math.sign((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
  for (let i = 0; i < n; i++) {
    for (let j = i + 1; j < n; j++) {
      if (j === i + 1 || (i === 0 && j === n - 1)) continue;
      const [a, b] = [ring[i], ring[(i + 1) % n]];
      const [c, d] = [ring[j], ring[(j + 1) % n]];
      if (o(a, b, c) * o(a, b, d) < 0 && o(c, d, a) * o(c, d, b) < 0) return true;
      if ([c, d].some((p) => p[0] === a[0] && p[1] === a[1])) return true;
    }
  }
  return false;
}

const netArea = (face) => rings(face).reduce((s, r, k) => s + (k === 0 ? 1 : -1) * Math.abs(signedArea(r)), 0);

for (const seed of [1, 7, 42, 2024, 99, 314]) {
  test(`dibujos al azar (semilla ${seed}): área conservada, cada punto cubierto una vez, ningún anillo cruzado`, () => {
    const rnd = random(seed);
    let objects = [];
    let splits = 0;
    let ids = 0;
    const newId = () => "x" + seed + "-" + ++ids;
    for (let i = 0; i < 45; i++) {
      const drawn = randomShape(rnd, i);
      if (!drawn) continue;
      const result = splitFlatFaces(objects, drawn, newId, () => true);
      if (!result) {
        objects.push(drawn);
        continue;
      }
      splits += 1;
      const before = objects.filter((o) => result.removeIds.includes(o.id)).concat([drawn]);
      for (const face of result.faces)
        for (const ring of rings(face)) assert.ok(!selfCrossing(ring), `anillo cruzado en ${face.name}`);
      // Coverage: inside the old faces or the drawing ⇔ inside exactly one new face.
      const all = before.concat(result.faces);
      const xs = before.flatMap((f) => rings(f)[0].map((q) => q[0]));
      const ys = before.flatMap((f) => rings(f)[0].map((q) => q[1]));
      const [x0, x1, y0, y1] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
      let hits = 0;
      let samples = 0;
      for (let k = 0; k < 500; k++) {
        const p = [x0 + rnd() * (x1 - x0), y0 + rnd() * (y1 - y0)];
        if (nearBorder(p, all, 1e-6)) continue;
        samples += 1;
        const covered = before.some((f) => inFace(p, f));
        const count = result.faces.filter((f) => inFace(p, f)).length;
        assert.equal(count, covered ? 1 : 0, `punto ${p} (semilla ${seed}, dibujo ${i})`);
        if (covered) hits += 1;
      }
      // Area: the new faces add up to no more than the old ones, and to the area of their union
      // as sampling measures it (within four standard deviations).
      const added = result.faces.reduce((s, f) => s + netArea(f), 0);
      const old = before.reduce((s, f) => s + netArea(f), 0);
      assert.ok(added <= old + 1e-6, `área ${added} > ${old}`);
      const box = (x1 - x0) * (y1 - y0);
      const share = hits / samples;
      const spread = 4 * Math.sqrt(Math.max(share * (1 - share), 1 / samples) / samples) * box;
      assert.ok(Math.abs(added - share * box) <= spread + 1e-6, `área ${added} frente a ${share * box} ± ${spread}`);
      objects = objects.filter((o) => !result.removeIds.includes(o.id)).concat(result.faces);
    }
    assert.ok(splits > 5, `hubo recortes (${splits})`);
  });
}
