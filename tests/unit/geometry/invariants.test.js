// The shared invariants over every object type and a table of parameter sets. Expected boxes are
// worked out by hand from each type's layout rules.
import { test } from "node:test";
import { makeObject } from "../../../web/src/model/index.js";
import { assemblyPreset } from "../../../web/src/geometry/index.js";
import { checkBuilder } from "./invariants.js";

const W = 0.18 / 2 + 0.01; // half depth of a frame in a 0.18 m wall
const repeat = (name, n) => Array.from({ length: n }, () => name);
const range = (prefix, n) => Array.from({ length: n }, (_, i) => prefix + i);
const frames = (id, kind) =>
  kind === "door"
    ? [`opening-${id}-jamb--1`, `opening-${id}-jamb-1`, `opening-${id}-header`, `opening-${id}-leaf`]
    : [
        `opening-${id}-jamb--1`,
        `opening-${id}-jamb-1`,
        `opening-${id}-header`,
        `opening-${id}-sill`,
        `opening-${id}-glass`,
        `opening-${id}-mullion`,
      ];

const CASES = [
  [
    "box 3×3×3",
    makeObject("box"),
    [
      [0, 0, 0],
      [3, 3, 3],
    ],
    ["body"],
  ],
  [
    "box of height 0",
    makeObject("box", { w: 2, d: 1, h: 0 }),
    [
      [0, 0, 0],
      [2, 1, 0.0001],
    ],
    ["body"],
  ],
  [
    "box, tiny and huge",
    makeObject("box", { w: 0.001, d: 100000, h: 5 }),
    [
      [0, 0, 0],
      [0.001, 100000, 5],
    ],
    ["body"],
  ],
  [
    "slab without layers",
    makeObject("slab"),
    [
      [0, 0, 0],
      [6, 5, 0.15],
    ],
    ["body"],
  ],
  [
    "layered slab",
    makeObject("slab", { w: 4, d: 3, h: 0.27, layers: assemblyPreset("floor") }),
    [
      [0, 0, 0],
      [4, 3, 0.27],
    ],
    range("layer-", 4),
  ],
  [
    "flat profile",
    makeObject("profile"),
    [
      [0, 0, 0],
      [3, 3, 0],
    ],
    ["body"],
  ],
  [
    "extruded L profile given clockwise, with a hole",
    makeObject("profile", {
      points: [
        [0, 0],
        [0, 4],
        [1, 4],
        [1, 1],
        [3, 1],
        [3, 0],
      ],
      holes: [
        [
          [0.2, 0.2],
          [0.6, 0.2],
          [0.6, 0.6],
          [0.2, 0.6],
        ],
      ],
      h: 2.5,
    }),
    [
      [0, 0, 0],
      [3, 4, 2.5],
    ],
    ["body"],
  ],
  [
    "cylinder",
    makeObject("cylinder"),
    [
      [-0.2, -0.2, 0],
      [0.2, 0.2, 3],
    ],
    ["body"],
  ],
  [
    "cylinder of 4 sides",
    makeObject("cylinder", { r: 1, h: 2, segments: 4 }),
    [
      [-1, -1, 0],
      [1, 1, 2],
    ],
    ["body"],
  ],
  [
    "cylinder of 128 sides",
    makeObject("cylinder", { r: 0.5, h: 0.1, segments: 128 }),
    [
      [-0.5, -0.5, 0],
      [0.5, 0.5, 0.1],
    ],
    ["body"],
  ],
  [
    "roof",
    makeObject("roof"),
    [
      [0, 0, -0.12],
      [6, 5, 1.6],
    ],
    ["body"],
  ],
  [
    "roof thicker than its rise",
    makeObject("roof", { w: 4, d: 2, h: 0.3, thickness: 0.5 }),
    [
      [0, 0, -0.5],
      [4, 2, 0.3],
    ],
    ["body"],
  ],
  [
    "stair",
    makeObject("stair"),
    [
      [0, 0, 0],
      [1.1, 3.2, 2.8],
    ],
    range("step-", 16),
  ],
  [
    "stair of one step",
    makeObject("stair", { w: 1, run: 0.3, h: 0.17, steps: 1 }),
    [
      [0, 0, 0],
      [1, 0.3, 0.17],
    ],
    ["step-0"],
  ],
  [
    "wall without openings",
    makeObject("wall"),
    [
      [0, -0.075, 0],
      [4, 0.075, 2.8],
    ],
    ["body"],
  ],
  [
    "layered wall without openings",
    makeObject("wall", { thickness: 0.18, layers: assemblyPreset("wall") }),
    [
      [0, -0.09, 0],
      [4, 0.09, 2.8],
    ],
    range("layer-", 3),
  ],
  [
    "wall with a closed door and a window",
    makeObject("wall", {
      length: 5,
      thickness: 0.18,
      h: 2.8,
      openings: [
        { id: "d", kind: "door", offset: 0.5, width: 0.9, height: 2.1, sill: 0, angle: 0 },
        { id: "v", kind: "window", offset: 2.5, width: 1.2, height: 1.2, sill: 0.9 },
      ],
    }),
    [
      [0, -W, 0],
      [5, W, 2.8],
    ],
    // Intervals [0,0.5] 1, [0.5,1.4] 1 (above the door), [1.4,2.5] 1, [2.5,3.7] 2, [3.7,5] 1.
    [...repeat("body", 6), ...frames("d", "door"), ...frames("v", "window")],
  ],
  [
    "layered wall with a window at its end",
    makeObject("wall", {
      length: 3,
      thickness: 0.18,
      h: 2.5,
      layers: assemblyPreset("wall"),
      openings: [{ id: "v", kind: "window", offset: 2, width: 1, height: 1, sill: 1 }],
    }),
    [
      [0, -W, 0],
      [3, W, 2.5],
    ],
    [...range("layer-", 3), ...range("layer-", 3), ...range("layer-", 3), ...frames("v", "window")],
  ],
  ...["sofa", "table", "chair"].map((kind) => {
    const object = makeObject("furniture", { kind });
    const { w, d, h } = object.params;
    const parts = {
      sofa: [...repeat("body", 4), ...range("part-", 8).slice(4)],
      table: range("part-", 5),
      chair: ["body", "body", ...range("part-", 6).slice(2)],
    }[kind];
    return [
      `furniture ${kind}`,
      object,
      [
        [0, 0, 0],
        [w, d, h],
      ],
      parts,
    ];
  }),
  [
    "furniture bed (headboard above h)",
    makeObject("furniture", { kind: "bed" }),
    [
      [0, 0, 0],
      [1.6, 2, 0.675],
    ],
    ["part-0", "body", "part-2", "part-3", "part-4"],
  ],
  [
    "unknown furniture kind is a sofa",
    makeObject("furniture", { kind: "lamp", w: 1, d: 1, h: 1 }),
    [
      [0, 0, 0],
      [1, 1, 1],
    ],
    [...repeat("body", 4), "part-4", "part-5", "part-6", "part-7"],
  ],
  [
    "furniture tree",
    makeObject("furniture", { kind: "tree" }),
    [
      [-0.9, -0.9, 0],
      [0.9, 0.9, 3.5],
    ],
    range("part-", 5),
  ],
  [
    "line",
    makeObject("line", {
      points: [
        [0, 0, 0],
        [3, 1, 0],
        [3, 1, 2],
      ],
    }),
    [
      [0, 0, 0],
      [3, 1, 2],
    ],
    ["part-0"],
  ],
  [
    "dimension",
    makeObject("dimension"),
    [
      [-0.07, 0, 0],
      [3.07, 0.47, 0],
    ],
    ["part-0", "part-1"],
  ],
  [
    "dimension whose points differ only in Z",
    makeObject("dimension", { a: [1, 1, 0], b: [1, 1, 2], offset: 0.5 }),
    [
      [1, 0.93, 0],
      [1.57, 1.07, 2],
    ],
    ["part-0", "part-1"],
  ],
  [
    "mesh with vertex colours and uv",
    makeObject("mesh", {
      positions: [0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0.5],
      indices: [0, 1, 2, 0, 2, 3],
      colors: [1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1],
      uv: [0, 0, 1, 0, 1, 1, 0, 1],
    }),
    [
      [0, 0, 0],
      [2, 1, 0.5],
    ],
    ["body"],
  ],
  [
    "mesh as a triangle soup",
    makeObject("mesh", { positions: [0, 0, 0, 1, 0, 0, 0, 1, 1, 5, 5, 5, 6, 5, 5, 5, 6, 5] }),
    [
      [0, 0, 0],
      [6, 6, 5],
    ],
    ["body"],
  ],
  [
    "group with moved and turned children",
    makeObject("group", {
      children: [
        makeObject("box", { w: 1, d: 1, h: 1 }, { pos: [2, 0, 0] }),
        makeObject("box", { w: 2, d: 1, h: 1 }, { rot: [0, 0, Math.PI / 2], scale: [1, 1, 3] }),
        makeObject("group", { children: [makeObject("cylinder", { r: 1, h: 1, segments: 8 }, { pos: [0, 0, -1] })] }),
      ],
    }),
    [
      [-1, -1, -1],
      [3, 2, 3],
    ],
    ["part-0", "part-1", "part-2"],
  ],
  [
    "empty group",
    makeObject("group"),
    [
      [Infinity, Infinity, Infinity],
      [-Infinity, -Infinity, -Infinity],
    ],
    [],
  ],
];

for (const [name, object, box, parts] of CASES) {
  test(`invariantes: ${name}`, () => {
    checkBuilder(object, { box, parts, tolerance: name === "furniture tree" ? 1e-6 : 1e-5 });
  });
}

test("invariantes: la transformación del objeto va en el nodo raíz y la oculta visible:false", () => {
  const object = makeObject(
    "box",
    { w: 1, d: 2, h: 3 },
    { pos: [5, 6, 7], rot: [0.1, 0.2, 0.3], scale: [2, -1, 1], visible: false },
  );
  const root = checkBuilder(object, {
    box: [
      [0, 0, 0],
      [1, 2, 3],
    ],
    parts: ["body"],
  });
  assertClose(root.position.toArray(), [5, 6, 7]);
  assertClose(root.rotation.toArray().slice(0, 3), [0.1, 0.2, 0.3]);
  if (root.rotation.order !== "XYZ" || root.visible !== false) throw new Error("orden o visibilidad");
  assertClose(root.scale.toArray(), [2, -1, 1]);
});

function assertClose(actual, expected) {
  actual.forEach((v, i) => {
    if (Math.abs(v - expected[i]) > 1e-12) throw new Error(`${actual} ≠ ${expected}`);
  });
}
