// "Sígueme": a circular (elliptic) or rectangular section swept along a polyline with the path
// extrusion of three.js (Frenet frames), and the division of a polyline into equal parts.
import * as THREE from "three";
import { makeObject, newObjectId } from "../../model/index.js";

/**
 * @param {number[][]} path world points of the polyline
 * @param {{shape?: "circle"|"rect", width?: number, height?: number, segments?: number}} options
 */
export function sweep(path, { shape = "circle", width = 0.15, height = 0.15, segments = 16 } = {}) {
  if (!Array.isArray(path) || path.length < 2 || path.length > 500)
    throw new Error("Elige un recorrido de 2 a 500 puntos.");
  if (![width, height].every((v) => typeof v === "number" && v > 0.001 && v < 100)) {
    throw new Error("Medidas del perfil entre 0.001 y 100 m.");
  }
  if (!path.every((p) => Array.isArray(p) && p.length >= 3 && p.slice(0, 3).every(Number.isFinite))) {
    throw new Error("Recorrido inválido.");
  }
  const points = path.map((p) => new THREE.Vector3(p[0], p[1], p[2]));
  for (let i = 1; i < points.length; i++) {
    if (points[i].distanceTo(points[i - 1]) < 1e-6) throw new Error("El recorrido contiene puntos repetidos.");
  }
  const section = new THREE.Shape();
  if (shape === "rect") {
    section.moveTo(-width / 2, -height / 2);
    section.lineTo(width / 2, -height / 2);
    section.lineTo(width / 2, height / 2);
    section.lineTo(-width / 2, height / 2);
    section.closePath();
  } else {
    section.absellipse(0, 0, width / 2, height / 2, 0, Math.PI * 2, false, 0);
  }
  const curve = new THREE.CurvePath();
  for (let i = 1; i < points.length; i++) curve.add(new THREE.LineCurve3(points[i - 1], points[i]));
  const geometry = new THREE.ExtrudeGeometry(section, {
    steps: Math.min(2000, Math.max(12 * points.length, 24)),
    bevelEnabled: false,
    curveSegments: segments,
    extrudePath: curve,
  });
  const flat = geometry.index ? geometry.toNonIndexed() : geometry;
  const positions = Array.from(flat.attributes.position.array, (v) => Math.round(v * 1e6) / 1e6);
  return makeObject(
    "mesh",
    { positions, indices: [], colors: [] },
    { name: "Sígueme · " + (shape === "rect" ? "perfil rectangular" : "tubo") },
  );
}

/** The n − 1 inner points dividing the polyline into n parts of equal 3D length. */
export function dividePath(points, n) {
  if (!Number.isInteger(n) || n < 2 || n > 128) throw new Error("Usa de 2 a 128 divisiones.");
  const valid =
    Array.isArray(points) &&
    points.length >= 2 &&
    points.every((p) => Array.isArray(p) && p.length >= 3 && p.slice(0, 3).every(Number.isFinite));
  if (!valid) throw new Error("Selecciona un trazado válido.");
  const lengths = [];
  let total = 0;
  for (let i = 1; i < points.length; i++) {
    const l = Math.hypot(
      points[i][0] - points[i - 1][0],
      points[i][1] - points[i - 1][1],
      points[i][2] - points[i - 1][2],
    );
    lengths.push(l);
    total += l;
  }
  if (total < 0.001) throw new Error("El trazado es demasiado corto.");
  const out = [];
  let seg = 0;
  let before = 0;
  for (let k = 1; k < n; k++) {
    const target = (total * k) / n;
    while (seg < lengths.length - 1 && before + lengths[seg] < target) before += lengths[seg++];
    const t = lengths[seg] > 0 ? (target - before) / lengths[seg] : 0;
    const a = points[seg];
    const b = points[seg + 1];
    out.push([0, 1, 2].map((c) => a[c] + (b[c] - a[c]) * t));
  }
  return out;
}

/** The group of small crosses marking the division points of a line. */
export function divisionCrosses(line, n, idSource = newObjectId) {
  const points = dividePath(line.params.points, n);
  const cross = (p, axis) => {
    const d = axis === 0 ? [0.05, 0, 0] : [0, 0.05, 0];
    return makeObject(
      "line",
      {
        points: [
          [p[0] - d[0], p[1] - d[1], p[2]],
          [p[0] + d[0], p[1] + d[1], p[2]],
        ],
      },
      { id: idSource(), name: "Marca de división", color: "#185be8" },
    );
  };
  const children = points.flatMap((p) => [cross(p, 0), cross(p, 1)]);
  // The crosses stand in the line's own frame: the group takes its placement.
  return makeObject(
    "group",
    { children },
    { name: "Divisiones de " + line.name, pos: line.pos, rot: line.rot, scale: line.scale },
  );
}
