import assert from "node:assert/strict";
import { test } from "node:test";
import { isLightBackground, resolveCadColor, CANVAS_THEMES } from "../../../web/ulmacad/editor/src/render/colors.js";
import {
  dashPattern,
  lineweightPx,
  strokeOpacity,
  strokeWidthPx,
} from "../../../web/ulmacad/editor/src/render/stroke.js";
import { boundsPoints, entityBox } from "../../../web/ulmacad/editor/src/render/bounds.js";
import { hatchFamily, patternLines, MAX_LINES_PER_FAMILY } from "../../../web/ulmacad/editor/src/render/hatch.js";
import { arcThrough } from "../../../web/ulmacad/editor/src/core/plane-geometry.js";

const layerColors = { General: "#dce8f5", Muros: "#56b7e8" };

test("colour resolution on dark and light backgrounds and under plot styles", () => {
  const cases = [
    [{}, true, {}, "#111111", "default layer colour on white"],
    [{}, false, {}, "#ffffff", "default layer colour on dark"],
    [{ color: "#DCE8F5" }, true, {}, "#111111", "explicit foreground colour flips"],
    [{ color: "auto" }, false, {}, "#ffffff", "auto"],
    [{ layer: "Muros" }, true, {}, "#56b7e8", "layer colour"],
    [{ layer: "Nueva" }, true, {}, "#111111", "unknown layer falls back to General"],
    [{ color: "#FF0000", colorDark: "#00ff00" }, false, {}, "#00ff00", "dark variant"],
    [{ color: "#FF0000", colorDark: "#00ff00" }, true, {}, "#ff0000", "dark variant ignored on light"],
    [{ color: "#ff0000" }, true, { plotStyle: "grayscale" }, "#363636", "red → grey 54"],
    [{ color: "#0000ff" }, true, { plotStyle: "grayscale" }, "#282828", "blue → grey 18 clamped to 40"],
    [{ color: "#ffffff" }, true, { plotStyle: "grayscale" }, "#d7d7d7", "white clamped to 215"],
    [{ color: "#56b7e8" }, true, { plotStyle: "monochrome" }, "#111111", "monochrome"],
    [{ type: "hatch", color: "#ff0000" }, false, { selected: true }, "#338bfa", "selected hatch"],
    [
      { type: "polygon", solidFill: true },
      false,
      { selected: true, printing: true },
      "#ffffff",
      "no highlight in print",
    ],
    [{ type: "polygon", color: "#ff0000" }, false, { selected: true }, "#ff0000", "plain polygon keeps its colour"],
  ];
  for (const [entity, light, opts, expected, name] of cases) {
    assert.equal(resolveCadColor(entity, light, { layerColors, ...opts }), expected, name);
  }
});

test("canvas themes: only white counts as a light background", () => {
  const light = Object.entries(CANVAS_THEMES)
    .filter(([, bg]) => isLightBackground(bg))
    .map(([n]) => n);
  assert.deepEqual(light, ["white"]);
});

test("lineweight to pixels, stroke widths and opacity", () => {
  for (const [mm, px] of [
    [0.25, 0.8],
    [0.13, 0.8],
    [0.5, 1.2],
    [1, 2.4],
    [5, 8],
    [undefined, 0.8],
  ]) {
    assert.ok(Math.abs(lineweightPx(mm) - px) < 1e-9, `${mm} mm`);
  }
  assert.equal(strokeWidthPx({ lineweight: 1 }, { preview: true }), 1.5);
  assert.equal(strokeWidthPx({ lineweight: 1 }, { selected: true }), 2.2);
  assert.equal(strokeOpacity({ cadOpacity: 3 }), 1);
  assert.equal(strokeOpacity({ cadOpacity: -1 }), 0);
  assert.equal(strokeOpacity({ cadOpacity: 0.3 }, { preview: true }), 0.95);
});

test("dash patterns by line-type name", () => {
  const cases = [
    ["CONTINUOUS", []],
    [undefined, []],
    ["dashed", [9, 5]],
    ["HIDDEN2", [9, 5]],
    ["DASHDOT", [16, 5, 3, 5]],
    ["CENTERX2", [16, 5, 3, 5]],
    ["PHANTOM", [18, 5, 3, 5, 3, 5]],
    ["DOT", [1.5, 5]],
    ["ACAD_ISO02W100", []],
    ["ACAD_ISO10W100_DASHDOT", [16, 5, 3, 5]],
  ];
  for (const [name, dashes] of cases) assert.deepEqual([...dashPattern(name)], dashes, String(name));
  assert.deepEqual([...dashPattern("CONTINUOUS", { preview: true })], [8, 6]);
});

test("bounding points of every kind", () => {
  const box = (e) => {
    const b = entityBox(e);
    return b && [b.minX, b.minY, b.maxX, b.maxY].map((v) => Math.round(v * 1e6) / 1e6);
  };
  const cases = [
    [{ type: "point", a: { x: 2, y: 3 } }, [2, 3, 2, 3]],
    [{ type: "line", a: { x: 0, y: 0 }, b: { x: 4, y: -2 } }, [0, -2, 4, 0]],
    [{ type: "circle", a: { x: 1, y: 1 }, b: { x: 4, y: 5 } }, [-4, -4, 6, 6]],
    [{ type: "ellipse", a: { x: 0, y: 0 }, b: { x: -3, y: 1 } }, [-3, -1, 3, 1]],
    // upper half circle through (−1,0), (0,1), (1,0): the top of the arc counts, not the bottom
    [
      {
        type: "arc",
        pts: [
          { x: -1, y: 0 },
          { x: 0, y: 1 },
          { x: 1, y: 0 },
        ],
      },
      [-1, 0, 1, 1],
    ],
    [
      {
        type: "arc",
        pts: [
          { x: 1, y: 0 },
          { x: 0, y: -1 },
          { x: -1, y: 0 },
        ],
      },
      [-1, -1, 1, 0],
    ],
    [
      {
        type: "polygon",
        pts: [
          { x: 0, y: 0 },
          { x: 1, y: 0 },
          { x: 1, y: 1 },
        ],
        hatchLoops: [[{ x: 5, y: 5 }]],
      },
      [0, 0, 5, 5],
    ],
    [
      {
        type: "poly",
        pts: [
          { x: 0, y: 0 },
          { x: NaN, y: 9 },
          { x: 2, y: 1 },
        ],
      },
      [0, 0, 2, 1],
    ],
    [{ type: "line", a: { x: "x", y: 0 } }, null],
  ];
  for (const [e, expected] of cases) assert.deepEqual(box(e), expected, JSON.stringify(e));
});

test("arc through three points runs from the first via the second to the third", () => {
  const ccw = arcThrough({ x: 1, y: 0 }, { x: 0, y: 1 }, { x: -1, y: 0 });
  assert.ok(Math.abs(ccw.sweep - Math.PI) < 1e-12);
  const cw = arcThrough({ x: 1, y: 0 }, { x: 0, y: -1 }, { x: -1, y: 0 });
  assert.ok(Math.abs(cw.sweep + Math.PI) < 1e-12);
  assert.equal(arcThrough({ x: 0, y: 0 }, { x: 1, y: 1 }, { x: 2, y: 2 }), null);
  assert.deepEqual(
    boundsPoints({
      type: "arc",
      pts: [
        { x: 0, y: 0 },
        { x: 1, y: 1 },
        { x: 2, y: 2 },
      ],
    }).length,
    3,
  );
});

test("a hatch family never exceeds 800 lines, however far the view is zoomed out", () => {
  const all = hatchFamily({
    angleDeg: 45,
    spacingPx: 0.001,
    origin: { x: 0, y: 0 },
    center: { x: 500, y: 400 },
    radius: 1320,
  });
  assert.ok(all.length <= MAX_LINES_PER_FAMILY && all.length > 700, `${all.length} lines`);
  const normal = hatchFamily({
    angleDeg: 0,
    spacingPx: 10,
    origin: { x: 0, y: 0 },
    center: { x: 0, y: 0 },
    radius: 100,
  });
  assert.equal(normal.length, 21);
  // lines restricted to a shape's box are the same lines as those of the whole area
  const box = { minX: 20, minY: 20, maxX: 40, maxY: 40 };
  const some = hatchFamily({
    angleDeg: 0,
    spacingPx: 10,
    origin: { x: 0, y: 0 },
    center: { x: 0, y: 0 },
    radius: 100,
    box,
  });
  assert.deepEqual(
    some.map((s) => s[1]),
    [20, 30, 40],
  );
});

test("imported pattern definitions: degenerate steps skipped, 1,200 lines at most", () => {
  const box = { minX: 0, minY: 0, maxX: 1000, maxY: 1000 };
  const toScreen = (p) => ({ x: p.x * 1, y: -p.y * 1 });
  const dense = [{ angle: 0, base: { x: 0, y: 0 }, offset: { x: 0, y: 0.1 }, dashes: [] }];
  const thinned = patternLines(dense, { scale: 1, toScreen, box }).length;
  assert.ok(thinned <= 1200 && thinned > 1000, `${thinned} lines: every m-th of 10,001`);
  const skipped = [{ angle: 0, base: { x: 0, y: 0 }, offset: { x: 5, y: 0 }, dashes: [] }];
  assert.equal(patternLines(skipped, { scale: 1, toScreen, box }).length, 0, "offset along the line: no step");
  const dashed = patternLines(
    [{ angle: 90, base: { x: 0, y: 0 }, offset: { x: 100, y: 0 }, dashes: [5, -0.1, 10000] }],
    {
      scale: 1,
      toScreen,
      box,
    },
  );
  assert.deepEqual(dashed[0].dashes, [5, 0.75, 2000]);
  assert.ok(dashed.length >= 10 && dashed.length <= 12);
});
