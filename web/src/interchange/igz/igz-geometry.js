// The packed geometry of IGZ zips (arrays in `geom/` members) and the triangulation of IGZ faces.
import * as THREE from "three";

export const MAX_IGZ_ARRAY = 4500000;
export const IGZ_GEOMETRY_MESSAGES = Object.freeze({
  missing: "Falta geometría binaria en el IGZ.",
  range: "Geometría IGZ fuera de rango.",
  block: "Bloque IGZ inválido.",
});

const TYPES = {
  "<f4": { size: 4, read: (dv, at) => dv.getFloat32(at, true) },
  "<i4": { size: 4, read: (dv, at) => dv.getInt32(at, true) },
  "<i8": { size: 8, read: (dv, at) => Number(dv.getBigInt64(at, true)) },
  "|u1": { size: 1, read: (dv, at) => dv.getUint8(at) },
};

function readArray(bytes, entry) {
  if (!Array.isArray(entry) || entry.length < 3) throw new Error(IGZ_GEOMETRY_MESSAGES.block);
  const [code, shape, offset] = entry;
  const dims = Array.isArray(shape) ? shape : [shape];
  let count = 1;
  for (const d of dims) count *= Number(d);
  if (!Number.isInteger(count) || count < 0 || count > MAX_IGZ_ARRAY || !Number.isInteger(offset) || offset < 0) {
    throw new Error(IGZ_GEOMETRY_MESSAGES.range);
  }
  const type = Object.hasOwn(TYPES, code) ? TYPES[code] : null;
  if (!type || offset + count * type.size > bytes.length) throw new Error(IGZ_GEOMETRY_MESSAGES.block);
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out = new Array(count);
  for (let i = 0; i < count; i++) out[i] = type.read(dv, offset + i * type.size);
  return out;
}

/**
 * A geometry reference → faces and edges.
 * @param {{member: string, arrays: object, face_attrs?: object[]}} ref
 * @param {Map<string, Uint8Array>} entries the kept zip members
 */
export function decodeIgzGeometry(ref, entries) {
  const bytes = entries.get(ref?.member);
  if (!bytes) throw new Error(IGZ_GEOMETRY_MESSAGES.missing);
  const arrays = {};
  for (const [name, entry] of Object.entries(ref.arrays || {})) arrays[name] = readArray(bytes, entry);
  const pos = arrays.pos || [];
  const point = (k) => {
    if (!Number.isInteger(k) || k < 0 || k * 3 + 2 >= pos.length) throw new Error(IGZ_GEOMETRY_MESSAGES.range);
    return [pos[k * 3], pos[k * 3 + 1], pos[k * 3 + 2]];
  };
  const faces = [];
  const ringCounts = arrays.ring_counts || [];
  const ringSizes = arrays.ring_sizes || [];
  const rings = arrays.rings || [];
  const attrs = Array.isArray(ref.face_attrs) ? ref.face_attrs : [];
  let ring = 0;
  let at = 0;
  for (let f = 0; f < ringCounts.length; f++) {
    const face = { vertices: [], holes: [] };
    for (let r = 0; r < ringCounts[f]; r++) {
      const size = ringSizes[ring++];
      if (!Number.isInteger(size) || size < 0 || at + size > rings.length) throw new Error(IGZ_GEOMETRY_MESSAGES.range);
      const points = rings.slice(at, at + size).map(point);
      at += size;
      if (r === 0) face.vertices = points;
      else face.holes.push(points);
    }
    const attr = attrs[arrays.face_attr?.[f]];
    if (attr && typeof attr === "object") Object.assign(face, attr);
    faces.push(face);
  }
  const edges = [];
  const pairs = arrays.edges || [];
  for (let e = 0; e + 1 < pairs.length; e += 2) {
    if ((arrays.edge_flags?.[e / 2] ?? 0) & 2) continue;
    edges.push({ a: point(pairs[e]), b: point(pairs[e + 1]) });
  }
  return { faces, edges };
}

const isPoint = (p) => Array.isArray(p) && p.length >= 3 && p.slice(0, 3).every(Number.isFinite);

/** A ring without a closing repeat of its first point (the triangulator drops it otherwise). */
function openRing(ring) {
  const pts = Array.isArray(ring) ? ring.filter(isPoint) : [];
  if (pts.length > 1) {
    const [a, b] = [pts[0], pts[pts.length - 1]];
    if (a[0] === b[0] && a[1] === b[1] && a[2] === b[2]) pts.pop();
  }
  return pts;
}

/**
 * A planar polygon with holes → triangles of 3D points, in its own plane (Newell's normal).
 * @returns {number[][][]} triangles, each three points
 */
export function triangulateFacePolygon(vertices, holes = []) {
  const outer = openRing(vertices);
  if (outer.length < 3) return [];
  const n = new THREE.Vector3();
  for (let i = 0; i < outer.length; i++) {
    const p = outer[i];
    const q = outer[(i + 1) % outer.length];
    n.x += (p[1] - q[1]) * (p[2] + q[2]);
    n.y += (p[2] - q[2]) * (p[0] + q[0]);
    n.z += (p[0] - q[0]) * (p[1] + q[1]);
  }
  if (n.length() < 1e-9) return [];
  n.normalize();
  let u = new THREE.Vector3(1, 0, 0).addScaledVector(n, -n.x);
  if (u.length() < 0.1) u = new THREE.Vector3(0, 1, 0).addScaledVector(n, -n.y);
  u.normalize();
  const v = new THREE.Vector3().crossVectors(n, u).normalize();
  const rings = [outer, ...(Array.isArray(holes) ? holes : []).map(openRing).filter((h) => h.length >= 3)];
  const flat = rings.map((ring) =>
    ring.map((p) => new THREE.Vector2(p[0] * u.x + p[1] * u.y + p[2] * u.z, p[0] * v.x + p[1] * v.y + p[2] * v.z)),
  );
  const all = rings.flat();
  return THREE.ShapeUtils.triangulateShape(flat[0], flat.slice(1)).map((tri) => tri.map((i) => all[i]));
}
