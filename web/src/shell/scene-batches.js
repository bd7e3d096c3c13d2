// Drawing many objects cheaply: the meshes and outlines of the object roots are merged, per
// material, into a few batches per chunk of objects. The roots stay in the scene for picking,
// bounds and the gizmo but are drawn only through their batch; a chunk is merged again only when
// one of its objects changed. Figures that turn to the camera, labels and the object on the
// gizmo are drawn directly.
import * as THREE from "three";
import { mergeGeometries } from "three/addons/utils/BufferGeometryUtils.js";

/** Layer of nodes that are picked but drawn through a batch. */
export const PICK_LAYER = 1;
export const CHUNK_SIZE = 64;

/** Chunk of an object: by a hash of its id, so inserting or removing objects moves no others. */
export function chunkOf(id, chunkCount) {
  let h = 2166136261;
  for (let i = 0; i < id.length; i++) h = Math.imul(h ^ id.charCodeAt(i), 16777619);
  return (h >>> 0) % chunkCount;
}

/** Number of chunks for a project: a power of two, so it changes only when the size doubles. */
export function chunkCountFor(objectCount) {
  let n = 1;
  while (n * CHUNK_SIZE < objectCount) n *= 2;
  return n;
}

function drawnDirectly(root) {
  return root.userData.creator09 || root.userData.billboard14;
}

function setLayers(root, direct) {
  root.traverse((node) => {
    const batchable = !direct && ((node.isMesh && !Array.isArray(node.material)) || node.isLineSegments);
    if (batchable) node.layers.set(PICK_LAYER);
    else {
      node.layers.set(0);
      node.layers.enable(PICK_LAYER);
    }
  });
}

// Mirrored pieces turn their triangles inside out when the mirror is baked into the vertices.
function flipWinding(geometry) {
  if (geometry.index) {
    const index = geometry.index.array;
    for (let i = 0; i < index.length; i += 3) [index[i + 1], index[i + 2]] = [index[i + 2], index[i + 1]];
    geometry.index.needsUpdate = true;
    return;
  }
  for (const attribute of Object.values(geometry.attributes)) {
    const { array, itemSize } = attribute;
    for (let v = 0; v + 2 < attribute.count; v += 3) {
      for (let k = 0; k < itemSize; k++) {
        const a = (v + 1) * itemSize + k;
        const b = (v + 2) * itemSize + k;
        [array[a], array[b]] = [array[b], array[a]];
      }
    }
  }
}

function batchKey(node) {
  const g = node.geometry;
  return [
    node.isMesh ? "m" : "l",
    node.material.uuid,
    g.index ? "i" : "n",
    Object.keys(g.attributes).sort().join(","),
    node.castShadow ? "s" : "",
    node.receiveShadow ? "r" : "",
    node.userData.outline ? "o" : "",
  ].join("|");
}

/** Merges the batchable nodes of `roots` into one group of batch meshes and line sets. */
function mergeChunk(roots) {
  const groups = new Map();
  for (const root of roots) {
    root.updateWorldMatrix(true, true);
    root.traverseVisible((node) => {
      if (!node.layers.isEnabled(PICK_LAYER) || node.layers.isEnabled(0)) return;
      if (!node.geometry?.attributes?.position) return;
      const key = batchKey(node);
      let group = groups.get(key);
      if (!group) {
        group = { node, geometries: [] };
        groups.set(key, group);
      }
      const geometry = node.geometry.clone();
      for (const name of Object.keys(geometry.morphAttributes)) delete geometry.morphAttributes[name];
      geometry.clearGroups();
      geometry.applyMatrix4(node.matrixWorld);
      if (node.isMesh && node.matrixWorld.determinant() < 0) flipWinding(geometry);
      group.geometries.push(geometry);
    });
  }
  const batch = new THREE.Group();
  batch.name = "lote";
  for (const { node, geometries } of groups.values()) {
    const merged = geometries.length === 1 ? geometries[0] : mergeGeometries(geometries, false);
    if (geometries.length > 1) for (const g of geometries) g.dispose();
    if (!merged) continue;
    const drawn = node.isMesh ? new THREE.Mesh(merged, node.material) : new THREE.LineSegments(merged, node.material);
    drawn.castShadow = node.castShadow;
    drawn.receiveShadow = node.receiveShadow;
    drawn.renderOrder = node.renderOrder;
    if (node.userData.outline) drawn.userData.outline = true;
    drawn.raycast = () => {};
    drawn.matrixAutoUpdate = false;
    batch.add(drawn);
  }
  return batch;
}

function disposeBatch(batch) {
  batch.traverse((node) => node.geometry?.dispose());
}

/**
 * @param {THREE.Group} batchRoot where the batches go (a sibling of the object roots)
 */
export function createBatches(batchRoot) {
  /** @type {Map<number, {signature: string, batch: THREE.Group}>} */
  let chunks = new Map();
  let chunkCount = 1;
  const live = new Set();

  /**
   * Brings the batches in line with the roots (in document order). Only chunks whose roots,
   * visibility or live state changed are merged again.
   * @param {{id: string, root: THREE.Object3D}[]} entries
   */
  function update(entries) {
    chunkCount = chunkCountFor(entries.length);
    const members = new Map();
    for (const entry of entries) {
      const direct = drawnDirectly(entry.root) || live.has(entry.id);
      setLayers(entry.root, direct);
      if (direct || !entry.root.visible) continue;
      const c = chunkOf(entry.id, chunkCount);
      if (!members.has(c)) members.set(c, []);
      members.get(c).push(entry);
    }
    const next = new Map();
    let merged = 0;
    for (const [c, list] of members) {
      const signature = list.map((e) => e.root.uuid).join(",");
      const old = chunks.get(c);
      if (old && old.signature === signature) {
        next.set(c, old);
        chunks.delete(c);
        continue;
      }
      next.set(c, { signature, batch: mergeChunk(list.map((e) => e.root)) });
      merged += 1;
    }
    for (const { batch } of chunks.values()) disposeBatch(batch);
    chunks = next;
    batchRoot.clear();
    for (const { batch } of chunks.values()) batchRoot.add(batch);
    return merged;
  }

  return {
    update,
    /** Objects drawn directly (the one on the gizmo); takes effect at the next update. */
    setLive(ids) {
      live.clear();
      for (const id of ids) live.add(id);
    },
    isLive: (id) => live.has(id),
    clear() {
      for (const { batch } of chunks.values()) disposeBatch(batch);
      chunks = new Map();
      batchRoot.clear();
    },
  };
}
