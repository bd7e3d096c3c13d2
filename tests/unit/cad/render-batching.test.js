// Outlines of one style are stroked together across the draw order only where no one can see it:
// on a recording canvas, every entity is painted once, in its own colour, and of any two entities
// that overlap and are painted differently, the one earlier in the draw order is painted first.
import assert from "node:assert/strict";
import { test } from "node:test";
import "../../../web/ulmacad/editor/src/render/paint-basic.js";
import "../../../web/ulmacad/editor/src/render/paint-fill.js";
import { createRenderContext } from "../../../web/ulmacad/editor/src/render/paint.js";
import { entityBox } from "../../../web/ulmacad/editor/src/render/bounds.js";
import { drawOrderIndices } from "../../../web/ulmacad/editor/src/core/draw-order.js";
import { createEntityIndex, paintModelEntities, refreshIndex } from "../../../web/ulmacad/editor/src/render/frame.js";
import { rng } from "../../../bench/cad-snap/drawing.js";

/**
 * A 2D context that records each stroke and fill with the colour in force and the points of the
 * path painted (its own path, or a Path2D stand-in made by `newPath`).
 */
function recordingCanvas() {
  const events = [];
  const makePath = () => {
    const points = [];
    const add = (x, y) => points.push([Math.round(x * 1000) / 1000, Math.round(y * 1000) / 1000]);
    return {
      points,
      moveTo: add,
      lineTo: add,
      arc: (x, y, r) => add(x + r, y),
      ellipse: (x, y, rx) => add(x + rx, y),
      quadraticCurveTo: (cx, cy, x, y) => add(x, y),
      closePath() {},
      rect: add,
    };
  };
  let own = makePath();
  const stack = [];
  const ctx = {
    strokeStyle: "#000000",
    fillStyle: "#000000",
    lineWidth: 1,
    globalAlpha: 1,
    font: "",
    textAlign: "left",
    textBaseline: "alphabetic",
    lineCap: "butt",
    lineJoin: "miter",
    lineDashOffset: 0,
    save: () => stack.push({ ...ctx }),
    restore() {
      const s = stack.pop();
      for (const k of ["strokeStyle", "fillStyle", "lineWidth", "globalAlpha"]) ctx[k] = s[k];
    },
    beginPath: () => (own = makePath()),
    moveTo: (x, y) => own.moveTo(x, y),
    lineTo: (x, y) => own.lineTo(x, y),
    arc: (...a) => own.arc(...a),
    ellipse: (...a) => own.ellipse(...a),
    quadraticCurveTo: (...a) => own.quadraticCurveTo(...a),
    closePath() {},
    rect: (x, y) => own.rect(x, y),
    stroke: (path) => events.push({ op: "stroke", color: ctx.strokeStyle, points: (path || own).points }),
    fill: () => events.push({ op: "fill", color: ctx.fillStyle, points: own.points }),
    clip() {},
    setLineDash() {},
    fillRect() {},
    fillText: (text) => events.push({ op: "text", color: ctx.fillStyle, points: [], text }),
    setTransform() {},
    transform() {},
    getTransform: () => ({}),
    createLinearGradient: () => ({ addColorStop() {} }),
  };
  return { ctx, events, newPath: makePath };
}

/** Paints `objects` and answers, per entity, the events that painted it (found by its first point). */
function paint(objects, selected = new Set()) {
  const { ctx, events, newPath } = recordingCanvas();
  // the canvas shows drawing x and y from −1000 to 3000
  const rc = createRenderContext(ctx, {
    m: [1, 0, 0, -1, 1000, 3000],
    scale: 1,
    light: false,
    width: 4000,
    height: 4000,
  });
  rc.newPath = newPath;
  const index = refreshIndex(createEntityIndex(), objects, 1);
  const result = paintModelEntities(rc, objects, index, {
    rect: { minX: -1e6, minY: -1e6, maxX: 1e6, maxY: 1e6 },
    hiddenLayers: new Set(),
    selected,
    hideTexts: false,
  });
  const key = ([x, y]) => `${x},${y}`;
  const firstPoint = (e) => {
    const p = e.a || e.pts[0];
    return key([Math.round((p.x + 1000) * 1000) / 1000, Math.round((3000 - p.y) * 1000) / 1000]);
  };
  const paintedBy = objects.map((e) => {
    const at = firstPoint(e);
    return events.map((ev, n) => (ev.points.some((p) => key(p) === at) ? n : -1)).filter((n) => n >= 0);
  });
  return { events, paintedBy, strokes: result.strokes };
}

const line = (x1, y1, x2, y2, color, extra = {}) => ({
  type: "line",
  a: { x: x1, y: y1 },
  b: { x: x2, y: y2 },
  color,
  ...extra,
});
const square = (x, y, s, color, extra = {}) => ({
  type: "polygon",
  pts: [
    { x, y },
    { x: x + s, y },
    { x: x + s, y: y + s },
    { x, y: y + s },
  ],
  solidFill: true,
  color,
  ...extra,
});

/** Boxes closer than two half stroke widths and a pixel of antialiasing: strokes that can touch. */
function overlaps(a, b, margin = 2.5) {
  const p = entityBox(a);
  const q = entityBox(b);
  return (
    p.minX - margin <= q.maxX && q.minX - margin <= p.maxX && p.minY - margin <= q.maxY && q.minY - margin <= p.maxY
  );
}

/** Checks the invariants and returns the painting record. */
function checkOrder(name, objects, { selected } = {}) {
  const { events, paintedBy, strokes } = paint(objects, selected);
  const order = drawOrderIndices(objects);
  for (const i of order) {
    const e = objects[i];
    assert.ok(paintedBy[i].length >= 1, `${name}: entidad ${i} pintada`);
    if (e.type === "line") {
      assert.equal(paintedBy[i].length, 1, `${name}: entidad ${i} pintada una sola vez`);
      assert.equal(events[paintedBy[i][0]].color, e.color, `${name}: color de ${i}`);
    }
  }
  const first = (i) => paintedBy[i][0];
  for (let p = 0; p < order.length; p++) {
    for (let q = p + 1; q < order.length; q++) {
      const i = order[p];
      const j = order[q];
      const a = objects[i];
      const b = objects[j];
      const same = a.type === "line" && b.type === "line" && a.color === b.color && a.cadOpacity === b.cadOpacity;
      if (same || !overlaps(a, b)) continue;
      assert.ok(
        first(i) < first(j),
        `${name}: ${i} (antes en el orden) se pinta antes que ${j}, que lo solapa: ${JSON.stringify([a, b, first(i), first(j)])}`,
      );
    }
  }
  return { events, paintedBy, strokes };
}

test("outlines of one style are stroked together when nothing painted between them overlaps them", () => {
  const objects = [];
  for (let k = 0; k < 10; k++) objects.push(line(k * 100, 0, k * 100 + 50, 0, k % 2 ? "#ff0000" : "#0000ff"));
  const { strokes } = checkOrder("alternas separadas", objects);
  assert.equal(strokes, 2, "one stroke per style");
});

test("what overlaps keeps its painting order, whatever lies between", () => {
  const cases = [
    [
      "a cross of another colour between two of one colour",
      [line(0, 0, 100, 0, "#ff0000"), line(50, -50, 50, 50, "#0000ff"), line(40, -5, 60, 5, "#ff0000")],
      3,
    ],
    [
      "a filled square over an outline, an outline over the square",
      [line(0, 10, 100, 10, "#ff0000"), square(20, 0, 40, "#00ff00"), line(0, 20, 100, 20, "#ff0000")],
      null,
    ],
    [
      "the same, far from each other: the two outlines go together",
      [line(0, 10, 100, 10, "#ff0000"), square(500, 500, 40, "#00ff00"), line(900, 900, 990, 990, "#ff0000")],
      2,
    ],
    [
      "translucent outlines of one style in a row, then one of another colour over them",
      [
        line(0, 0, 100, 0, "#ff0000", { cadOpacity: 0.5 }),
        line(0, 2, 100, 2, "#ff0000", { cadOpacity: 0.5 }),
        line(50, -50, 50, 50, "#0000ff"),
        line(0, 4, 100, 4, "#ff0000", { cadOpacity: 0.5 }),
      ],
      3,
    ],
    [
      "explicit ranks paint the last entity of the list first",
      [
        line(0, 0, 100, 0, "#ff0000", { cadDrawOrder: 2 }),
        line(50, -50, 50, 50, "#0000ff", { cadDrawOrder: 1 }),
        line(40, -5, 60, 5, "#ff0000", { cadDrawOrder: 0 }),
      ],
      null,
    ],
    [
      "a huge outline under everything of another colour",
      [line(-1e5, -1e5, 1e5, 1e5, "#ff0000"), line(10, 10, 20, 10, "#0000ff"), line(800, 10, 900, 10, "#ff0000")],
      3,
    ],
  ];
  for (const [name, objects, strokes] of cases) {
    const r = checkOrder(name, objects);
    if (strokes !== null) assert.equal(r.strokes, strokes, `${name}: trazos`);
  }
  // explicit ranks: the entity ranked 0 is painted before the crossing one ranked 1
  const ranked = paint(cases[4][1]);
  assert.ok(ranked.paintedBy[2][0] < ranked.paintedBy[1][0]);
  assert.ok(ranked.paintedBy[1][0] < ranked.paintedBy[0][0]);
});

test("more styles than can wait at once, and a selection: each entity once, in its colour", () => {
  const objects = [];
  for (let k = 0; k < 70; k++) {
    const hex = (k * 3).toString(16).padStart(2, "0");
    objects.push(line(k * 30, 0, k * 30 + 10, 0, `#${hex}00${hex}`));
  }
  checkOrder("setenta colores", objects, { selected: new Set([3, 40]) });
});

test("random drawings of overlapping styles keep the order of everything that overlaps", () => {
  const colors = ["#ff0000", "#00ff00", "#0000ff", "#ffff00"];
  for (let seed = 1; seed <= 25; seed++) {
    const r = rng(seed);
    const objects = [];
    for (let k = 0; k < 120; k++) {
      const x = Math.round(r() * 600);
      const y = Math.round(r() * 600);
      const color = colors[Math.floor(r() * colors.length)];
      if (r() < 0.15) objects.push(square(x + 0.5, y + 0.5, 20 + Math.round(r() * 60), color));
      else
        objects.push(
          line(x + k / 1000, y, x + Math.round((r() - 0.5) * 200), y + Math.round((r() - 0.5) * 200), color),
        );
    }
    checkOrder(`semilla ${seed}`, objects);
  }
});
