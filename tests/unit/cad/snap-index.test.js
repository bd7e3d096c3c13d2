// The snap search over the spatial index finds what a search over every entity finds: on random
// drawings with stray huge arcs, flat arcs whose centres lie far away and huge circles, at several
// zooms, with every snap kind on, exclusions, hidden layers and a start point.
import assert from "node:assert/strict";
import { test } from "node:test";
import { snapCandidate } from "../../../web/ulmacad/editor/src/snap/candidates.js";
import { SnapIndex } from "../../../web/ulmacad/editor/src/snap/spatial-index.js";
import { defaultDrafting } from "../../../web/ulmacad/editor/src/snap/drafting-preferences.js";
import { kindOf } from "../../../web/ulmacad/editor/src/core/entity-kinds.js";
import { rng } from "../../../bench/cad-snap/drawing.js";

/**
 * The search without an index: every entity is a neighbour of every point, curves are worked out
 * afresh at each query, every line is in the line arrays.
 */
function everyEntity(objects) {
  const lines = [];
  objects.forEach((e, i) => {
    const line = kindOf(e.type)?.snapLine?.(e);
    if (line) lines.push([i, line]);
  });
  return {
    near: () => Int32Array.from(objects.keys()),
    curve: (i) => kindOf(objects[i].type)?.curve?.(objects[i]) ?? null,
    lineIndex: Int32Array.from(lines.map(([i]) => i)),
    lineCoords: Float64Array.from(lines.flatMap(([, [a, b]]) => [a.x, a.y, b.x, b.y])),
  };
}

/** A plan-like drawing plus strays: huge arcs, arcs through nearly collinear points, huge circles. */
function drawing(seed, n) {
  const r = rng(seed);
  const side = Math.sqrt(n) * 2;
  const P = () => ({ x: r() * side, y: r() * side });
  const near = (p, d) => ({ x: p.x + (r() - 0.5) * d, y: p.y + (r() - 0.5) * d });
  const layers = ["General", "Muros", "Oculta"];
  const objects = [];
  for (let i = 0; i < n; i++) {
    const p = P();
    const layer = layers[i % 3];
    const k = i % 11;
    if (k < 4) objects.push({ type: "line", a: p, b: near(p, 6), layer });
    else if (k === 4) objects.push({ type: "poly", pts: [p, near(p, 3), near(p, 3), near(p, 3)], layer });
    else if (k === 5) objects.push({ type: "rect", a: p, b: near(p, 3), layer });
    else if (k === 6) objects.push({ type: "circle", a: p, b: near(p, 1.5), layer });
    else if (k === 7) objects.push({ type: "arc", pts: [p, near(p, 2), near(p, 2)], layer });
    else if (k === 8) objects.push({ type: "polygon", pts: [p, near(p, 4), near(p, 4)], layer });
    else if (k === 9) objects.push({ type: "ellipse", a: p, b: near(p, 3), layer });
    else objects.push({ type: "text", a: p, text: "T", layer, cadLayout: i % 5 === 0 ? "Presentación 1" : undefined });
  }
  for (let s = 0; s < 6; s++) {
    const p = P();
    // a flat arc: three points almost in a row, its centre thousands of units away
    objects.splice(Math.floor(r() * objects.length), 0, {
      type: "arc",
      pts: [p, { x: p.x + 5, y: p.y + 1e-4 * (r() + 0.1) }, { x: p.x + 10, y: p.y }],
      layer: "General",
    });
    // a huge arc and a huge circle crossing the whole drawing
    const c = { x: side / 2 + (r() - 0.5) * side, y: -side * (2 + r()) };
    const rad = Math.hypot(side / 2 - c.x, side / 2 - c.y);
    objects.push({
      type: "arc",
      pts: [
        { x: c.x + rad * Math.cos(1.2), y: c.y + rad * Math.sin(1.2) },
        { x: c.x + rad * Math.cos(1.5), y: c.y + rad * Math.sin(1.5) },
        { x: c.x + rad * Math.cos(1.9), y: c.y + rad * Math.sin(1.9) },
      ],
      layer: "General",
    });
    objects.push({ type: "circle", a: c, b: { x: c.x + rad * 1.01, y: c.y }, layer: "Muros" });
  }
  return { objects, side, r };
}

const allOn = () =>
  Object.fromEntries(Object.entries(defaultDrafting()).map(([k, v]) => [k, k.startsWith("os") ? true : v]));

test("the indexed search finds what a search over every entity finds", () => {
  const prefsList = [
    ["todas las referencias", allOn()],
    ["por defecto", defaultDrafting()],
  ];
  for (let seed = 1; seed <= 6; seed++) {
    const { objects, side, r } = drawing(seed, 1500);
    const index = new SnapIndex();
    index.sync(objects, 1);
    const brute = everyEntity(objects);
    const isVisible = (e) => (e.cadLayout == null || e.cadLayout === "Model") && e.layer !== "Oculta";
    for (const [name, prefs] of prefsList) {
      for (let q = 0; q < 300; q++) {
        // half the queries on an entity's own points, where candidates compete
        const e = objects[Math.floor(r() * objects.length)];
        const on = e.a || e.pts[Math.floor(r() * e.pts.length)];
        const p =
          q % 2
            ? { x: r() * side * 1.1 - side * 0.05, y: r() * side * 1.1 - side * 0.05 }
            : {
                x: on.x + (r() - 0.5) * 0.6,
                y: on.y + (r() - 0.5) * 0.6,
              };
        const ctx = {
          objects,
          prefs,
          pixelsPerUnit: [35, 8, 120][q % 3],
          isVisible,
          excluded: q % 7 === 0 ? new Set([Math.floor(r() * objects.length)]) : q % 5 === 0 ? 3 : null,
          start: q % 4 === 0 ? { x: r() * side, y: r() * side } : null,
        };
        const got = snapCandidate(p, { ...ctx, index });
        const want = snapCandidate(p, { ...ctx, index: brute });
        assert.deepEqual(got, want, `semilla ${seed}, ${name}, consulta ${q}: ${JSON.stringify(p)}`);
      }
    }
  }
});

test("entities appended after the build are found as the search over every entity finds them", () => {
  const { objects, side, r } = drawing(9, 800);
  const index = new SnapIndex();
  index.sync(objects, 1);
  for (let k = 0; k < 40; k++) {
    const p = { x: r() * side, y: r() * side };
    objects.push(
      k % 2
        ? { type: "line", a: p, b: { x: p.x + 4, y: p.y + 1 }, layer: "General" }
        : { type: "arc", pts: [p, { x: p.x + 1, y: p.y + 1 }, { x: p.x + 2, y: p.y }], layer: "General" },
    );
    index.append(objects, 2 + k);
  }
  assert.equal(index.dirty, false, "appended without a rebuild");
  const brute = everyEntity(objects);
  for (let q = 0; q < 400; q++) {
    const e = objects[objects.length - 1 - (q % 40)];
    const on = e.a || e.pts[0];
    const p = { x: on.x + (r() - 0.5), y: on.y + (r() - 0.5) };
    const ctx = { objects, prefs: allOn(), pixelsPerUnit: 35, isVisible: () => true, excluded: null, start: null };
    assert.deepEqual(snapCandidate(p, { ...ctx, index }), snapCandidate(p, { ...ctx, index: brute }), `consulta ${q}`);
  }
});

test("an arc's curve is worked out once per build, and afresh after a change", () => {
  const arc = {
    type: "arc",
    pts: [
      { x: 0, y: 0 },
      { x: 1, y: 1 },
      { x: 2, y: 0 },
    ],
  };
  const objects = [arc];
  const index = new SnapIndex();
  index.sync(objects, 1);
  const first = index.curve(0);
  assert.equal(index.curve(0), first, "kept");
  assert.ok(Math.abs(first.r - 1) < 1e-12);
  arc.pts[1] = { x: 1, y: -1 };
  index.sync(objects, 2);
  assert.notEqual(index.curve(0), first);
  assert.ok(index.curve(0).sweep * first.sweep < 0, "the new curve bends the other way");
});

test("extensions come from lines with an end near the pointer, not from across the drawing", () => {
  const far = { type: "line", a: { x: -1000, y: 0 }, b: { x: -990, y: 0 } };
  const close = { type: "line", a: { x: -10, y: 5 }, b: { x: -2, y: 5 } };
  const objects = [far, close];
  const index = new SnapIndex();
  index.sync(objects, 1);
  const ctx = { objects, index, prefs: defaultDrafting(), pixelsPerUnit: 35, isVisible: () => true };
  // on the prolongation of both lines' axes: y = 0 only the far line, y = 5 the close one
  assert.equal(snapCandidate({ x: 3, y: 0.05 }, ctx), null, "a line a thousand units away gives nothing");
  const got = snapCandidate({ x: 3, y: 5.05 }, ctx);
  assert.deepEqual(got, { point: { x: 3, y: 5 }, type: "EXTENSIÓN", origin: { x: -2, y: 5 } });
});
