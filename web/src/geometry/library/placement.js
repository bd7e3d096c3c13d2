// Placement of a new piece by touching a surface: the lowest point of its bounding box sits on
// the first upward-facing surface under the pointer, or on the drawing plane when there is none.

/** Smallest world Z of a face normal that still counts as a supporting (upward) surface. */
export const SUPPORT_NORMAL_Z = 0.65;

/**
 * @param {{min: number[], max: number[]}} bounds the piece's bounding box with the piece at the origin
 * @param {{point: number[], normal: number[], skip?: boolean}[]} hits pointer hits, nearest first,
 *   normals in world space; `skip` marks outlines, billboards, hidden pieces and clipped points
 * @param {number[]|null} planePoint the pointer's point on the drawing plane
 * @returns {{pos: number[], supported: boolean}|null} null when there is nowhere to put it
 */
export function placeOnSurface(bounds, hits, planePoint) {
  const support = hits.find((hit) => !hit.skip && hit.normal[2] >= SUPPORT_NORMAL_Z);
  const point = support ? support.point : planePoint;
  if (!point) return null;
  return { pos: [point[0], point[1], point[2] - bounds.min[2]], supported: Boolean(support) };
}

export const PLACED_ON_SURFACE = "Objeto apoyado sobre la superficie.";
export const PLACED_ON_PLANE = "Objeto colocado en la elevación de trabajo.";
