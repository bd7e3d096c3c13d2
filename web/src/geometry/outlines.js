// Feature-edge outlines: thin dark lines along the edges where faces meet at more than 35°.
// Outlines are decoration: picking and the section cut skip them.
import * as THREE from "three";
import { lineMaterial } from "./materials.js";

export const OUTLINE_ANGLE = 35; // degrees
export const OUTLINE_COLOUR = "#52616d";
export const OUTLINE_OPACITY = 0.32;

function noRaycast() {}

/** The outline line set of one mesh, to be added as the mesh's child. */
export function outlineOf(mesh) {
  const edges = new THREE.EdgesGeometry(mesh.geometry, OUTLINE_ANGLE);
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

/** Adds outlines to every mesh of the subtree, skipping figures. */
export function addOutlines(root) {
  const visit = (node) => {
    if (unoutlined(node)) return;
    const children = node.children.slice();
    if (node.isMesh && !node.userData.outline) node.add(outlineOf(node));
    for (const child of children) visit(child);
  };
  visit(root);
}
