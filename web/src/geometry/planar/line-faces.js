// Faces made from selected lines, and the eraser that removes one segment of a line.
import * as THREE from "three";
import { makeObject, normaliseProfile } from "../../model/index.js";

function worldPoints(line) {
  const rot = line.rot || [0, 0, 0];
  const m = new THREE.Matrix4().compose(
    new THREE.Vector3(...(line.pos || [0, 0, 0])),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(rot[0], rot[1], rot[2], "XYZ")),
    new THREE.Vector3(...(line.scale || [1, 1, 1])),
  );
  const v = new THREE.Vector3();
  return line.params.points.map((p) => v.set(p[0], p[1], p[2]).applyMatrix4(m).toArray());
}

/**
 * The contour closed by selected lines: their segments chained end to end in plan.
 * @param {object[]} lines the selected objects
 * @param {number} [tolerance] m
 * @returns {{points: number[][], z: number}} plan points (closing point dropped, normalised)
 */
export function faceFromLines(lines, tolerance = 1e-5) {
  if (!lines.length) throw new Error("Selecciona las líneas que cierran el contorno.");
  if (lines.some((l) => l?.type !== "line"))
    throw new Error("La selección debe contener solo líneas o recorridos independientes.");
  const segments = [];
  for (const line of lines) {
    const points = worldPoints(line);
    for (let i = 0; i + 1 < points.length; i++) {
      const a = points[i];
      const b = points[i + 1];
      if (Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]) < tolerance)
        throw new Error("Hay un segmento demasiado corto.");
      segments.push([a, b]);
    }
  }
  if (segments.length < 3 || segments.length > 5000) throw new Error("El contorno necesita entre 3 y 5000 segmentos.");
  const z = segments[0][0][2];
  if (segments.some(([a, b]) => Math.abs(a[2] - z) > tolerance || Math.abs(b[2] - z) > tolerance)) {
    throw new Error("La cara debe estar en un plano horizontal; ajusta las elevaciones.");
  }
  const meets = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1]) <= tolerance;
  const remaining = segments.slice(1);
  const chain = [segments[0][0], segments[0][1]];
  while (remaining.length) {
    const end = chain[chain.length - 1];
    if (chain.length > 2 && meets(end, chain[0])) throw new Error("La selección contiene más de un contorno.");
    const matches = remaining.filter(([a, b]) => meets(a, end) || meets(b, end));
    if (matches.length !== 1) throw new Error("El contorno tiene una abertura, ramificación o líneas duplicadas.");
    const [a, b] = matches[0];
    remaining.splice(remaining.indexOf(matches[0]), 1);
    chain.push(meets(a, end) ? b : a);
  }
  if (!meets(chain[chain.length - 1], chain[0])) throw new Error("Cierra todos los extremos del contorno.");
  chain.pop();
  return { points: normaliseProfile(chain.map((p) => [p[0], p[1]])), z };
}

/** The flat profile "Cara desde líneas" of a chained contour. */
export function faceObjectFromLines(lines, tolerance) {
  const { points, z } = faceFromLines(lines, tolerance);
  return makeObject("profile", { points, h: 0 }, { name: "Cara desde líneas", pos: [0, 0, z] });
}

/**
 * A line without one of its segments: the points up to the segment's start and from its end; each
 * part of at least two points is a line; the first keeps the line's id, a second one gets a new id.
 * @returns {object[]} the remaining lines (none when the line had one segment)
 */
export function eraseSegment(line, index, newId) {
  if (line.params.curve16 !== undefined) {
    throw new Error(
      "El borrador elimina segmentos de líneas o recorridos independientes; para curvas usa Seleccionar y Supr.",
    );
  }
  const points = line.params.points;
  if (!Number.isInteger(index) || index < 0 || index >= points.length - 1) throw new Error("Segmento no válido.");
  const parts = [points.slice(0, index + 1), points.slice(index + 1)].filter((p) => p.length >= 2);
  return parts.map((part, i) => {
    const copy = structuredClone(line);
    copy.params.points = part.map((p) => p.slice());
    if (i > 0) copy.id = newId();
    return copy;
  });
}
