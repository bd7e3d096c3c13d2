// "Editar arista": the edges of one simple piece (a line's segments, or the feature edges of a box,
// profile, mesh, cylinder or roof taken as a free mesh), the edge nearest to the pointer, and the
// move of that edge, which turns a parametric piece into a free mesh.
import * as THREE from "three";
import { featureEdgePositions } from "../feature-edges.js";
import { meshGeometry } from "../mesh.js";
import { meshParts } from "./face-pull.js";

const MAX_VERTICES = 90000;
const SIMPLE = ["box", "profile", "mesh", "cylinder", "roof"];

/**
 * What an edge edit works on.
 * @returns {{kind: "line", segments: number[][][]} | {kind: "mesh", params: object, edges: number[][][], converts: boolean}}
 */
export function edgeEditData(object) {
  const restricted =
    (object.bim?.category && object.type !== "mesh") ||
    object.type === "group" ||
    object.type === "wall" ||
    object.type === "slab" ||
    object.component20 ||
    (object.faceMaterials && Object.keys(object.faceMaterials).length);
  if (restricted) {
    throw new Error(
      "Usa una malla editable; los elementos BIM paramétricos, componentes y acabados por cara mantienen sus restricciones.",
    );
  }
  if (object.type === "line") {
    if (object.params.curve16 !== undefined)
      throw new Error("Edita los puntos de control desde Propiedades para conservar la curva.");
    const p = object.params.points;
    return { kind: "line", segments: p.slice(0, -1).map((a, i) => [a.slice(), p[i + 1].slice()]) };
  }
  if (!SIMPLE.includes(object.type))
    throw new Error("Esta herramienta admite líneas, perfiles, volúmenes y mallas simples.");
  let params;
  if (object.type === "mesh") {
    params = structuredClone(object.params);
  } else {
    const parts = meshParts(object);
    if (parts.length !== 1) throw new Error("Esta pieza contiene varias partes; edita un volumen o perfil simple.");
    params = { positions: parts[0].positions, indices: parts[0].indices, colors: [] };
  }
  if (params.positions.length / 3 > MAX_VERTICES)
    throw new Error("Esta geometría es demasiado grande para editar aristas.");
  if (params.uv && !params.uv.every((v) => v >= 0 && v <= 1)) delete params.uv;
  if (params.colors && params.colors.length !== params.positions.length) params.colors = [];
  delete params.faceRegions61;
  const geometry = meshGeometry(params.positions, params.indices);
  const flat = featureEdgePositions(geometry, 1);
  geometry.dispose();
  const edges = [];
  for (let i = 0; i + 5 < flat.length; i += 6)
    edges.push([
      [flat[i], flat[i + 1], flat[i + 2]],
      [flat[i + 3], flat[i + 4], flat[i + 5]],
    ]);
  return { kind: "mesh", params, edges, converts: object.type !== "mesh" };
}

/**
 * The edge nearest to the pointer on screen within the radius; edges shorter than one pixel or
 * outside the view depth are ignored.
 * @param {number[][][]} edges in the object's frame
 * @param {ArrayLike<number>} world the object's world matrix (column-major)
 * @param {{matrix: ArrayLike<number>, width: number, height: number, x: number, y: number, radius: number}} view
 * @returns {number|null} the edge's index
 */
export function nearestEdge(edges, world, view) {
  const m = new THREE.Matrix4().fromArray(view.matrix).multiply(new THREE.Matrix4().fromArray(world));
  const screen = (p) => {
    const v = new THREE.Vector3(...p).applyMatrix4(m);
    return v.z < -1 || v.z > 1 ? null : [((v.x + 1) / 2) * view.width, ((1 - v.y) / 2) * view.height];
  };
  let best = null;
  edges.forEach(([a, b], i) => {
    const p = screen(a);
    const q = screen(b);
    if (!p || !q) return;
    const dx = q[0] - p[0];
    const dy = q[1] - p[1];
    const l2 = dx * dx + dy * dy;
    if (l2 < 1) return;
    const t = Math.max(0, Math.min(1, ((view.x - p[0]) * dx + (view.y - p[1]) * dy) / l2));
    const d = Math.hypot(view.x - p[0] - t * dx, view.y - p[1] - t * dy);
    if (d <= view.radius && (!best || d < best.d)) best = { i, d };
  });
  return best ? best.i : null;
}

/**
 * The object after moving edge `index` by a world displacement (project metres).
 * @returns {object} the new record (a `mesh` unless it was a line)
 */
export function moveEdge(object, data, index, displacement) {
  if (displacement.every((v) => Math.abs(v) < 1e-10)) throw new Error("Introduce un desplazamiento distinto de cero.");
  const rot = object.rot;
  const linear = new THREE.Matrix4().compose(
    new THREE.Vector3(),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(rot[0], rot[1], rot[2], "XYZ")),
    new THREE.Vector3(...object.scale),
  );
  if (!(Math.abs(linear.determinant()) >= 1e-12)) throw new Error("La escala de la pieza no permite mover la arista.");
  const d = new THREE.Vector3(...displacement).applyMatrix4(linear.clone().invert()).toArray();
  const next = structuredClone(object);
  const fits = (p) => p.every((v) => Number.isFinite(v) && Math.abs(v) <= 1e6);
  if (data.kind === "line") {
    const points = next.params.points;
    for (const k of [index, index + 1]) points[k] = points[k].map((v, c) => v + d[c]);
    if (!fits(points[index]) || !fits(points[index + 1]))
      throw new Error("El desplazamiento deja la geometría fuera del rango permitido.");
    return next;
  }
  const [a, b] = data.edges[index];
  const params = structuredClone(data.params);
  const positions = params.positions;
  let moved = 0;
  for (let v = 0; v < positions.length / 3; v++) {
    const p = [positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]];
    const at = (e) => Math.hypot(p[0] - e[0], p[1] - e[1], p[2] - e[2]) <= 1e-6;
    if (!at(a) && !at(b)) continue;
    for (let c = 0; c < 3; c++) positions[3 * v + c] += d[c];
    if (!fits([positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]])) {
      throw new Error("El desplazamiento deja la geometría fuera del rango permitido.");
    }
    moved += 1;
  }
  if (moved < 2) throw new Error("No se pudieron identificar los extremos de la arista.");
  const before = data.params.positions;
  const indices = params.indices.length ? params.indices : [...Array(positions.length / 3).keys()];
  const area2 = (pos, i, j, k) => {
    const u = [pos[3 * j] - pos[3 * i], pos[3 * j + 1] - pos[3 * i + 1], pos[3 * j + 2] - pos[3 * i + 2]];
    const w = [pos[3 * k] - pos[3 * i], pos[3 * k + 1] - pos[3 * i + 1], pos[3 * k + 2] - pos[3 * i + 2]];
    const c = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]];
    return c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  };
  for (let t = 0; t + 2 < indices.length; t += 3) {
    const [i, j, k] = [indices[t], indices[t + 1], indices[t + 2]];
    if (area2(before, i, j, k) >= 1e-16 && area2(positions, i, j, k) < 1e-16) {
      throw new Error("El desplazamiento colapsa una cara. Prueba otra distancia.");
    }
  }
  next.type = "mesh";
  next.params = params;
  delete next.faceMaterials;
  return next;
}
