// Union, subtraction and intersection of two closed volumes. Each operand is built without
// outlines, flattened into one world-space triangle soup and handed to three-bvh-csg; the result
// is welded and its T-junctions stitched so that a closed pair of operands gives a closed mesh.
import * as THREE from "three";
import { Brush, Evaluator, HalfEdgeMap, ADDITION, SUBTRACTION, INTERSECTION } from "three-bvh-csg";
import { buildObjectMesh } from "../build.js";
import { makeObject } from "../../model/index.js";
import { edgeNeighbours, weldAndStitch, weldSoup } from "./stitch.js";
import { MeshBVH } from "three-mesh-bvh";

export const SOLID_OPERATIONS = Object.freeze({
  union: { op: ADDITION, name: "Unión", label: "Unión" },
  subtract: { op: SUBTRACTION, name: "Sustracción", label: "Sustracción (A − B)" },
  intersect: { op: INTERSECTION, name: "Intersección", label: "Intersección" },
});

const REFUSED_TYPES = ["wall", "group", "stair", "furniture", "line", "dimension"];
export const MAX_SOLID_VERTICES = 100000;
export const EMPTY_RESULT = "El resultado está vacío. Revisa si los volúmenes se superponen.";

/** The refusals an operand meets before any geometry is built. */
export function checkOperand(object) {
  if (REFUSED_TYPES.includes(object.type)) {
    throw new Error("Las operaciones sólidas admiten volúmenes simples, cilindros, cubiertas y perfiles extruidos.");
  }
  if (object.type === "profile" && !(Number(object.params.h) > 0)) {
    throw new Error("Extruye los perfiles antes de operar.");
  }
}

/**
 * The operand as one triangle soup (positions only, then normals) in world coordinates.
 * @param {object} object record
 * @param {THREE.Matrix4} [parent] world matrix of the frame the record lives in
 */
export function operandSoup(object, parent = new THREE.Matrix4()) {
  const root = buildObjectMesh(object, { edges: false });
  const frame = new THREE.Group();
  frame.matrixAutoUpdate = false;
  frame.matrix.copy(parent);
  frame.add(root);
  frame.updateMatrixWorld(true);
  const positions = [];
  const v = new THREE.Vector3();
  root.traverse((node) => {
    if (!node.isMesh || node.userData.outline) return;
    const g = node.geometry;
    const pos = g.attributes.position;
    const count = g.index ? g.index.count : pos.count;
    for (let i = 0; i < count; i++) {
      v.fromBufferAttribute(pos, g.index ? g.index.getX(i) : i).applyMatrix4(node.matrixWorld);
      positions.push(v.x, v.y, v.z);
    }
  });
  if (!positions.length) throw new Error("Selecciona un volumen.");
  const { points, triangles } = weldSoup(positions, 1e-6);
  const welded = new THREE.BufferGeometry();
  welded.setAttribute("position", new THREE.Float32BufferAttribute(points, 3));
  welded.setIndex(triangles.flat());
  welded.userData.soupVertices = positions.length / 3;
  // A direct tree (triangles reordered in place): three-bvh-csg resolves the triangle indices that
  // three-mesh-bvh already resolved, which is only harmless when resolving is the identity.
  welded.boundsTree = new MeshBVH(welded, { maxLeafTris: 3, indirect: false });
  // Triangle neighbours from the welded index, in the tree's final order; the evaluator would
  // otherwise find them by hashing every corner's coordinates as text.
  const halfEdges = new HalfEdgeMap();
  halfEdges.data = edgeNeighbours(welded.index.array);
  halfEdges.matchedEdges = halfEdges.data.reduce((n, other) => n + (other !== -1 ? 1 : 0), 0);
  halfEdges.unmatchedEdges = halfEdges.data.length - halfEdges.matchedEdges;
  welded.halfEdges = halfEdges;
  return welded;
}

/** The result's triangles as a soup: the evaluator reuses its buffers, so only the draw range counts. */
function resultSoup(geometry) {
  const pos = geometry.attributes.position;
  const index = geometry.index;
  const total = index ? index.count : pos.count;
  const count = Math.min(total, geometry.drawRange.count);
  const soup = new Float64Array(count * 3);
  for (let i = 0; i < count; i++) {
    const v = index ? index.getX(i) : i;
    soup[3 * i] = pos.getX(v);
    soup[3 * i + 1] = pos.getY(v);
    soup[3 * i + 2] = pos.getZ(v);
  }
  return soup;
}

/**
 * `a` op `b` as a new `mesh` object in world coordinates (named by the operation, with the first
 * operand's material, colour and layer).
 * @param {object} a first selected object
 * @param {object} b second selected object
 * @param {"union"|"subtract"|"intersect"} kind
 * @param {{matrixA?: THREE.Matrix4, matrixB?: THREE.Matrix4}} [frames] world matrices of their parents
 */
export function solidOperation(a, b, kind, frames = {}) {
  const operation = SOLID_OPERATIONS[kind];
  if (!operation) throw new Error("Operación sólida desconocida.");
  checkOperand(a);
  checkOperand(b);
  const soupA = operandSoup(a, frames.matrixA);
  const soupB = operandSoup(b, frames.matrixB);
  if (soupA.userData.soupVertices + soupB.userData.soupVertices > MAX_SOLID_VERTICES) {
    throw new Error("Simplifica las mallas antes de operar en el teléfono.");
  }
  const evaluator = new Evaluator();
  evaluator.attributes = ["position"];
  evaluator.useGroups = false;
  const brushA = new Brush(soupA);
  const brushB = new Brush(soupB);
  brushA.updateMatrixWorld();
  brushB.updateMatrixWorld();
  const result = evaluator.evaluate(brushA, brushB, operation.op);
  const { positions, indices } = weldAndStitch(resultSoup(result.geometry));
  if (!indices.length) throw new Error(EMPTY_RESULT);
  return makeObject(
    "mesh",
    { positions, indices, colors: [] },
    { name: operation.name, material: a.material, color: a.color ?? null, layer: a.layer },
  );
}
