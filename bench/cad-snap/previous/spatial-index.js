// The snap search as it stood before the index sized by entity density (a grid sized from the
// drawing's extents, curves worked out at every query, extensions over every line of the drawing),
// kept unchanged as the reference that bench/cad-snap measures the editor's search against.
// Uniform-grid index over entity bounds so the snap search at each pointer move looks only at the
// entities near the cursor instead of the whole drawing. Lines are also kept in flat arrays
// because two snap kinds (extension, apparent intersection) reach lines far from the cursor.
//
// The index holds geometry only: visibility (hidden layers, paper space, annotation switch) and
// exclusions are decided at query time, so hiding a layer never requires a rebuild. Entity records
// are live objects edited in place by other tools, so the owner must call `invalidate` (or pass a
// new revision to `sync`) after any change of the drawing.
import { entitySnapBounds, kindOf } from "../../../web/ulmacad/editor/src/core/entity-kinds.js";

/** [a, b] of an entity that snaps as a straight line (extension, apparent intersection), or null. */
function snapLineOf(e) {
  const kind = e && kindOf(e.type);
  return kind && kind.snapLine ? kind.snapLine(e) : null;
}

/** Entities spanning more cells than this along an axis are kept in a list checked every query. */
const MAX_SPAN_CELLS = 64;

export class SnapIndex {
  constructor() {
    this.objects = null;
    this.revision = undefined;
    this.length = -1;
    this.dirty = true;
  }

  invalidate() {
    this.dirty = true;
  }

  /**
   * Takes entities appended at the end of the indexed list without a rebuild (the usual drawing
   * step); they are checked at every query until the next rebuild. The caller vouches that nothing
   * else changed since the last `sync`.
   */
  append(objects, revision) {
    if (this.dirty || objects !== this.objects || objects.length < this.length || this.extra.length > 256) {
      this.dirty = true;
      return;
    }
    const n = objects.length;
    const grow = (arr, size) => {
      const next = new arr.constructor(size);
      next.set(arr.subarray(0, Math.min(arr.length, size)));
      return next;
    };
    this.bounds = grow(this.bounds, 4 * n);
    this.hasBounds = grow(this.hasBounds, n);
    this.stamp = grow(this.stamp, n);
    this.hits = new Int32Array(n);
    const lines = [];
    for (let i = this.length; i < n; i++) {
      const e = objects[i];
      const b = entitySnapBounds(e);
      if (!b) continue;
      this.bounds.set(b, 4 * i);
      this.hasBounds[i] = 2;
      this.extra.push(i);
      if (snapLineOf(e)) lines.push(i);
    }
    if (lines.length) {
      const k0 = this.lineIndex.length;
      this.lineIndex = grow(this.lineIndex, k0 + lines.length);
      this.lineCoords = grow(this.lineCoords, 4 * (k0 + lines.length));
      lines.forEach((i, k) => {
        const [a, b] = snapLineOf(objects[i]);
        this.lineIndex[k0 + k] = i;
        this.lineCoords.set([a.x, a.y, b.x, b.y], 4 * (k0 + k));
      });
    }
    this.length = n;
    this.revision = revision;
  }

  /** Rebuilds when the list, its length or the caller's revision changed, or after `invalidate`. */
  sync(objects, revision) {
    if (!this.dirty && objects === this.objects && revision === this.revision && objects.length === this.length) return;
    this.build(objects);
    this.revision = revision;
  }

  build(objects) {
    const n = objects.length;
    this.objects = objects;
    this.length = n;
    this.dirty = false;
    const bounds = new Float64Array(4 * n);
    const hasBounds = new Uint8Array(n);
    this.bounds = bounds;
    this.hasBounds = hasBounds;
    this.stamp = new Uint32Array(n);
    this.stampValue = 0;
    this.hits = new Int32Array(n);

    const lineIdx = [];
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    const sizes = [];
    for (let i = 0; i < n; i++) {
      const e = objects[i];
      const b = entitySnapBounds(e);
      if (!b) continue;
      hasBounds[i] = 1;
      bounds.set(b, 4 * i);
      if (b[0] < minX) minX = b[0];
      if (b[1] < minY) minY = b[1];
      if (b[2] > maxX) maxX = b[2];
      if (b[3] > maxY) maxY = b[3];
      if (i % 7 === 0) sizes.push(Math.max(b[2] - b[0], b[3] - b[1]));
      if (snapLineOf(e)) lineIdx.push(i);
    }

    this.lineIndex = Int32Array.from(lineIdx);
    this.lineCoords = new Float64Array(4 * lineIdx.length);
    for (let k = 0; k < lineIdx.length; k++) {
      const [a, b] = snapLineOf(objects[lineIdx[k]]);
      this.lineCoords.set([a.x, a.y, b.x, b.y], 4 * k);
    }

    this.large = [];
    this.extra = [];
    this.gx = 0;
    this.gy = 0;
    if (!(minX <= maxX)) return;
    // A cell about the size of a typical entity, but never so small that the grid holds many
    // more cells than there are entities.
    sizes.sort((a, b) => a - b);
    const typical = sizes[sizes.length >> 1] || 0;
    const w = Math.max(maxX - minX, 1e-9);
    const h = Math.max(maxY - minY, 1e-9);
    let cell = Math.max(typical, Math.sqrt((w * h) / Math.max(1, n)), Math.max(w, h) / 4096, 1e-9);
    while (Math.ceil(w / cell) * Math.ceil(h / cell) > 4 * n + 16) cell *= 1.5;
    const gx = Math.max(1, Math.ceil(w / cell));
    const gy = Math.max(1, Math.ceil(h / cell));
    Object.assign(this, { cell, originX: minX, originY: minY, gx, gy });

    // Two passes into one flat array: count per cell, then fill (cell c owns start[c]..start[c+1]).
    const start = new Int32Array(gx * gy + 1);
    const spans = new Int32Array(4 * n);
    for (let i = 0; i < n; i++) {
      if (!hasBounds[i]) continue;
      const o = 4 * i;
      const x0 = Math.min(gx - 1, Math.floor((bounds[o] - minX) / cell));
      const y0 = Math.min(gy - 1, Math.floor((bounds[o + 1] - minY) / cell));
      const x1 = Math.min(gx - 1, Math.floor((bounds[o + 2] - minX) / cell));
      const y1 = Math.min(gy - 1, Math.floor((bounds[o + 3] - minY) / cell));
      if (x1 - x0 > MAX_SPAN_CELLS || y1 - y0 > MAX_SPAN_CELLS) {
        this.large.push(i);
        hasBounds[i] = 2;
        continue;
      }
      spans[o] = x0;
      spans[o + 1] = y0;
      spans[o + 2] = x1;
      spans[o + 3] = y1;
      for (let x = x0; x <= x1; x++) for (let y = y0; y <= y1; y++) start[x * gy + y + 1]++;
    }
    for (let c = 0; c < gx * gy; c++) start[c + 1] += start[c];
    const fill = start.slice(0, gx * gy);
    const items = new Int32Array(start[gx * gy]);
    for (let i = 0; i < n; i++) {
      if (hasBounds[i] !== 1) continue;
      const o = 4 * i;
      for (let x = spans[o]; x <= spans[o + 2]; x++) {
        for (let y = spans[o + 1]; y <= spans[o + 3]; y++) items[fill[x * gy + y]++] = i;
      }
    }
    this.cellStart = start;
    this.items = items;
  }

  /**
   * Indices, ascending, of entities whose bounds come within `radius` of (x, y). Returns a view on
   * a reused buffer: copy it before the next query if it must be kept.
   */
  near(x, y, radius) {
    const n = this.length;
    if (n <= 0) return new Int32Array(0);
    let count = 0;
    this.stampValue++;
    if (this.stampValue === 0xffffffff) {
      this.stamp.fill(0);
      this.stampValue = 1;
    }
    const { stamp, bounds, hits, hasBounds, cell, gx, gy, cellStart, items } = this;
    const mark = this.stampValue;
    const take = (i) => {
      if (stamp[i] === mark) return;
      stamp[i] = mark;
      const o = 4 * i;
      if (
        bounds[o] - radius <= x &&
        x <= bounds[o + 2] + radius &&
        bounds[o + 1] - radius <= y &&
        y <= bounds[o + 3] + radius
      ) {
        hits[count++] = i;
      }
    };
    if (!gx) {
      for (let k = 0; k < this.extra.length; k++) take(this.extra[k]);
      return hits.subarray(0, count).sort();
    }
    const x0 = Math.max(0, Math.floor((x - radius - this.originX) / cell));
    const x1 = Math.min(gx - 1, Math.floor((x + radius - this.originX) / cell));
    const y0 = Math.max(0, Math.floor((y - radius - this.originY) / cell));
    const y1 = Math.min(gy - 1, Math.floor((y + radius - this.originY) / cell));
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > Math.max(64, n / 4)) {
      // Zoomed far out: the radius covers most of the drawing, a straight pass is cheaper.
      for (let i = 0; i < n; i++) if (hasBounds[i]) take(i);
    } else {
      for (let cx = x0; cx <= x1; cx++) {
        for (let cy = y0; cy <= y1; cy++) {
          const c = cx * gy + cy;
          for (let k = cellStart[c]; k < cellStart[c + 1]; k++) take(items[k]);
        }
      }
      for (let k = 0; k < this.large.length; k++) take(this.large[k]);
      for (let k = 0; k < this.extra.length; k++) take(this.extra[k]);
    }
    return hits.subarray(0, count).sort();
  }
}
