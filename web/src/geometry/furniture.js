// Shorthand furniture made of boxes (the tree kind is the procedural plant). Sizes W × D × H come
// from the object; every piece is given by its size and centre in the furniture's local frame.
import { boxSpan, boxesOutlinedTogether, addMesh } from "./pieces.js";
import { renderMaterial } from "./materials.js";
import { plantParts } from "./plants.js";
import { meshGeometry } from "./mesh.js";
import { OUTLINE_ANGLE } from "./outlines.js";
import { featureEdgePositions } from "./feature-edges.js";

// A procedural tree costs thousands of triangles and their feature edges; trees of one size are
// identical, so the finished arrays of the last few sizes are kept and copied.
const TREE_CACHE_SIZE = 16;
const treeCache = new Map();

function treeGeometries(w, d, h) {
  const key = w + "|" + d + "|" + h;
  let entry = treeCache.get(key);
  if (entry) treeCache.delete(key);
  else {
    entry = plantParts("tree", { w, d, h }).map((part) => {
      const geometry = meshGeometry(part.positions, part.indices);
      const edges = featureEdgePositions(geometry, OUTLINE_ANGLE);
      return { color: part.color, geometry, edges };
    });
    if (treeCache.size >= TREE_CACHE_SIZE) treeCache.delete(treeCache.keys().next().value);
  }
  treeCache.set(key, entry);
  return entry.map(({ color, geometry, edges }) => {
    const copy = geometry.clone();
    copy.userData.edges = edges;
    return { color, geometry: copy };
  });
}

const LEG = 0.055;

function leg(x, y, height) {
  return { size: [LEG, LEG, height], centre: [x, y, height / 2], material: "wood" };
}

/**
 * The boxes of a furniture kind; `material` "own" is the object's material.
 * @returns {{size: number[], centre: number[], material: string}[]}
 */
export function furnitureBoxes(kind, W, D, H) {
  switch (kind) {
    case "table": {
      const lh = H - 0.07;
      return [
        { size: [W, D, 0.07], centre: [W / 2, D / 2, H - 0.035], material: "wood" },
        leg(0.08, 0.08, lh),
        leg(0.08, D - 0.08, lh),
        leg(W - 0.08, 0.08, lh),
        leg(W - 0.08, D - 0.08, lh),
      ];
    }
    case "chair": {
      const lh = 0.45 * H;
      return [
        { size: [W, D, 0.09], centre: [W / 2, D / 2, 0.47 * H], material: "own" },
        { size: [W, 0.08, 0.5 * H], centre: [W / 2, D - 0.04, 0.75 * H], material: "own" },
        leg(0.06, 0.06, lh),
        leg(0.06, D - 0.06, lh),
        leg(W - 0.06, 0.06, lh),
        leg(W - 0.06, D - 0.06, lh),
      ];
    }
    case "bed":
      return [
        { size: [W, D, 0.48 * H], centre: [W / 2, D / 2, 0.24 * H], material: "wood" },
        { size: [W - 0.04, D - 0.04, 0.45 * H], centre: [W / 2, D / 2, 0.7 * H], material: "own" },
        { size: [W, 0.08, 1.35 * H], centre: [W / 2, D - 0.04, 0.675 * H], material: "wood" },
        { size: [0.4 * W, 0.18 * D, 0.15 * H], centre: [0.27 * W, 0.78 * D, H], material: "white" },
        { size: [0.4 * W, 0.18 * D, 0.15 * H], centre: [0.73 * W, 0.78 * D, H], material: "white" },
      ];
    default: {
      const lh = 0.2 * H;
      return [
        { size: [W, D, 0.4 * H], centre: [W / 2, D / 2, 0.35 * H], material: "own" },
        { size: [W, 0.16, 0.65 * H], centre: [W / 2, D - 0.08, 0.675 * H], material: "own" },
        { size: [0.18, D, 0.6 * H], centre: [0.09, D / 2, 0.5 * H], material: "own" },
        { size: [0.18, D, 0.6 * H], centre: [W - 0.09, D / 2, 0.5 * H], material: "own" },
        leg(0.15, 0.12, lh),
        leg(0.15, D - 0.12, lh),
        leg(W - 0.15, 0.12, lh),
        leg(W - 0.15, D - 0.12, lh),
      ];
    }
  }
}

export function buildFurniture(root, object, ownMaterial) {
  const { kind, w, d, h } = object.params;
  if (kind === "tree") {
    for (const { color, geometry } of treeGeometries(w, d, h)) {
      addMesh(root, geometry, renderMaterial({ material: "white", color }));
    }
    return;
  }
  // A narrow piece (a bed narrower than its 4 cm mattress inset) would turn inside out: skip it.
  const pieces = furnitureBoxes(kind, w, d, h).filter((piece) => piece.size.every((v) => v > 0));
  // The pieces are outlined together by the first of them.
  const geometries = boxesOutlinedTogether(pieces.map((piece) => boxSpan(piece.size, piece.centre)));
  pieces.forEach((piece, i) => {
    const own = piece.material === "own";
    addMesh(root, geometries[i], own ? ownMaterial : renderMaterial(piece.material), { own });
  });
}
