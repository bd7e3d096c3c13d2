// The scale figure: a flat, front-facing person 1.72 m tall made of filled outlines in flat colours,
// added once to each new project so the model's size reads at a glance.
import { ShapeUtils, Vector2 } from "three";
import { makeObject } from "../model/index.js";

function circle(cx, cz, r, n = 20) {
  return Array.from({ length: n }, (_, i) => {
    const a = (i / n) * Math.PI * 2;
    return [cx + r * Math.cos(a), cz + r * Math.sin(a)];
  });
}

// Outlines in the figure's plane: x across (metres), z up from the ground.
const OUTLINES = [
  [
    "#2b2f36",
    [
      [-0.2, 0],
      [-0.03, 0],
      [-0.03, 0.07],
      [-0.18, 0.07],
    ],
  ], // left shoe
  [
    "#2b2f36",
    [
      [0.03, 0],
      [0.2, 0],
      [0.18, 0.07],
      [0.03, 0.07],
    ],
  ], // right shoe
  [
    "#34495e",
    [
      [-0.17, 0.07],
      [-0.03, 0.07],
      [-0.01, 0.86],
      [-0.18, 0.9],
    ],
  ], // left leg
  [
    "#34495e",
    [
      [0.03, 0.07],
      [0.17, 0.07],
      [0.18, 0.9],
      [0.01, 0.86],
    ],
  ], // right leg
  [
    "#3d5a80",
    [
      [-0.19, 0.86],
      [0.19, 0.86],
      [0.2, 0.95],
      [-0.2, 0.95],
    ],
  ], // belt line
  [
    "#e07a5f",
    [
      [-0.2, 0.94],
      [0.2, 0.94],
      [0.22, 1.4],
      [0.12, 1.45],
      [-0.12, 1.45],
      [-0.22, 1.4],
    ],
  ], // shirt
  [
    "#d46a4f",
    [
      [-0.22, 1.4],
      [-0.27, 1.2],
      [-0.28, 0.92],
      [-0.22, 0.92],
      [-0.2, 1.18],
    ],
  ], // left arm
  [
    "#d46a4f",
    [
      [0.22, 1.4],
      [0.2, 1.18],
      [0.22, 0.92],
      [0.28, 0.92],
      [0.27, 1.2],
    ],
  ], // right arm
  [
    "#e8b894",
    [
      [-0.285, 0.92],
      [-0.215, 0.92],
      [-0.22, 0.83],
      [-0.27, 0.83],
    ],
  ], // left hand
  [
    "#e8b894",
    [
      [0.215, 0.92],
      [0.285, 0.92],
      [0.27, 0.83],
      [0.22, 0.83],
    ],
  ], // right hand
  [
    "#e8b894",
    [
      [-0.05, 1.44],
      [0.05, 1.44],
      [0.05, 1.5],
      [-0.05, 1.5],
    ],
  ], // neck
  ["#e8b894", circle(0, 1.6, 0.11)], // head
  [
    "#4a3728",
    [
      [-0.115, 1.62],
      [-0.1, 1.68],
      [-0.05, 1.715],
      [0, 1.72],
      [0.05, 1.715],
      [0.1, 1.68],
      [0.115, 1.62],
      [0.08, 1.66],
      [-0.08, 1.66],
    ],
  ], // hair
];

/** The figure's pieces (mesh objects named "Ilustración"), fresh ids each call. */
export function scaleFigurePieces() {
  return OUTLINES.map(([colour, outline], i) => {
    const contour = outline.map(([x, z]) => new Vector2(x, z));
    const triangles = ShapeUtils.triangulateShape(contour, []);
    const positions = [];
    // Later pieces sit a hair in front so overlapping outlines never fight for the same pixels.
    const y = i === 0 ? 0 : -0.0005 * i;
    for (const tri of triangles) for (const k of tri) positions.push(outline[k][0], y, outline[k][1]);
    return makeObject("mesh", { positions, indices: [], colors: [] }, { name: "Ilustración", color: colour });
  });
}
