import test from "node:test";
import assert from "node:assert/strict";
import { ShapeUtils, Vector2 } from "three";
import {
  NO_REGION,
  boundarySegments,
  detectHatchRegion,
  findHatchFaces,
} from "../../../web/ulmacad/editor/src/hatch/regions.js";
import "../../../web/ulmacad/editor/src/core/entity-kinds.js";
import { createEditDriver, line } from "./edit-driver.js";
import { seededRandom as random } from "../../seeded-random.js";

const P = (x, y) => ({ x, y });
const VIEW = { pixelsPerUnit: 40, diagonalPx: 1000 };
const area = (ring) => {
  let s = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) s += (ring[j].x + ring[i].x) * (ring[j].y - ring[i].y);
  return Math.abs(s / 2);
};
const boxOf = (ring) => [
  Math.min(...ring.map((p) => p.x)),
  Math.min(...ring.map((p) => p.y)),
  Math.max(...ring.map((p) => p.x)),
  Math.max(...ring.map((p) => p.y)),
];
const room = () => [line(-1, 0, 11, 0), line(10, -1, 10, 8), line(11, 7, -1, 7), line(0, 8, 0, -1)];

test("a room of four lines crossing at the corners hatches exactly the room", () => {
  const region = detectHatchRegion(room(), P(5, 3), VIEW);
  assert.equal(region.loops.length, 1);
  assert.deepEqual(boxOf(region.loops[0]), [0, 0, 10, 7]);
  assert.equal(region.loops[0].length, 4);
  assert.ok(Math.abs(area(region.loops[0]) - 70) < 1e-9);
});

test("a rectangle with a circle: outside the circle it is an island, inside only the circle", () => {
  const entities = [
    { type: "rect", a: P(0, 0), b: P(10, 10) },
    { type: "circle", a: P(5, 5), b: P(7, 5) },
  ];
  const ring = detectHatchRegion(entities, P(1, 1), VIEW);
  assert.equal(ring.loops.length, 2);
  assert.deepEqual(boxOf(ring.loops[0]), [0, 0, 10, 10]);
  assert.equal(ring.loops[1].length, 72);
  const disc = detectHatchRegion(entities, P(5, 5), VIEW);
  assert.equal(disc.loops.length, 1);
  assert.equal(disc.loops[0].length, 72);
});

test("a gap in the outline, hidden edges and a patterned hatch give no region", () => {
  const gap = [line(0, 0, 10, 0), line(10, 0, 10, 7), line(10, 7, 0, 7), line(0, 7, 0, 0.5)];
  assert.throws(() => detectHatchRegion(gap, P(5, 3), VIEW), { message: NO_REGION });
  const patterned = { type: "polygon", pts: [P(0, 0), P(10, 0), P(10, 7), P(0, 7)], hatchPattern: "ANSI31" };
  assert.throws(() => detectHatchRegion([patterned], P(5, 3), VIEW), { message: NO_REGION });
  const solid = { ...patterned, hatchPattern: "SOLID", solidFill: true };
  assert.equal(detectHatchRegion([solid], P(5, 3), VIEW).loops.length, 1);
  const importedOutline = { ...patterned, hatchPattern: undefined, importedHatch: true };
  assert.throws(() => detectHatchRegion([importedOutline], P(5, 3), VIEW), { message: NO_REGION });
});

test("a dangling line into the room and a bridge to an island do not spoil the region", () => {
  const entities = [
    ...room(),
    line(5, 0, 5, 2), // spur from the wall
    { type: "rect", a: P(7, 3), b: P(8, 4) },
    line(8, 3.5, 10, 3.5), // bridge from the island to the wall
  ];
  const region = detectHatchRegion(entities, P(2, 5), VIEW);
  assert.equal(region.loops.length, 2);
  assert.ok(Math.abs(area(region.loops[0]) - 70) < 1e-9);
  assert.ok(Math.abs(area(region.loops[1]) - 1) < 1e-9);
});

test("the hatch tool: hidden layers do not bound, a click fills the room in one step, errors change nothing", () => {
  const d = createEditDriver({ objects: [...room(), line(5, -1, 5, 8, { layer: "Muros" })] });
  d.core.layers.hiddenLayers.add("Muros");
  d.run(["H", [2, 3]]);
  assert.equal(d.status, "HATCH creado y seleccionado · Supr para eliminar · Ctrl+Z para deshacer");
  const hatch = d.objects.at(-1);
  assert.equal(hatch.type, "polygon");
  assert.ok(Math.abs(area(hatch.pts) - 70) < 1e-9, "the hidden line did not split the room");
  assert.equal(hatch.hatchPattern, "ANSI31");
  assert.equal(hatch.hatchSpacingWorld, 0.2);
  assert.equal(hatch.importedHatch, true);
  assert.equal(d.state.tool, "select");
  assert.deepEqual(d.core.selectedItems(), [d.objects.length - 1]);
  assert.equal(d.core.history.undo.length, 1);

  const e = createEditDriver({ objects: [line(0, 0, 1, 0)] });
  e.run(["H", [5, 5]]);
  assert.equal(e.core.status, `HATCH · ${NO_REGION}`);
  assert.equal(e.objects.length, 1);
  assert.equal(e.core.history.undo.length, 0);
});

test("hatch preview 220 ms after the pointer stops", () => {
  const d = createEditDriver({ objects: room() });
  d.session.setTool("hatch");
  d.move(3, 3);
  d.timers.advance(200);
  assert.equal(d.tool.preview, null);
  d.move(4, 3);
  d.timers.advance(219);
  assert.equal(d.tool.preview, null, "a move restarts the wait");
  d.timers.advance(1);
  assert.ok(d.tool.preview && d.tool.preview.hatchLoops.length === 1);
});

// ---- seeded random arrangements ----------------------------------------------------------------

function randomPolygon(rnd) {
  // a star-shaped polygon around a random centre: always simple
  const c = P(rnd() * 40, rnd() * 40);
  const n = 3 + Math.floor(rnd() * 6);
  // evenly spread angles with jitter: no gap reaches half a turn, so the polygon is star-shaped
  const angles = Array.from({ length: n }, (_, k) => ((k + 0.45 * rnd()) * 2 * Math.PI) / n);
  const pts = angles.map((a) => {
    const r = 2 + rnd() * 8;
    return P(c.x + r * Math.cos(a), c.y + r * Math.sin(a));
  });
  pts.centre = c;
  return pts;
}

function properlyCross(a, b, c, d) {
  const o = (p, q, r) => Math.sign((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
  return o(a, b, c) * o(a, b, d) < 0 && o(c, d, a) * o(c, d, b) < 0;
}

function isSimple(ring) {
  const n = ring.length;
  const keys = new Set(ring.map((p) => `${p.x},${p.y}`));
  if (keys.size !== n) return false;
  for (let i = 0; i < n; i++) {
    for (let j = i + 1; j < n; j++) {
      if (j === i + 1 || (i === 0 && j === n - 1)) continue;
      if (properlyCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) return false;
    }
  }
  return true;
}

/** Area of a simple ring by triangulating it (three.js ear clipping), independent of the shoelace. */
function triangulatedArea(ring) {
  const tris = ShapeUtils.triangulateShape(
    ring.map((p) => new Vector2(p.x, p.y)),
    [],
  );
  let sum = 0;
  for (const [i, j, k] of tris) {
    const a = ring[i];
    const b = ring[j];
    const c = ring[k];
    sum += Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
  }
  return sum;
}

const onSomeSegment = (p, q, segments) => {
  const m = P((p.x + q.x) / 2, (p.y + q.y) / 2);
  return segments.some(([a, b]) => {
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const t = Math.max(0, Math.min(1, ((m.x - a.x) * dx + (m.y - a.y) * dy) / (dx * dx + dy * dy)));
    return Math.hypot(m.x - a.x - t * dx, m.y - a.y - t * dy) < 1e-6;
  });
};

test("random polygons and stray lines: every region is a simple ring on drawn edges with the right area", () => {
  let regions = 0;
  for (let seed = 1; seed <= 40; seed++) {
    const rnd = random(seed);
    const entities = [];
    const centres = [];
    for (let k = 0; k < 4; k++) {
      const pts = randomPolygon(rnd);
      centres.push(pts.centre);
      entities.push({ type: "polygon", pts: [...pts] });
    }
    for (let k = 0; k < 4; k++) entities.push(line(rnd() * 40, rnd() * 40, rnd() * 40, rnd() * 40));
    const segments = boundarySegments(entities, 1e-7, null);
    for (let k = 0; k < 10; k++) {
      // half the clicks near a polygon's centre, where regions are, half anywhere
      const c = centres[k % 4];
      const p = k % 2 ? P(rnd() * 40, rnd() * 40) : P(c.x + rnd() - 0.5, c.y + rnd() - 0.5);
      let region;
      try {
        region = findHatchFaces(segments, p);
      } catch (err) {
        assert.equal(err.message, NO_REGION, `seed ${seed}`);
        continue;
      }
      regions++;
      for (const loop of region.loops) {
        assert.ok(isSimple(loop), `seed ${seed}: a simple ring`);
        const a = area(loop);
        const t = triangulatedArea(loop);
        assert.ok(Math.abs(a - t) <= 1e-7 * Math.max(1, a), `seed ${seed}: area ${a} vs ${t}`);
        for (let i = 0; i < loop.length; i++)
          assert.ok(
            onSomeSegment(loop[i], loop[(i + 1) % loop.length], segments),
            `seed ${seed}: edge on a drawn segment`,
          );
      }
      // the click lies in the outer loop and in none of the islands
      const [outer, ...islands] = region.loops;
      assert.ok(pointIn(p, outer), `seed ${seed}: click inside`);
      assert.ok(
        islands.every((h) => !pointIn(p, h)),
        `seed ${seed}: click outside islands`,
      );
      assert.ok(Math.abs(region.area - area(outer)) < 1e-9);
      // every point inside the face finds the same face (a dangling line inside it changes nothing)
      const [x0, y0, x1, y1] = boxOf(outer);
      for (let tries = 0, found = 0; tries < 40 && found < 3; tries++) {
        const q = P(x0 + rnd() * (x1 - x0), y0 + rnd() * (y1 - y0));
        if (!pointIn(q, outer) || islands.some((h) => pointIn(q, h)) || distanceToSegments(q, segments) < 1e-6)
          continue;
        found++;
        const again = findHatchFaces(segments, q);
        assert.ok(Math.abs(again.area - region.area) < 1e-9, `seed ${seed}: the same face from inside it`);
        assert.equal(again.loops.length, region.loops.length, `seed ${seed}: the same islands`);
      }
    }
  }
  assert.ok(regions > 150, `enough regions found: ${regions}`);
});

function pointIn(p, ring) {
  let inside = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const a = ring[i];
    const b = ring[j];
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

function distanceToSegments(p, segments) {
  let best = Infinity;
  {
    for (const [a, b] of segments) {
      const dx = b.x - a.x;
      const dy = b.y - a.y;
      const t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy)));
      best = Math.min(best, Math.hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
  }
  return best;
}
