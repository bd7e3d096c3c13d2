// Figures of the whole project for the properties panel when nothing is selected: objects,
// triangles of their built meshes, the volume their surfaces enclose (no closedness check: a
// quick figure, not a takeoff) and the plan area of profiles and slabs.
import * as THREE from "three";
import { buildObjectMesh } from "../build.js";
import { normaliseProfile, signedArea } from "../../model/index.js";

const IGNORED = new Set(["line", "dimension"]);

/** Triangles and the signed divergence sum of every mesh of a built root, in world coordinates. */
function meshFigures(root) {
  root.updateMatrixWorld(true);
  let triangles = 0;
  let volume = 0;
  const a = new THREE.Vector3();
  const b = new THREE.Vector3();
  const c = new THREE.Vector3();
  root.traverse((node) => {
    if (!node.isMesh || node.userData.outline) return;
    const g = node.geometry;
    const position = g.attributes.position;
    const count = g.index ? g.index.count : position.count - (position.count % 3);
    const at = (k, v) => v.fromBufferAttribute(position, g.index ? g.index.getX(k) : k).applyMatrix4(node.matrixWorld);
    for (let k = 0; k < count; k += 3) {
      at(k, a);
      at(k + 1, b);
      at(k + 2, c);
      volume += a.dot(b.cross(c)) / 6;
      triangles += 1;
    }
  });
  return { triangles, volume };
}

/**
 * @param {object[]} objects the document's top-level objects
 * @param {{id: string, visible?: boolean}[]} [layers] the document's layers (hidden ones are left out)
 * @returns {{objects: number, triangles: number, volume: number, area: number}}
 */
export function projectStats(objects, layers = []) {
  const hidden = new Set(layers.filter((l) => l.visible === false).map((l) => l.id));
  const out = { objects: 0, triangles: 0, volume: 0, area: 0 };
  for (const object of objects) {
    if (hidden.has(object.layer) || IGNORED.has(object.type) || object.creator09) continue;
    out.objects += 1;
    const { triangles, volume } = meshFigures(buildObjectMesh(object, { edges: false }));
    out.triangles += triangles;
    const flatProfile = object.type === "profile" && !(Number(object.params.h) > 1e-5);
    if (!flatProfile) out.volume += Math.abs(volume);
    const [sx, sy] = object.scale || [1, 1, 1];
    if (object.type === "profile") out.area += Math.abs(signedArea(normaliseProfile(object.params.points)) * sx * sy);
    if (object.type === "slab") out.area += Math.abs(object.params.w * object.params.d * sx * sy);
  }
  return out;
}
