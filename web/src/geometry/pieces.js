// Pieces of an object's scene node: every mesh or line set directly under an object root carries
// a part name (`surfacePart`) that face finishes, sections, picking and coordination address.
import * as THREE from "three";

// Corner order of a box's faces, each seen from outside counter-clockwise: [normal axis, sign,
// then the four corners as picks of the minimum (0) or maximum (1) along x, y and z].
const BOX_FACES = [
  [0, 1, [1, 0, 0], [1, 1, 0], [1, 1, 1], [1, 0, 1]],
  [0, -1, [0, 1, 0], [0, 0, 0], [0, 0, 1], [0, 1, 1]],
  [1, 1, [1, 1, 0], [0, 1, 0], [0, 1, 1], [1, 1, 1]],
  [1, -1, [0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]],
  [2, 1, [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]],
  [2, -1, [0, 1, 0], [1, 1, 0], [1, 0, 0], [0, 0, 0]],
];
const BOX_INDEX = new Uint16Array(36);
for (let f = 0; f < 6; f++)
  BOX_INDEX.set(
    [0, 1, 2, 0, 2, 3].map((i) => 4 * f + i),
    6 * f,
  );
const BOX_UV = new Float32Array(48);
for (let f = 0; f < 6; f++) BOX_UV.set([0, 0, 1, 0, 1, 1, 0, 1], 8 * f);

/**
 * An axis-aligned box spanning [x0, x1] × [y0, y1] × [z0, z1]: 24 vertices with flat normals and
 * texture coordinates, 12 triangles facing outwards. The span is kept in `userData.box` so its
 * outline is drawn without searching for feature edges.
 */
export function spanBoxGeometry(x0, x1, y0, y1, z0, z1) {
  const lo = [x0, y0, z0];
  const hi = [x1, y1, z1];
  const position = new Float32Array(72);
  const normal = new Float32Array(72);
  let k = 0;
  for (const [axis, sign, ...corners] of BOX_FACES) {
    for (const c of corners) {
      position[k] = c[0] ? hi[0] : lo[0];
      position[k + 1] = c[1] ? hi[1] : lo[1];
      position[k + 2] = c[2] ? hi[2] : lo[2];
      normal[k + axis] = sign;
      k += 3;
    }
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute("position", new THREE.BufferAttribute(position, 3));
  geometry.setAttribute("normal", new THREE.BufferAttribute(normal, 3));
  geometry.setAttribute("uv", new THREE.BufferAttribute(BOX_UV.slice(), 2));
  geometry.setIndex(new THREE.BufferAttribute(BOX_INDEX.slice(), 1));
  geometry.userData.box = [x0, y0, z0, x1, y1, z1];
  return geometry;
}

/**
 * Geometry shared by every piece built from the same key (equal boxes of many walls, steps,
 * furniture). A shared geometry is never changed in place: code that needs a different one makes a
 * copy (face finishes do), and the scene does not dispose it when a root goes (`isSharedGeometry`;
 * kept apart from `userData`, which a clone shares with its source). The cache forgets everything
 * once it holds `SHARED_LIMIT` entries.
 */
const SHARED_LIMIT = 4096;
const sharedGeometries = new Map();
const shared = new WeakSet();

export function sharedGeometry(key, make) {
  let geometry = sharedGeometries.get(key);
  if (geometry === undefined) {
    if (sharedGeometries.size >= SHARED_LIMIT) sharedGeometries.clear();
    geometry = make();
    shared.add(geometry);
    sharedGeometries.set(key, geometry);
  }
  return geometry;
}

/** Marks a geometry made to be shared outside the keyed cache (outlines of shared pieces). */
export function markShared(geometry) {
  shared.add(geometry);
  return geometry;
}

/** True for a geometry that pieces share (see `sharedGeometry`): not to be changed or disposed. */
export function isSharedGeometry(geometry) {
  return shared.has(geometry);
}

/** `spanBoxGeometry`, shared between equal spans (see `sharedGeometry`). */
export function sharedSpanBox(x0, x1, y0, y1, z0, z1) {
  const key = `box ${x0} ${x1} ${y0} ${y1} ${z0} ${z1}`;
  return sharedGeometry(key, () => spanBoxGeometry(x0, x1, y0, y1, z0, z1));
}

/** `boxGeometry`, shared between equal boxes (see `sharedGeometry`). */
export function sharedBox(size, centre) {
  const [sx, sy, sz] = size;
  const [cx, cy, cz] = centre;
  return sharedSpanBox(cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz - sz / 2, cz + sz / 2);
}

const NO_EDGES = new Float32Array(0);

/** The span [x0, x1, y0, y1, z0, z1] of a box given by size and centre, as `boxGeometry` takes it. */
export function boxSpan([sx, sy, sz], [cx, cy, cz]) {
  return [cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz - sz / 2, cz + sz / 2];
}

/**
 * Shared geometries of boxes that are outlined as one: the first carries the twelve edges of every
 * box, the others know they have none of their own (fewer line sets, the same lines drawn).
 * @param {number[][]} spans [x0, x1, y0, y1, z0, z1] of each box
 * @returns {THREE.BufferGeometry[]} one per box, in order
 */
export function boxesOutlinedTogether(spans) {
  const all = spans.join(";");
  return spans.map((s, i) =>
    i === 0
      ? sharedGeometry(`outlined together ${all}`, () => {
          const geometry = spanBoxGeometry(...s);
          const edges = new Float32Array(72 * spans.length);
          spans.forEach(([x0, x1, y0, y1, z0, z1], k) => edges.set(boxEdgePositions([x0, y0, z0, x1, y1, z1]), 72 * k));
          geometry.userData.edges = edges;
          return geometry;
        })
      : sharedGeometry(`outlined elsewhere ${s}`, () => {
          const geometry = spanBoxGeometry(...s);
          geometry.userData.edges = NO_EDGES;
          return geometry;
        }),
  );
}

/**
 * A box of the given size whose centre is at `centre`.
 * @param {number[]} size [x, y, z] extents
 * @param {number[]} centre [x, y, z]
 */
export function boxGeometry(size, centre) {
  const [sx, sy, sz] = size;
  const [cx, cy, cz] = centre;
  return spanBoxGeometry(cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz - sz / 2, cz + sz / 2);
}

/** The twelve edges of an axis-aligned box, as line-segment end points. */
export function boxEdgePositions([x0, y0, z0, x1, y1, z1]) {
  const out = new Float32Array(72);
  let k = 0;
  const push = (a, b) => {
    out.set(a, k);
    out.set(b, k + 3);
    k += 6;
  };
  for (const y of [y0, y1]) for (const z of [z0, z1]) push([x0, y, z], [x1, y, z]);
  for (const x of [x0, x1]) for (const z of [z0, z1]) push([x, y0, z], [x, y1, z]);
  for (const x of [x0, x1]) for (const y of [y0, y1]) push([x, y, z0], [x, y, z1]);
  return out;
}

/**
 * The part name of the next piece of `root`: the explicit name when the type gives one, else
 * `body` for pieces in the object's own material, else `part-<n>` with n the root's child count.
 */
export function partName(root, explicit, ownMaterial) {
  if (explicit) return explicit;
  return ownMaterial ? "body" : "part-" + root.children.length;
}

/** Marks a mesh as a solid piece: it casts and receives shadows and remembers its part name. */
export function markPiece(mesh, part, extra) {
  mesh.name = part;
  mesh.userData.surfacePart = part;
  if (extra) Object.assign(mesh.userData, extra);
  if (mesh.isMesh) {
    mesh.castShadow = true;
    mesh.receiveShadow = true;
  }
  return mesh;
}

/**
 * Adds a mesh piece to `root`.
 * @param {THREE.Object3D} root the object root (or a pivot under it)
 * @param {THREE.BufferGeometry} geometry
 * @param {THREE.Material} material
 * @param {{part?: string, own?: boolean, extra?: object, parent?: THREE.Object3D}} info
 *   part: explicit part name; own: the piece uses the object's own material;
 *   parent: where the mesh hangs when it is not the root itself (a door pivot)
 */
export function addMesh(root, geometry, material, { part, own = false, extra, parent } = {}) {
  const name = partName(root, part, own);
  if (!geometry.attributes.normal) geometry.computeVertexNormals();
  const mesh = markPiece(new THREE.Mesh(geometry, material), name, extra);
  (parent || root).add(mesh);
  return mesh;
}
