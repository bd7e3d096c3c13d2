// Feature-edge outlines: thin dark lines along the edges where faces meet at more than 35°.
// Outlines are decoration: picking and the section cut skip them.
import * as THREE from "three";
import { lineMaterial } from "./materials.js";
import { boxEdgePositions, isSharedGeometry, markShared } from "./pieces.js";
import { featureEdgePositions } from "./feature-edges.js";

export const OUTLINE_ANGLE = 35; // degrees
export const OUTLINE_COLOUR = "#52616d";
export const OUTLINE_OPACITY = 0.32;

function noRaycast() {}

/** Outline geometry of each shared piece geometry, shared in turn by the pieces using it. */
const sharedOutlines = new WeakMap();

function outlineGeometry(geometry) {
  if (isSharedGeometry(geometry)) {
    let edges = sharedOutlines.get(geometry);
    if (edges === undefined) {
      edges = markShared(newOutlineGeometry(geometry));
      sharedOutlines.set(geometry, edges);
    }
    return edges;
  }
  return newOutlineGeometry(geometry);
}

function newOutlineGeometry(geometry) {
  // Pieces that know their edges bring them (cached pieces, shared and never changed in place; the
  // pieces of a wall, whose first piece outlines the whole wall), a box's are its twelve edges:
  // only other geometry is searched.
  const { box, edges: known } = geometry.userData;
  const positions = known || (box ? boxEdgePositions(box) : featureEdgePositions(geometry, OUTLINE_ANGLE));
  return new THREE.BufferGeometry().setAttribute("position", new THREE.BufferAttribute(positions, 3));
}

/** The outline line set of one mesh, to be added as the mesh's child. */
export function outlineOf(mesh) {
  const edges = outlineGeometry(mesh.geometry);
  const lines = new THREE.LineSegments(edges, lineMaterial(OUTLINE_COLOUR, { opacity: OUTLINE_OPACITY }));
  lines.name = "outline";
  lines.userData.outline = true;
  lines.raycast = noRaycast;
  return lines;
}

/** True for nodes whose subtree gets no outlines: the scale figure and picture figures. */
function unoutlined(node) {
  const data = node.userData;
  return data.creator09 || data.billboard14 || data.entourage14;
}

/** True for a mesh whose edges another piece draws (it knows it has none of its own). */
export function outlinedElsewhere(mesh) {
  const known = mesh.geometry.userData.edges;
  return known !== undefined && known.length === 0;
}

/** Adds outlines to every mesh of the subtree, skipping figures. */
export function addOutlines(root) {
  const visit = (node) => {
    if (unoutlined(node)) return;
    const children = node.children.slice();
    if (node.isMesh && !node.userData.outline && !outlinedElsewhere(node)) node.add(outlineOf(node));
    for (const child of children) visit(child);
  };
  visit(root);
}
