// Helpers of the push-pull tests: a picked face of an object built as the editor builds it.
import * as THREE from "three";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";

/**
 * The hit of the first triangle of `object` whose normal (mesh frame) is within 1e-3 of `normal`
 * (or passes `normal` when it is a test)
 * and, when given, whose piece passes `which`.
 */
export function faceHit(object, normal, which = () => true) {
  const root = buildObjectMesh(object, { edges: false });
  root.updateMatrixWorld(true);
  let found = null;
  root.traverse((node) => {
    if (found || !node.isMesh || !which(node)) return;
    const g = node.geometry;
    const p = g.attributes.position;
    const count = g.index ? g.index.count / 3 : p.count / 3;
    for (let t = 0; t < count; t++) {
      const ids = [0, 1, 2].map((k) => (g.index ? g.index.getX(3 * t + k) : 3 * t + k));
      const [a, b, c] = ids.map((i) => new THREE.Vector3().fromBufferAttribute(p, i));
      const n = new THREE.Vector3().subVectors(b, a).cross(new THREE.Vector3().subVectors(c, a)).normalize();
      const matches =
        typeof normal === "function" ? normal(n.toArray()) : n.distanceTo(new THREE.Vector3(...normal)) < 1e-3;
      if (matches) {
        found = { node, faceIndex: t, normal: n.toArray() };
        return;
      }
    }
  });
  if (!found) throw new Error("no face with that normal");
  return found;
}

/** A closed cube mesh of side `size` from the origin, 12 indexed triangles facing outwards. */
export function cubeMesh(size = 1) {
  const s = size;
  const positions = [0, 0, 0, s, 0, 0, s, s, 0, 0, s, 0, 0, 0, s, s, 0, s, s, s, s, 0, s, s];
  // prettier-ignore
  const indices = [
    0, 2, 1, 0, 3, 2, // bottom (−Z)
    4, 5, 6, 4, 6, 7, // top (+Z)
    0, 1, 5, 0, 5, 4, // −Y
    1, 2, 6, 1, 6, 5, // +X
    2, 3, 7, 2, 7, 6, // +Y
    3, 0, 4, 3, 4, 7, // −X
  ];
  return { positions, indices, colors: [] };
}

export const near = (a, b, what, eps = 1e-9) => {
  if (Array.isArray(a)) a.forEach((v, i) => near(v, b[i], `${what}[${i}]`, eps));
  else if (!(Math.abs(a - b) <= eps)) throw new Error(`${what}: ${a} ≠ ${b}`);
};
