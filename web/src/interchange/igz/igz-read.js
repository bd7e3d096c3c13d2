// IGZ scenes → project documents: every node's faces as one coloured mesh, its edges as lines
// when it has no faces, instances of prototypes expanded in place, dimensions kept.
//
// Prototypes make the expansion multiply: a node may place a prototype whose children place other
// prototypes, sixteen levels deep. One budget for the whole file (nodes expanded, points read,
// triangle coordinates emitted, lines made) stops a hostile file before it exhausts memory.
import * as THREE from "three";
import { makeObject, newDocument, validate } from "../../model/index.js";
import { decodeIgzGeometry, triangulateFacePolygon } from "./igz-geometry.js";

export const MAX_IGZ_DEPTH = 16;
export const MAX_IGZ_COORDINATES = 4500000;
export const MAX_IGZ_NODES = 100000;
export const MAX_IGZ_POINTS = 4500000;
export const MAX_IGZ_LINES = 20000;

export const IGZ_MESSAGES = Object.freeze({
  format: "Formato IGZ no reconocido.",
  depth: "Jerarquía demasiado profunda.",
  proto: "Falta un componente del IGZ.",
  limit: "El modelo supera el límite de esta edición móvil.",
});

const DEFAULT_COLOUR = [0.8, 0.8, 0.8];
const isColour3 = (c) => Array.isArray(c) && c.length >= 3 && c.slice(0, 3).every((v) => Number.isFinite(v));
const isPoint = (p) => Array.isArray(p) && p.length >= 3 && p.slice(0, 3).every((v) => Number.isFinite(v));

function createBudget() {
  const used = { nodes: 0, points: 0, coordinates: 0, lines: 0 };
  const spend = (kind, amount, max) => {
    used[kind] += amount;
    if (used[kind] > max) throw new Error(IGZ_MESSAGES.limit);
  };
  return {
    node: () => spend("nodes", 1, MAX_IGZ_NODES),
    points: (n) => spend("points", n, MAX_IGZ_POINTS),
    coordinates: (n) => spend("coordinates", n, MAX_IGZ_COORDINATES),
    line: () => spend("lines", 1, MAX_IGZ_LINES),
  };
}

function matrixOf(xform) {
  const m = new THREE.Matrix4();
  if (Array.isArray(xform) && xform.length === 16 && xform.every((v) => Number.isFinite(v))) m.fromArray(xform);
  return m;
}

function lookupProto(protos, key) {
  if (protos && typeof protos === "object" && (typeof key === "string" || Number.isInteger(key))) {
    if (Object.hasOwn(protos, key)) return protos[key];
  }
  throw new Error(IGZ_MESSAGES.proto);
}

/**
 * Reads an IGZ document.
 * @param {object} json the root object (`document.json` or the whole plain file)
 * @param {Map<string, Uint8Array>} entries kept zip members (empty for a plain file)
 */
export function readIgzDocument(json, entries = new Map()) {
  if (!json || typeof json !== "object" || ![1, 2, 3].includes(json.igz_format) || !json.scene) {
    throw new Error(IGZ_MESSAGES.format);
  }
  const scene = json.scene;
  const doc = newDocument();
  const layers = (Array.isArray(scene.layers) ? scene.layers : [])
    .filter((l) => l && typeof l.name === "string" && l.name)
    .map((l) => ({ id: l.name, name: l.name, visible: l.visible !== false, locked: Boolean(l.locked) }));
  if (!layers.some((l) => l.id === "base"))
    layers.unshift({ id: "base", name: "General", visible: true, locked: false });
  doc.layers = layers;
  doc.units = typeof scene.units?.length === "string" ? scene.units.length : "m";

  const budget = createBudget();
  const objects = [];
  const v = new THREE.Vector3();

  function emit(node, name, layer, fallback, matrix) {
    let faces = Array.isArray(node.faces) ? node.faces : [];
    let edges = Array.isArray(node.edges) ? node.edges : [];
    if (node.geom) ({ faces, edges } = decodeIgzGeometry(node.geom, entries));
    const positions = [];
    const colors = [];
    for (const face of faces) {
      if (!face || face.hidden) continue;
      budget.points(
        (Array.isArray(face.vertices) ? face.vertices.length : 0) +
          (Array.isArray(face.holes) ? face.holes.reduce((n, h) => n + (Array.isArray(h) ? h.length : 0), 0) : 0),
      );
      const colour = isColour3(face.color) ? face.color : fallback || DEFAULT_COLOUR;
      for (const triangle of triangulateFacePolygon(face.vertices, face.holes)) {
        for (const p of triangle) {
          budget.coordinates(3);
          v.set(p[0], p[1], p[2]).applyMatrix4(matrix);
          positions.push(v.x, v.y, v.z);
          colors.push(colour[0], colour[1], colour[2]);
        }
      }
    }
    const extra = { name, layer, visible: !node.hidden, locked: Boolean(node.locked) };
    if (positions.length > 0) {
      objects.push(makeObject("mesh", { positions, indices: [], colors }, extra));
      return;
    }
    for (const edge of edges) {
      if (!edge || edge.hidden || !isPoint(edge.a) || !isPoint(edge.b)) continue;
      budget.line();
      budget.points(2);
      const a = v.set(edge.a[0], edge.a[1], edge.a[2]).applyMatrix4(matrix).toArray();
      const b = v.set(edge.b[0], edge.b[1], edge.b[2]).applyMatrix4(matrix).toArray();
      objects.push(makeObject("line", { points: [a, b] }, { ...extra, name: name + " · línea" }));
    }
  }

  emit(scene, "Geometría libre", "base", null, new THREE.Matrix4());

  // Depth-first in file order, without recursion: the budget, not the call stack, bounds the walk.
  const stack = (Array.isArray(scene.groups) ? scene.groups : [])
    .map((node) => ({ node, depth: 0, parent: new THREE.Matrix4() }))
    .reverse();
  while (stack.length > 0) {
    const { node, depth, parent } = stack.pop();
    if (!node || typeof node !== "object") continue;
    if (depth > MAX_IGZ_DEPTH) throw new Error(IGZ_MESSAGES.depth);
    budget.node();
    const matrix = parent.clone().multiply(matrixOf(node.xform));
    const effective = node.proto !== undefined ? { ...lookupProto(scene.protos, node.proto), ...node } : node;
    const name = typeof node.name === "string" && node.name ? node.name.slice(0, 200) : "Modelo Fendral";
    const layer = typeof node.layer === "string" && node.layer ? node.layer : "base";
    const fallback = isColour3(node.material?.color) ? node.material.color : null;
    emit(effective, name, layer, fallback, matrix);
    const children = Array.isArray(effective.children) ? effective.children : [];
    for (let i = children.length - 1; i >= 0; i--) stack.push({ node: children[i], depth: depth + 1, parent: matrix });
  }

  for (const d of Array.isArray(scene.dimensions) ? scene.dimensions : []) {
    if (!d || !isPoint(d.a) || !isPoint(d.b)) continue;
    const dx = d.b[0] - d.a[0];
    const dy = d.b[1] - d.a[1];
    const length = Math.hypot(dx, dy);
    let offset = 0.4;
    if (isPoint(d.offset)) offset = length > 0 ? (d.offset[0] * -dy + d.offset[1] * dx) / length : 0;
    const layer = typeof d.layer === "string" && d.layer ? d.layer : "base";
    objects.push(makeObject("dimension", { a: d.a.slice(0, 3), b: d.b.slice(0, 3), offset }, { layer }));
  }

  const known = new Set(doc.layers.map((l) => l.id));
  for (const object of objects) {
    if (!known.has(object.layer)) {
      known.add(object.layer);
      doc.layers.push({ id: object.layer, name: object.layer, visible: true, locked: false });
    }
  }
  doc.objects = objects;
  return validate(doc);
}
