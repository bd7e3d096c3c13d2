// Pulling faces of free meshes (the three behaviours of push-pull on a mesh): stretching a face of a
// closed mesh, extruding a numbered region, and thickening a flat mesh into a closed slab. Each takes
// the mesh record's params and a target from mesh-patch.js and returns new params.

const hasAttributes = (params) =>
  (Array.isArray(params.uv) && params.uv.length > 0) || (Array.isArray(params.colors) && params.colors.length > 0);

/** Stretch: every vertex of the patch (by welding key) moves by s along the direction; s stops at minDistance. */
export function stretchMeshFace(params, target, s) {
  const applied = Math.max(target.minDistance, s);
  const positions = params.positions.slice();
  const [dx, dy, dz] = target.direction.map((v) => v * applied);
  // `moving`: the vertices whose welding key is among the selected keys (found once per target).
  for (const v of target.moving) {
    positions[3 * v] += dx;
    positions[3 * v + 1] += dy;
    positions[3 * v + 2] += dz;
  }
  return { params: { ...params, positions }, applied };
}

/**
 * Extrude a region: the patch's vertices are duplicated at +s, the patch re-pointed to them, and
 * every border edge (a, b) gets the side triangles (a, b, b′) and (a, b′, a′), each side quad in a
 * region of its own.
 */
export function extrudeMeshRegion(params, target, s, { faceMaterials } = {}) {
  if (hasAttributes(params) || (faceMaterials && Object.keys(faceMaterials).length)) {
    throw new Error("La región tiene atributos que aún no se pueden extruir.");
  }
  const applied = Math.max(target.minDistance, s);
  const faces = target.faces.map((f) => f.slice());
  const positions = params.positions.slice();
  const regions =
    Array.isArray(params.faceRegions61) && params.faceRegions61.length
      ? params.faceRegions61.slice()
      : new Array(faces.length).fill(0);
  const [dx, dy, dz] = target.direction.map((v) => v * applied);
  const copy = new Map();
  const twin = (v) => {
    let w = copy.get(v);
    if (w === undefined) {
      w = positions.length / 3;
      positions.push(positions[3 * v] + dx, positions[3 * v + 1] + dy, positions[3 * v + 2] + dz);
      copy.set(v, w);
    }
    return w;
  };
  for (const t of target.patch) faces[t] = faces[t].map(twin);
  let next = regions.reduce((m, r) => Math.max(m, r), 0) + 1;
  for (const [a, b] of target.boundary) {
    const a2 = twin(a);
    const b2 = twin(b);
    faces.push([a, b, b2], [a, b2, a2]);
    regions.push(next, next);
    next += 1;
  }
  const indices = faces.flat();
  return {
    params: { ...params, positions, indices, colors: [], faceRegions61: regions },
    applied,
  };
}

/**
 * Thicken a flat mesh into a closed slab of thickness |s|: each triangle gives a copy in place and
 * a copy moved by s (the copy farther along the face direction keeps the winding, the other is
 * reversed), each border edge a side quad facing outwards. Unindexed; regions dropped; vertex
 * colours follow their vertices; a face finish listing triangle f lists 2f and 2f + 1.
 */
export function thickenFlatMesh(params, target, s, { faceMaterials } = {}) {
  if (Math.abs(s) < 1e-8) return { params: { ...params }, applied: 0, faceMaterials };
  const src = params.positions;
  const colours = Array.isArray(params.colors) && params.colors.length === src.length ? params.colors : null;
  const [dx, dy, dz] = target.direction.map((v) => v * s);
  const out = [];
  const outColours = colours ? [] : null;
  const put = (v, moved) => {
    out.push(src[3 * v] + (moved ? dx : 0), src[3 * v + 1] + (moved ? dy : 0), src[3 * v + 2] + (moved ? dz : 0));
    if (outColours) outColours.push(colours[3 * v], colours[3 * v + 1], colours[3 * v + 2]);
  };
  const upward = s > 0; // the moved copy is the one farther along the direction
  for (const [a, b, c] of target.faces) {
    // Triangle 2f: the copy in place; 2f + 1: the moved copy.
    if (upward) {
      (put(a, false), put(c, false), put(b, false));
      (put(a, true), put(b, true), put(c, true));
    } else {
      (put(a, false), put(b, false), put(c, false));
      (put(a, true), put(c, true), put(b, true));
    }
  }
  for (const [a, b] of target.boundary) {
    if (upward) {
      (put(a, false), put(b, false), put(b, true));
      (put(a, false), put(b, true), put(a, true));
    } else {
      (put(a, false), put(b, true), put(b, false));
      (put(a, false), put(a, true), put(b, true));
    }
  }
  const next = { ...params, positions: out, indices: [], colors: outColours ?? [] };
  delete next.faceRegions61;
  if (Array.isArray(params.uv)) delete next.uv;
  let materials = faceMaterials;
  if (faceMaterials) {
    materials = {};
    for (const [key, entry] of Object.entries(faceMaterials)) {
      materials[key] = Array.isArray(entry.faces)
        ? { ...entry, faces: entry.faces.flatMap((f) => [2 * f, 2 * f + 1]) }
        : { ...entry };
    }
  }
  return { params: next, applied: s, faceMaterials: materials };
}
