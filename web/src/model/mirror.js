// A shadow of the document as it was last committed, split into pieces (one per top-level object,
// one per member of the document and of the collaboration record). Comparing the live document
// with its shadow is a walk over values, far cheaper than serialising a large project, and pieces
// that did not change are shared between the states kept for undo, so fifty undo steps cost little
// more than the pieces they changed. The JSON text of a state is produced only when asked for.

import { isSafeKey, jsonCopy } from "./json.js";

/**
 * True only when `live` has the same JSON content as `shadow` (a `jsonCopy`), member order aside.
 * It may answer false for values with equal texts (NaN, members set to undefined); callers then
 * compare texts. Written for speed: it runs over the whole document on every change.
 */
export function sameJson(live, shadow) {
  if (live === shadow) return true;
  if (typeof live !== "object" || live === null || typeof shadow !== "object" || shadow === null) return false;
  if (Array.isArray(live)) {
    if (!Array.isArray(shadow) || live.length !== shadow.length) return false;
    for (let i = 0, n = live.length; i < n; i++) {
      const a = live[i];
      if (a !== shadow[i] && !(typeof a === "object" && a !== null && sameJson(a, shadow[i]))) return false;
    }
    return true;
  }
  if (Array.isArray(shadow)) return false;
  // Counting members both ways, without allocating key lists, proves the key sets equal.
  let count = 0;
  for (const key in live) {
    count++;
    const a = live[key];
    const b = shadow[key];
    if (a !== b && !(typeof a === "object" && a !== null && sameJson(a, b))) return false;
  }
  for (const key in shadow) if (key !== undefined) count--;
  return count === 0;
}

const isJsonVisible = (v) => v !== undefined && typeof v !== "function" && typeof v !== "symbol";

/** One piece: a shadow value and, once needed, its JSON text. */
class Leaf {
  constructor(shadow, text = null, id = undefined) {
    this.shadow = shadow;
    this.text = text;
    this.id = id;
  }
  get json() {
    this.text ??= JSON.stringify(this.shadow);
    return this.text;
  }
}

/** A list split into one piece per item (the top-level objects). */
class ListNode {
  constructor(leaves) {
    this.leaves = leaves;
  }
  get json() {
    this.text ??= "[" + this.leaves.map((leaf) => leaf.json).join(",") + "]";
    return this.text;
  }
}

/** A record split into one piece per member. */
class RecordNode {
  constructor(entries) {
    this.entries = entries;
    this.map = new Map(entries);
  }
  get json() {
    this.text ??= "{" + this.entries.map(([key, node]) => JSON.stringify(key) + ":" + node.json).join(",") + "}";
    return this.text;
  }
}

/** How the document is split: its members, the object list, the collaboration record's members. */
const SPLIT = { record: { objects: "list", collaboration70: "record" } };

function idOf(value) {
  return value !== null && typeof value === "object" && typeof value.id === "string" ? value.id : undefined;
}

function syncLeaf(live, previous, trusted) {
  if (!(previous instanceof Leaf)) return new Leaf(jsonCopy(live), null, idOf(live));
  if (trusted || sameJson(live, previous.shadow)) return previous;
  // Different values may still write the same text (NaN and null, members set to undefined).
  const text = JSON.stringify(live);
  if (previous.json === text) return previous;
  return new Leaf(jsonCopy(live), text, idOf(live));
}

function syncList(live, previous, trusted) {
  if (!Array.isArray(live)) return syncLeaf(live, previous, false);
  const old = previous instanceof ListNode ? previous.leaves : [];
  let byId = null;
  const leaves = new Array(live.length);
  for (let i = 0; i < live.length; i++) {
    const item = live[i];
    const id = idOf(item);
    let candidate = old[i];
    if (candidate !== undefined && candidate.id !== id) {
      if (byId === null) {
        byId = new Map();
        for (const leaf of old) if (leaf.id !== undefined && !byId.has(leaf.id)) byId.set(leaf.id, leaf);
      }
      candidate = id !== undefined ? byId.get(id) : undefined;
    }
    leaves[i] = syncLeaf(item, candidate, trusted && candidate !== undefined && id !== undefined);
  }
  const same =
    previous instanceof ListNode && leaves.length === old.length && leaves.every((leaf, i) => leaf === old[i]);
  return same ? previous : new ListNode(leaves);
}

function syncRecord(live, previous, split, trustObjects) {
  if (live === null || typeof live !== "object" || Array.isArray(live) || typeof live.toJSON === "function") {
    return syncLeaf(live, previous, false);
  }
  const old = previous instanceof RecordNode ? previous : null;
  const entries = [];
  for (const key of Object.keys(live)) {
    const value = live[key];
    if (!isJsonVisible(value) || !isSafeKey(key)) continue;
    const before = old?.map.get(key);
    const kind = split[key];
    const node =
      kind === "list"
        ? syncList(value, before, trustObjects)
        : kind === "record"
          ? syncRecord(value, before, {}, false)
          : syncLeaf(value, before, false);
    entries.push([key, node]);
  }
  const same =
    old !== null &&
    entries.length === old.entries.length &&
    entries.every(([k, n], i) => old.entries[i][0] === k && old.entries[i][1] === n);
  return same ? old : new RecordNode(entries);
}

/**
 * The state of `doc`, sharing every piece that is unchanged since `previous`. Throws on values JSON
 * refuses. With `trustObjects`, top-level objects whose id matches a piece of `previous` are taken
 * as unchanged without a look: only for a document known to match `previous` apart from its other
 * members (between two transactions, when only the change log was written).
 */
export function captureState(doc, previous = null, trustObjects = false) {
  return syncRecord(doc, previous, SPLIT.record, trustObjects);
}

/** The top-level object pieces of a state. */
export function objectLeaves(state) {
  const node = state instanceof RecordNode ? state.map.get("objects") : null;
  return node instanceof ListNode ? node.leaves : [];
}

/** Pieces present in one state and not the other: what a change touched among top-level objects. */
export function changedObjects(before, after) {
  const a = objectLeaves(before);
  const b = objectLeaves(after);
  // Most changes leave the list in place: only the positions that differ need a closer look.
  const onlyA = [];
  const onlyB = [];
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; i++) {
    if (a[i] === b[i]) continue;
    if (i < a.length) onlyA.push(a[i]);
    if (i < b.length) onlyB.push(b[i]);
  }
  const inA = new Set(onlyA);
  const inB = new Set(onlyB);
  return { before: onlyA.filter((leaf) => !inB.has(leaf)), after: onlyB.filter((leaf) => !inA.has(leaf)) };
}

function restoreNode(node, live, current) {
  if (node === current && live !== undefined) return live;
  if (node instanceof Leaf) return live !== undefined && sameJson(live, node.shadow) ? live : jsonCopy(node.shadow);
  if (node instanceof ListNode) {
    const items = Array.isArray(live) ? live : [];
    const currentLeaves = current instanceof ListNode ? current.leaves : [];
    const byLeaf = new Map();
    const byId = new Map();
    items.forEach((item, i) => {
      if (currentLeaves[i]) byLeaf.set(currentLeaves[i], item);
      const id = idOf(item);
      if (id !== undefined && !byId.has(id)) byId.set(id, item);
    });
    const used = new Set();
    return node.leaves.map((leaf) => {
      let value = byLeaf.get(leaf);
      if (value === undefined || used.has(value)) {
        const candidate = leaf.id !== undefined ? byId.get(leaf.id) : undefined;
        value =
          candidate !== undefined && !used.has(candidate) ? restoreNode(leaf, candidate, null) : jsonCopy(leaf.shadow);
      }
      if (value !== null && typeof value === "object") used.add(value);
      return value;
    });
  }
  const record = live !== null && typeof live === "object" && !Array.isArray(live) ? live : {};
  const out = {};
  for (const [key, child] of node.entries) {
    if (!isSafeKey(key)) continue;
    out[key] = restoreNode(child, record[key], current instanceof RecordNode ? current.map.get(key) : null);
  }
  return out;
}

/**
 * A live document equal to `state`, reusing the values of `live` that still match their piece.
 * `current` is the state `live` is known to match (pieces shared with it are reused without a check).
 */
export function restoreState(state, live, current = null) {
  return restoreNode(state, live, current);
}

/** The JSON text of a state, exactly as JSON.stringify would write the document. */
export function stateText(state) {
  return state.json;
}

/** Members of the document other than its objects whose pieces differ between two states. */
export function changedMembers(before, after) {
  const a = before instanceof RecordNode ? before.map : new Map();
  const b = after instanceof RecordNode ? after.map : new Map();
  const keys = new Set();
  for (const [key, node] of a) if (b.get(key) !== node) keys.add(key);
  for (const key of b.keys()) if (!a.has(key)) keys.add(key);
  keys.delete("objects");
  return keys;
}
