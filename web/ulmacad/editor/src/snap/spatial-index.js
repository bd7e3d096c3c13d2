// Uniform-grid index over entity bounds so the snap search at each pointer move looks only at the
// entities near the cursor instead of the whole drawing. Lines are also kept in flat arrays
// because two snap kinds (extension, apparent intersection) reach lines far from the cursor.
//
// The index holds geometry only: visibility (hidden layers, paper space, annotation switch) and
// exclusions are decided at query time, so hiding a layer never requires a rebuild. Entity records
// are live objects edited in place by other tools, so the owner must call `invalidate` (or pass a
// new revision to `sync`) after any change of the drawing.
import { entityBounds, isPoint } from "./geometry.js";

/** Entities spanning more cells than this along an axis are kept in a list checked every query. */
const MAX_SPAN_CELLS = 64;
const AXIS_CELLS_LIMIT = 1 << 25;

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
    this.bounds = new Float64Array(4 * n);
    this.hasBounds = new Uint8Array(n);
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
      const b = entityBounds(e);
      if (!b) continue;
      this.hasBounds[i] = 1;
      this.bounds.set(b, 4 * i);
      if (b[0] < minX) minX = b[0];
      if (b[1] < minY) minY = b[1];
      if (b[2] > maxX) maxX = b[2];
      if (b[3] > maxY) maxY = b[3];
      if (i % 7 === 0) sizes.push(Math.max(b[2] - b[0], b[3] - b[1]));
      if (e.type === "line" && isPoint(e.a) && isPoint(e.b)) lineIdx.push(i);
    }

    this.lineIndex = Int32Array.from(lineIdx);
    this.lineCoords = new Float64Array(4 * lineIdx.length);
    lineIdx.forEach((i, k) => {
      const e = objects[i];
      this.lineCoords.set([e.a.x, e.a.y, e.b.x, e.b.y], 4 * k);
    });

    this.cells = new Map();
    this.large = [];
    if (!(minX <= maxX)) {
      this.cell = 1;
      this.originX = 0;
      this.originY = 0;
      return;
    }
    // A cell about the size of a typical entity, but never so small that the occupied area needs
    // far more cells than there are entities.
    sizes.sort((a, b) => a - b);
    const typical = sizes[sizes.length >> 1] || 0;
    const spread = Math.max(maxX - minX, maxY - minY, 1e-9);
    const cell = Math.max(typical, spread / Math.max(1, Math.sqrt(n) * 2), spread / AXIS_CELLS_LIMIT, 1e-9);
    this.cell = cell;
    this.originX = minX;
    this.originY = minY;
    for (let i = 0; i < n; i++) {
      if (!this.hasBounds[i]) continue;
      const o = 4 * i;
      const x0 = Math.floor((this.bounds[o] - minX) / cell);
      const y0 = Math.floor((this.bounds[o + 1] - minY) / cell);
      const x1 = Math.floor((this.bounds[o + 2] - minX) / cell);
      const y1 = Math.floor((this.bounds[o + 3] - minY) / cell);
      if (x1 - x0 > MAX_SPAN_CELLS || y1 - y0 > MAX_SPAN_CELLS) {
        this.large.push(i);
        continue;
      }
      for (let x = x0; x <= x1; x++) {
        for (let y = y0; y <= y1; y++) {
          const key = x * AXIS_CELLS_LIMIT + y;
          const list = this.cells.get(key);
          if (list) list.push(i);
          else this.cells.set(key, [i]);
        }
      }
    }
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
    const stamp = this.stamp;
    const mark = this.stampValue;
    const bounds = this.bounds;
    const hits = this.hits;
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
    const cell = this.cell;
    const x0 = Math.floor((x - radius - this.originX) / cell);
    const x1 = Math.floor((x + radius - this.originX) / cell);
    const y0 = Math.floor((y - radius - this.originY) / cell);
    const y1 = Math.floor((y + radius - this.originY) / cell);
    const cellCount = (x1 - x0 + 1) * (y1 - y0 + 1);
    if (cellCount > Math.max(64, n / 4)) {
      // Zoomed far out: the radius covers most of the drawing, a straight pass is cheaper.
      for (let i = 0; i < n; i++) if (this.hasBounds[i]) take(i);
    } else {
      for (let cx = x0; cx <= x1; cx++) {
        if (cx < 0 || cx >= AXIS_CELLS_LIMIT) continue;
        for (let cy = y0; cy <= y1; cy++) {
          if (cy < 0 || cy >= AXIS_CELLS_LIMIT) continue;
          const list = this.cells.get(cx * AXIS_CELLS_LIMIT + cy);
          if (list) for (let k = 0; k < list.length; k++) take(list[k]);
        }
      }
      for (let k = 0; k < this.large.length; k++) take(this.large[k]);
    }
    return hits.subarray(0, count).sort();
  }
}
