// Pieces of an object's scene node: every mesh or line set directly under an object root carries
// a part name (`surfacePart`) that face finishes, sections, picking and coordination address.
import * as THREE from "three";

/**
 * A box of the given size whose centre is at `centre` (three.js boxes are centred on their origin).
 * @param {number[]} size [x, y, z] extents
 * @param {number[]} centre [x, y, z]
 */
export function boxGeometry(size, centre) {
  const geometry = new THREE.BoxGeometry(size[0], size[1], size[2]);
  geometry.translate(centre[0], centre[1], centre[2]);
  return geometry;
}

/** A box spanning [x0, x1] × [y0, y1] × [z0, z1]. */
export function spanBoxGeometry(x0, x1, y0, y1, z0, z1) {
  return boxGeometry([x1 - x0, y1 - y0, z1 - z0], [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2]);
}

/**
 * The part name of the next piece of `root`: the explicit name when the type gives one, else
 * `body` for pieces in the object's own material, else `part-<n>` with n the root's child count.
 */
export function partName(root, explicit, ownMaterial) {
  if (explicit) return explicit;
  return ownMaterial ? "body" : "part-" + root.children.length;
}

/** Marks a mesh as a solid piece: it casts and receives shadows and remembers its part name. */
export function markPiece(mesh, part, extra) {
  mesh.name = part;
  mesh.userData.surfacePart = part;
  if (extra) Object.assign(mesh.userData, extra);
  if (mesh.isMesh) {
    mesh.castShadow = true;
    mesh.receiveShadow = true;
  }
  return mesh;
}

/**
 * Adds a mesh piece to `root`.
 * @param {THREE.Object3D} root the object root (or a pivot under it)
 * @param {THREE.BufferGeometry} geometry
 * @param {THREE.Material} material
 * @param {{part?: string, own?: boolean, extra?: object, parent?: THREE.Object3D}} info
 *   part: explicit part name; own: the piece uses the object's own material;
 *   parent: where the mesh hangs when it is not the root itself (a door pivot)
 */
export function addMesh(root, geometry, material, { part, own = false, extra, parent } = {}) {
  const name = partName(root, part, own);
  if (!geometry.attributes.normal) geometry.computeVertexNormals();
  const mesh = markPiece(new THREE.Mesh(geometry, material), name, extra);
  (parent || root).add(mesh);
  return mesh;
}
