// A closed UV sphere as a `mesh` record (72 × 36 segments: 5,040 triangles), for the solid
// operation tests and benchmark.
import * as THREE from "three";
import { mergeVertices } from "three/addons/utils/BufferGeometryUtils.js";
import { makeObject } from "../../../web/src/model/index.js";

export function sphere(radius, centre) {
  let g = new THREE.SphereGeometry(radius, 72, 36);
  g.deleteAttribute("uv");
  g.deleteAttribute("normal");
  g = mergeVertices(g);
  g.translate(...centre);
  return makeObject("mesh", {
    positions: Array.from(g.attributes.position.array),
    indices: Array.from(g.index.array),
    colors: [],
  });
}
