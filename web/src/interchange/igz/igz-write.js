// Project → IGZ document (plain JSON form): every element already triangulated, one group node
// per object, its feature edges, its lines, and the dimensions as scene dimensions.
import * as THREE from "three";
import { FORMAT_VERSION } from "../../model/document.js";
import { buildObjectMesh } from "../../geometry/index.js";

const EDGE_ANGLE_DEGREES = 27;

const xyz = (v) => [v.x, v.y, v.z];

function leftNormal(a, b) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const length = Math.hypot(dx, dy);
  return length > 0 ? [-dy / length, dx / length, 0] : [0, 0, 0];
}

function triangleMaterial(geometry, multi, t) {
  if (!multi || geometry.groups.length === 0) return 0;
  for (const g of geometry.groups) if (t * 3 >= g.start && t * 3 < g.start + g.count) return g.materialIndex;
  return -1;
}

function meshFaces(node, faces, edges) {
  const geometry = node.geometry;
  const position = geometry.getAttribute("position");
  const index = geometry.index;
  const colours = geometry.getAttribute("color");
  const materials = Array.isArray(node.material) ? node.material : [node.material];
  const count = Math.floor((index ? index.count : position.count) / 3);
  const v = new THREE.Vector3();
  for (let t = 0; t < count; t++) {
    const material = materials[triangleMaterial(geometry, Array.isArray(node.material), t)];
    if (!material) continue;
    const corner = (k) => (index ? index.getX(t * 3 + k) : t * 3 + k);
    const vertices = [0, 1, 2].map((k) =>
      xyz(v.fromBufferAttribute(position, corner(k)).applyMatrix4(node.matrixWorld)),
    );
    const c =
      material.vertexColors && colours
        ? new THREE.Color().fromBufferAttribute(colours, corner(0))
        : material.color || new THREE.Color(1, 1, 1);
    const face = { vertices, color: [c.r, c.g, c.b] };
    if ((material.opacity ?? 1) < 1) face.opacity = material.opacity;
    faces.push(face);
  }
  const outline = new THREE.EdgesGeometry(geometry, EDGE_ANGLE_DEGREES);
  try {
    const p = outline.getAttribute("position");
    for (let i = 0; i + 1 < p.count; i += 2) {
      edges.push({
        a: xyz(v.fromBufferAttribute(p, i).applyMatrix4(node.matrixWorld)),
        b: xyz(v.fromBufferAttribute(p, i + 1).applyMatrix4(node.matrixWorld)),
      });
    }
  } finally {
    outline.dispose();
  }
}

/**
 * @param {object} doc the project
 * @param {object[]} objects the objects to write
 * @param {{buildMesh?: Function}} [options]
 */
export function writeIgzDocument(doc, objects, options = {}) {
  const buildMesh = options.buildMesh || buildObjectMesh;
  const scene = {
    layers: doc.layers.map((l) => ({ name: l.id, visible: l.visible !== false, locked: Boolean(l.locked) })),
    units: { length: doc.units || "m", precision: 3 },
    faces: [],
    edges: [],
    groups: [],
    dimensions: [],
  };
  const v = new THREE.Vector3();
  for (const object of objects) {
    if (object.type === "dimension") {
      const { a, b, offset } = object.params;
      const n = leftNormal(a, b);
      scene.dimensions.push({ a, b, offset: n.map((c) => c * offset), layer: object.layer });
      continue;
    }
    const root = buildMesh(object, { edges: false, units: doc.units });
    const node = {
      name: object.name,
      layer: object.layer,
      hidden: object.visible === false,
      locked: Boolean(object.locked),
      edges: [],
      faces: [],
    };
    try {
      root.updateMatrixWorld(true);
      root.traverse((part) => {
        const position = part.geometry?.getAttribute?.("position");
        if (!position) return;
        if (part.isMesh) meshFaces(part, node.faces, node.edges);
        else if (part.isLine) {
          const step = part.isLineSegments ? 2 : 1;
          const pts = [];
          for (let i = 0; i < position.count; i++)
            pts.push(xyz(v.fromBufferAttribute(position, i).applyMatrix4(part.matrixWorld)));
          for (let i = 0; i + 1 < pts.length; i += step) node.edges.push({ a: pts[i], b: pts[i + 1] });
        }
      });
    } finally {
      root.traverse((part) => part.geometry?.dispose?.());
    }
    scene.groups.push(node);
  }
  return { igz_format: 1, app_version: "KORVADELO " + FORMAT_VERSION, scene };
}
