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
 * What the direct path needs to know of `nodes` (attribute names, indexed or not, vertex and
 * index counts), or null when an attribute is of a kind it does not write.
 */
function directLayout(nodes, isMesh, first = nodes[0].geometry) {
  const names = Object.keys(first.attributes);
  const indexed = first.index !== null;
  let vertices = 0;
  let indices = 0;
  for (const { geometry } of nodes) {
    if (Object.keys(geometry.morphAttributes).length > 0 || (geometry.index !== null) !== indexed) return null;
    if (indexed && !(geometry.index.array instanceof Uint16Array || geometry.index.array instanceof Uint32Array))
      return null;
    if (Object.keys(geometry.attributes).length !== names.length) return null;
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
  return { names, indexed, vertices, indices };
}

/**
 * Writes the nodes' geometries in world space into the arrays `out` (by attribute name) and
 * `index`, from vertex `base` and index slot `at` on.
 */
function writeNodes(nodes, isMesh, names, out, index, base, at) {
  const normalMatrix = new THREE.Matrix3();
  const indexed = index !== null;
  for (const node of nodes) {
    const { geometry, matrixWorld } = node;
    const count = geometry.attributes.position.count;
    const flip = isMesh && matrixWorld.determinant() < 0;
    // Vertex k of the node goes to slot `order(k)`: a mirrored, unindexed mesh turns its
    // triangles inside out by swapping their last two vertices.
    const swap = flip && !indexed;
    const order = swap ? (k) => k + (k % 3 === 1 ? 1 : k % 3 === 2 ? -1 : 0) : (k) => k;
    const e = matrixWorld.elements;
    const p = geometry.attributes.position.array;
    const P = out.position;
    const [e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15] = e;
    // Placements are affine (no projective row): the division by w is then left out.
    const affine = e3 === 0 && e7 === 0 && e11 === 0 && e15 === 1;
    for (let k = 0; k < count; k++) {
      const x = p[k * 3];
      const y = p[k * 3 + 1];
      const z = p[k * 3 + 2];
      const o = (base + (swap ? order(k) : k)) * 3;
      if (affine) {
        P[o] = e0 * x + e4 * y + e8 * z + e12;
        P[o + 1] = e1 * x + e5 * y + e9 * z + e13;
        P[o + 2] = e2 * x + e6 * y + e10 * z + e14;
      } else {
        const w = 1 / (e3 * x + e7 * y + e11 * z + e15);
        P[o] = (e0 * x + e4 * y + e8 * z + e12) * w;
        P[o + 1] = (e1 * x + e5 * y + e9 * z + e13) * w;
        P[o + 2] = (e2 * x + e6 * y + e10 * z + e14) * w;
      }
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
        const o = (base + (swap ? order(k) : k)) * 3;
        N[o] = nx;
        N[o + 1] = ny;
        N[o + 2] = nz;
      }
    }
    for (const name of names) {
      if (!COPIED_AS_IS.has(name)) continue;
      const size = geometry.attributes[name].itemSize;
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
}

/**
 * The nodes' geometries in world space, merged into one, written straight into the merged arrays
 * (no copy per node). Returns null when an attribute is of a kind this path does not write (then
 * `mergeCopies` merges them). Exported, with `mergeCopies`, for the test that holds them equal.
 */
export function mergeDirect(nodes, isMesh) {
  const layout = directLayout(nodes, isMesh);
  if (!layout) return null;
  const { names, indexed, vertices, indices } = layout;
  const first = nodes[0].geometry;
  const out = {};
  for (const name of names) out[name] = new Float32Array(vertices * first.attributes[name].itemSize);
  const index = indexed ? new (vertices > 65535 ? Uint32Array : Uint16Array)(indices) : null;
  writeNodes(nodes, isMesh, names, out, index, 0, 0);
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

/** A root's batchable nodes by batch key, in the order the merge writes them. */
function nodesByKey(root) {
  root.updateWorldMatrix(true, true);
  const nodes = [];
  batchNodes(root, nodes);
  const byKey = new Map();
  for (const node of nodes) {
    const key = batchKey(node);
    let list = byKey.get(key);
    if (!list) byKey.set(key, (list = []));
    list.push(node);
  }
  return byKey;
}

const vertexCount = (nodes) => nodes.reduce((n, node) => n + node.geometry.attributes.position.count, 0);
const indexCount = (nodes) => nodes.reduce((n, node) => n + (node.geometry.index?.count ?? 0), 0);

/**
 * Merges the batchable nodes of the chunk's objects (`members`: id → root) into one group of
 * batch meshes and line sets. The group remembers where each object's vertices went
 * (`userData.spans`: id → key → span), so that an object whose rebuilt root has the same
 * vertex and index counts is written again in place (`patchChunk`).
 */
function mergeChunk(members, edges) {
  const groups = new Map();
  for (const [id, root] of members) {
    for (const [key, nodes] of nodesByKey(root)) {
      let group = groups.get(key);
      if (!group) {
        group = { node: nodes[0], nodes: [], owners: [] };
        groups.set(key, group);
      }
      group.owners.push({ id, from: group.nodes.length, count: nodes.length });
      group.nodes.push(...nodes);
    }
  }
  const batch = new THREE.Group();
  batch.name = "lote";
  /** @type {Map<string, Map<string, {drawn: THREE.Object3D, vertex: number, vertices: number, index: number, indices: number}>>} */
  const spans = new Map();
  for (const [key, { node, nodes, owners }] of groups) {
    const isMesh = Boolean(node.isMesh);
    const direct = mergeDirect(nodes, isMesh);
    const merged = direct ?? mergeCopies(nodes, isMesh);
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
    if (!direct) continue;
    let vertex = 0;
    let index = 0;
    for (const { id, from, count } of owners) {
      const own = nodes.slice(from, from + count);
      const span = { drawn, vertex, vertices: vertexCount(own), index, indices: indexCount(own) };
      vertex += span.vertices;
      index += span.indices;
      let byKey = spans.get(id);
      if (!byKey) spans.set(id, (byKey = new Map()));
      byKey.set(key, span);
    }
  }
  batch.userData.spans = spans;
  return batch;
}

/**
 * Writes the rebuilt root of object `id` over its old vertices in the chunk's batch, when the new
 * root fills exactly the same spans (same batch keys, vertex and index counts): a move or a
 * change of size costs that object only. Returns false when the chunk must be merged again.
 */
function patchChunk(batch, id, root) {
  const spans = batch.userData.spans?.get(id);
  if (!spans) return false;
  const byKey = nodesByKey(root);
  if (byKey.size !== spans.size) return false;
  for (const [key, nodes] of byKey) {
    const span = spans.get(key);
    if (!span || vertexCount(nodes) !== span.vertices || indexCount(nodes) !== span.indices) return false;
    const geometry = span.drawn.geometry;
    const layout = directLayout(nodes, Boolean(span.drawn.isMesh), geometry);
    if (!layout || layout.indexed !== (geometry.index !== null)) return false;
  }
  for (const [key, nodes] of byKey) {
    const span = spans.get(key);
    const geometry = span.drawn.geometry;
    const names = Object.keys(geometry.attributes);
    const out = {};
    for (const name of names) out[name] = geometry.attributes[name].array;
    const index = geometry.index ? geometry.index.array : null;
    writeNodes(nodes, Boolean(span.drawn.isMesh), names, out, index, span.vertex, span.index);
    for (const name of names) {
      const attribute = geometry.attributes[name];
      attribute.addUpdateRange(span.vertex * attribute.itemSize, span.vertices * attribute.itemSize);
      attribute.needsUpdate = true;
    }
    if (geometry.index && span.indices > 0) {
      geometry.index.addUpdateRange(span.index, span.indices);
      geometry.index.needsUpdate = true;
    }
    // The bounds that culling and shadows use are found again from the written vertices.
    geometry.boundingBox = null;
    geometry.boundingSphere = null;
  }
  return true;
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
  /** Objects rebuilt in their chunk since the last flush, to be written over their old spans. */
  const patches = new Set();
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
    if (old && old.visible && !old.direct && visible && !direct && old.chunk === chunkOf(id, chunkCount)) {
      // The same object, drawn through the same chunk by a new root: tried in place first.
      membersOf(old.chunk).set(id, root);
      patches.add(id);
      entries.set(id, { root, visible, direct, chunk: old.chunk });
      return;
    }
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
    let patched = 0;
    for (const id of patches) {
      const entry = entries.get(id);
      if (!entry || !entry.visible || entry.direct || dirty.has(entry.chunk)) continue;
      const batch = batches.get(entry.chunk);
      if (batch && patchChunk(batch, id, entry.root)) patched += 1;
      else dirty.add(entry.chunk);
    }
    patches.clear();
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
      const batch = mergeChunk(list, edges);
      batches.set(chunk, batch);
      batchRoot.add(batch);
      merged += 1;
    }
    dirty.clear();
    return { merged, patched };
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
      patches.clear();
      batchRoot.clear();
    },
  };
}
