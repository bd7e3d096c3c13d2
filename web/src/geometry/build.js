// The object mesh builder: every record of the project becomes one scene node through here.
//
// Root node: `userData.objectId` (a picked mesh is traced back to the nearest ancestor that has
// one), `userData.objectType`, and the flags `creator09` and `billboard14`. Every piece directly
// under it has `userData.surfacePart`; layer pieces add `cutColor`; outlines are marked `outline`.
import * as THREE from "three";
import { renderMaterial, applyFaceMaterials } from "./materials.js";
import { buildWall } from "./wall.js";
import { buildBox, buildSlab, buildProfile, buildCylinder, buildRoof, buildStair } from "./solids.js";
import { buildFurniture } from "./furniture.js";
import { buildMeshObject } from "./mesh.js";
import { buildLine, buildDimension } from "./annotations.js";
import { addOutlines } from "./outlines.js";
import { partName } from "./pieces.js";

const BUILDERS = {
  box: buildBox,
  slab: buildSlab,
  profile: buildProfile,
  cylinder: buildCylinder,
  wall: buildWall,
  roof: buildRoof,
  stair: buildStair,
  furniture: buildFurniture,
  mesh: buildMeshObject,
  line: buildLine,
  dimension: buildDimension,
  group: buildGroup,
};

/** The object types the builder knows, in the document's order. */
export const OBJECT_TYPES = Object.freeze(Object.keys(BUILDERS));

function buildGroup(root, object, _own, options) {
  for (const child of object.params.children || []) {
    const node = buildObjectMesh(child, { ...options, edges: false });
    node.userData.surfacePart = partName(root, null, false);
    root.add(node);
  }
}

/**
 * Builds the scene node of one object record (a validated document object).
 * @param {object} object
 * @param {{edges?: boolean, units?: string}} [options] edges: add feature-edge outlines (default
 *   on; group children never get their own); units: the project unit of dimension labels
 * @returns {THREE.Group}
 */
export function buildObjectMesh(object, options = {}) {
  const opts = { edges: options.edges !== false, units: options.units || "m" };
  const build = BUILDERS[object.type];
  if (!build) throw new Error("Tipo de objeto desconocido.");
  const root = new THREE.Group();
  root.name = object.name || object.type;
  root.userData.objectId = object.id;
  root.userData.objectType = object.type;
  if (object.creator09) root.userData.creator09 = true;
  if (object.billboard14) root.userData.billboard14 = true;
  if (object.type === "mesh" && object.params.entourage14) root.userData.entourage14 = object.params.entourage14;

  build(root, object, renderMaterial(object), opts);
  applyFaceMaterials(object, root);

  if (object.pos) root.position.fromArray(object.pos);
  if (object.rot) root.rotation.set(object.rot[0], object.rot[1], object.rot[2], "XYZ");
  if (object.scale) root.scale.fromArray(object.scale);
  root.visible = object.visible !== false;
  if (opts.edges) addOutlines(root);
  return root;
}
