// Drawing many objects cheaply: the meshes and outlines of the object roots are merged, per
// material, into a few batches per chunk of objects. The roots stay in the scene for picking,
// bounds and the gizmo but are drawn only through their batch; a chunk is merged again only when
// one of its objects changed. Figures that turn to the camera, labels and the object on the
// gizmo are drawn directly.
//
// The batches are told about one object at a time (`set`, `delete`), so a change costs the
// objects it touched and the chunks that hold them, never a walk over the whole scene.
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

/**
 * The nodes of a root that go into its batch: visible ones, and outlines even while the edges
 * are switched off (the batch's outline set shows or hides them all at once).
 */
function batchNodes(node, out) {
  if (!node.visible && !node.userData.outline) return;
  if (node.layers.isEnabled(PICK_LAYER) && !node.layers.isEnabled(0) && node.geometry?.attributes?.position) {
    out.push(node);
  }
  for (const child of node.children) batchNodes(child, out);
}

const COPIED_AS_IS = new Set(["uv", "uv1", "uv2", "uv3", "color"]);

/**
 * The nodes' geometries in world space, merged into one, written straight into the merged arrays
 * (no copy per node). Returns null when an attribute is of a kind this path does not write (then
 * `mergeCopies` merges them). Exported, with `mergeCopies`, for the test that holds them equal.
 */
export function mergeDirect(nodes, isMesh) {
  const first = nodes[0].geometry;
  const names = Object.keys(first.attributes);
  const indexed = first.index !== null;
  let vertices = 0;
  let indices = 0;
  for (const { geometry } of nodes) {
    if (Object.keys(geometry.morphAttributes).length > 0 || (geometry.index !== null) !== indexed) return null;
    if (indexed && !(geometry.index.array instanceof Uint16Array || geometry.index.array instanceof Uint32Array))
      return null;
    for (const name of names) {
      const a = geometry.attributes[name];
      const b = first.attributes[name];
      if (!a || a.isInterleavedBufferAttribute || !(a.array instanceof Float32Array)) return null;
      if (a.itemSize !== b.itemSize || a.normalized !== b.normalized) return null;
      if (name !== "position" && name !== "normal" && !COPIED_AS_IS.has(name)) return null;
    }
    if (names.includes("normal") && first.attributes.normal.itemSize !== 3) return null;
    if (first.attributes.position.itemSize !== 3) return null;
    vertices += geometry.attributes.position.count;
    if (indexed) indices += geometry.index.count;
    else if (isMesh && geometry.attributes.position.count % 3 !== 0) return null;
  }
  const out = {};
  for (const name of names) out[name] = new Float32Array(vertices * first.attributes[name].itemSize);
  const index = indexed ? new (vertices > 65535 ? Uint32Array : Uint16Array)(indices) : null;
  const normalMatrix = new THREE.Matrix3();
  let base = 0;
  let at = 0;
  for (const node of nodes) {
    const { geometry, matrixWorld } = node;
    const count = geometry.attributes.position.count;
    const flip = isMesh && matrixWorld.determinant() < 0;
    // Vertex k of the node goes to slot `order(k)`: a mirrored, unindexed mesh turns its
    // triangles inside out by swapping their last two vertices.
    const order = flip && !indexed ? (k) => k + (k % 3 === 1 ? 1 : k % 3 === 2 ? -1 : 0) : (k) => k;
    const e = matrixWorld.elements;
    const p = geometry.attributes.position.array;
    const P = out.position;
    for (let k = 0; k < count; k++) {
      const x = p[k * 3];
      const y = p[k * 3 + 1];
      const z = p[k * 3 + 2];
      const w = 1 / (e[3] * x + e[7] * y + e[11] * z + e[15]);
      const o = (base + order(k)) * 3;
      P[o] = (e[0] * x + e[4] * y + e[8] * z + e[12]) * w;
      P[o + 1] = (e[1] * x + e[5] * y + e[9] * z + e[13]) * w;
      P[o + 2] = (e[2] * x + e[6] * y + e[10] * z + e[14]) * w;
    }
    if (out.normal) {
      const n = normalMatrix.getNormalMatrix(matrixWorld).elements;
      const q = geometry.attributes.normal.array;
      const N = out.normal;
      for (let k = 0; k < count; k++) {
        const x = q[k * 3];
        const y = q[k * 3 + 1];
        const z = q[k * 3 + 2];
        let nx = n[0] * x + n[3] * y + n[6] * z;
        let ny = n[1] * x + n[4] * y + n[7] * z;
        let nz = n[2] * x + n[5] * y + n[8] * z;
        const length = Math.hypot(nx, ny, nz) || 1;
        nx /= length;
        ny /= length;
        nz /= length;
        const o = (base + order(k)) * 3;
        N[o] = nx;
        N[o + 1] = ny;
        N[o + 2] = nz;
      }
    }
    for (const name of names) {
      if (!COPIED_AS_IS.has(name)) continue;
      const size = first.attributes[name].itemSize;
      const source = geometry.attributes[name].array;
      if (!flip || indexed) out[name].set(source.subarray(0, count * size), base * size);
      else {
        for (let k = 0; k < count; k++) {
          const o = (base + order(k)) * size;
          for (let c = 0; c < size; c++) out[name][o + c] = source[k * size + c];
        }
      }
    }
    if (indexed) {
      const source = geometry.index.array;
      const n = geometry.index.count;
      for (let i = 0; i < n; i += 3) {
        index[at + i] = source[i] + base;
        index[at + i + 1] = source[flip ? i + 2 : i + 1] + base;
        index[at + i + 2] = source[flip ? i + 1 : i + 2] + base;
      }
      at += n;
    }
    base += count;
  }
  const merged = new THREE.BufferGeometry();
  for (const name of names) {
    const a = first.attributes[name];
    merged.setAttribute(name, new THREE.BufferAttribute(out[name], a.itemSize, a.normalized));
  }
  if (index) merged.setIndex(new THREE.BufferAttribute(index, 1));
  return merged;
}

/** The general path: each node's geometry copied, moved to world space, then merged by three. */
export function mergeCopies(nodes, isMesh) {
  const geometries = nodes.map((node) => {
    const geometry = node.geometry.clone();
    for (const name of Object.keys(geometry.morphAttributes)) delete geometry.morphAttributes[name];
    geometry.clearGroups();
    geometry.applyMatrix4(node.matrixWorld);
    if (isMesh && node.matrixWorld.determinant() < 0) flipWinding(geometry);
    return geometry;
  });
  if (geometries.length === 1) return geometries[0];
  const merged = mergeGeometries(geometries, false);
  for (const g of geometries) g.dispose();
  return merged;
}

/** Merges the batchable nodes of `roots` into one group of batch meshes and line sets. */
function mergeChunk(roots, edges) {
  const groups = new Map();
  for (const root of roots) {
    root.updateWorldMatrix(true, true);
    const nodes = [];
    batchNodes(root, nodes);
    for (const node of nodes) {
      const key = batchKey(node);
      let group = groups.get(key);
      if (!group) {
        group = { node, nodes: [] };
        groups.set(key, group);
      }
      group.nodes.push(node);
    }
  }
  const batch = new THREE.Group();
  batch.name = "lote";
  for (const { node, nodes } of groups.values()) {
    const isMesh = Boolean(node.isMesh);
    const merged = mergeDirect(nodes, isMesh) ?? mergeCopies(nodes, isMesh);
    if (!merged) continue;
    const drawn = isMesh ? new THREE.Mesh(merged, node.material) : new THREE.LineSegments(merged, node.material);
    drawn.castShadow = node.castShadow;
    drawn.receiveShadow = node.receiveShadow;
    drawn.renderOrder = node.renderOrder;
    if (node.userData.outline) {
      drawn.userData.outline = true;
      drawn.visible = edges;
    }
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
  /** @type {Map<string, {root: THREE.Object3D, visible: boolean, direct: boolean, chunk: number}>} */
  const entries = new Map();
  /** Objects drawn through each chunk's batch: chunk → id → root. */
  let members = new Map();
  /** @type {Map<number, THREE.Group>} */
  const batches = new Map();
  const dirty = new Set();
  const live = new Set();
  let chunkCount = 1;
  let edges = true;

  function membersOf(chunk) {
    let list = members.get(chunk);
    if (!list) members.set(chunk, (list = new Map()));
    return list;
  }

  /**
   * Tells the batches that object `id` is drawn by `root` (a new root, or the same one) and
   * whether it is visible. Costs nothing when nothing about it changed.
   */
  function set(id, root, visible) {
    const direct = Boolean(drawnDirectly(root) || live.has(id));
    const old = entries.get(id);
    if (old && old.root === root && old.visible === visible && old.direct === direct) return;
    if (!old || old.root !== root || old.direct !== direct) setLayers(root, direct);
    if (old && old.visible && !old.direct) {
      members.get(old.chunk)?.delete(id);
      dirty.add(old.chunk);
    }
    const chunk = chunkOf(id, chunkCount);
    if (visible && !direct) {
      membersOf(chunk).set(id, root);
      dirty.add(chunk);
    }
    entries.set(id, { root, visible, direct, chunk });
  }

  /** The object is gone. */
  function remove(id) {
    const old = entries.get(id);
    if (!old) return;
    entries.delete(id);
    if (old.visible && !old.direct) {
      members.get(old.chunk)?.delete(id);
      dirty.add(old.chunk);
    }
  }

  /**
   * Merges again the chunks that changed since the last flush; returns how many. When the number
   * of chunks for the project's size changes, every object moves and every chunk is merged again.
   */
  function flush() {
    const count = chunkCountFor(entries.size);
    if (count !== chunkCount) {
      for (const chunk of batches.keys()) dirty.add(chunk);
      chunkCount = count;
      members = new Map();
      for (const [id, entry] of entries) {
        entry.chunk = chunkOf(id, count);
        if (entry.visible && !entry.direct) membersOf(entry.chunk).set(id, entry.root);
      }
      for (const chunk of members.keys()) dirty.add(chunk);
    }
    let merged = 0;
    for (const chunk of dirty) {
      const old = batches.get(chunk);
      if (old) {
        batchRoot.remove(old);
        disposeBatch(old);
        batches.delete(chunk);
      }
      const list = members.get(chunk);
      if (!list || list.size === 0) {
        members.delete(chunk);
        continue;
      }
      const batch = mergeChunk(list.values(), edges);
      batches.set(chunk, batch);
      batchRoot.add(batch);
      merged += 1;
    }
    dirty.clear();
    return merged;
  }

  return {
    set,
    delete: remove,
    flush,
    /** Objects drawn directly (the one on the gizmo); takes effect at the next flush. */
    setLive(ids) {
      const next = new Set(ids);
      const changed = [...live].filter((id) => !next.has(id)).concat([...next].filter((id) => !live.has(id)));
      live.clear();
      for (const id of next) live.add(id);
      for (const id of changed) {
        const entry = entries.get(id);
        if (entry) set(id, entry.root, entry.visible);
      }
      return changed.length > 0;
    },
    isLive: (id) => live.has(id),
    /** Shows or hides the outlines of every batch. */
    setEdges(on) {
      if (on === edges) return;
      edges = on;
      for (const batch of batches.values()) {
        for (const node of batch.children) if (node.userData.outline) node.visible = on;
      }
    },
    clear() {
      for (const batch of batches.values()) disposeBatch(batch);
      batches.clear();
      entries.clear();
      members = new Map();
      dirty.clear();
      batchRoot.clear();
    },
  };
}
