// Free meshes: triangles from the record's flat arrays, with vertex colours and texture
// coordinates when the record carries them.
import * as THREE from "three";
import { addMesh } from "./pieces.js";
import { renderMaterial } from "./materials.js";
import { billboardMaterial } from "./library/billboard-material.js";

/**
 * Geometry of flat position and index lists; an empty index list means every three vertices
 * are a triangle. Normals are computed here.
 * @param {ArrayLike<number>} positions x, y, z per vertex
 * @param {ArrayLike<number>} [indices]
 * @param {{colors?: ArrayLike<number>, uv?: ArrayLike<number>}} [extra] used only at their exact lengths
 */
export function meshGeometry(positions, indices, { colors, uv } = {}) {
  const geometry = new THREE.BufferGeometry();
  const vertexCount = Math.floor(positions.length / 3);
  geometry.setAttribute("position", new THREE.Float32BufferAttribute(positions, 3));
  if (indices && indices.length) {
    const IndexArray = vertexCount > 65535 ? Uint32Array : Uint16Array;
    geometry.setIndex(new THREE.BufferAttribute(IndexArray.from(indices), 1));
  }
  if (colors && colors.length === vertexCount * 3 && vertexCount > 0) {
    geometry.setAttribute("color", new THREE.Float32BufferAttribute(colors, 3));
  }
  if (uv && uv.length === vertexCount * 2 && vertexCount > 0) {
    geometry.setAttribute("uv", new THREE.Float32BufferAttribute(uv, 2));
  }
  geometry.computeVertexNormals();
  return geometry;
}

/** The mesh type: one piece; vertex colours show over a white base of the object's finish. */
export function buildMeshObject(root, object, ownMaterial) {
  const { positions = [], indices = [], colors = [], uv } = object.params;
  if (positions.length < 9) return; // no triangle to show
  const coloured = colors.length === positions.length;
  const figure = object.params.entourage14;
  const material = figure
    ? billboardMaterial(figure)
    : coloured
      ? renderMaterial({ material: object.material, color: "#ffffff" }, { vertexColors: true })
      : ownMaterial;
  const mesh = addMesh(root, meshGeometry(positions, indices, { colors, uv }), material, { own: true });
  if (object.params.entourage14) {
    // Picture figures are cut-outs: a shadow would show their rectangle.
    mesh.castShadow = false;
    mesh.receiveShadow = false;
  }
}
