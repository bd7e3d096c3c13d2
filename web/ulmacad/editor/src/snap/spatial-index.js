// Spatial index of the snap search, so that each pointer move looks only at the entities near the
// cursor instead of the whole drawing.
//
// A uniform grid sized by the density of the drawing: its cell is the median size of what is
// indexed and its span the region where most entities lie, so a few stray or huge entities change
// neither (the grid is clamped: whatever lies beyond it is filed in the border cells, and what
// spans many cells is kept in a list checked at every query). An entity is filed by the parts it
// can be snapped on: a circle or an arc by its own extent, where only points near its ring count,
// and, apart, by its centre, which for a flat arc lies far away; every other entity by its snap
// bounds.
//
// Lines are also kept in flat arrays, because apparent intersections reach the first lines of the
// list wherever they lie.
//
// The index also keeps what the search derives per entity (its exact curve), computed once per
// build. It holds geometry only: visibility (hidden layers, paper space, annotation switch) and
// exclusions are decided at query time, so hiding a layer never requires a rebuild. Entity records
// are live objects edited in place by other tools, so the owner must call `invalidate` (or pass a
// new revision to `sync`) after any change of the drawing.
import { entitySnapBounds, kindOf } from "../core/entity-kinds.js";
import { angleOnArc } from "../core/plane-geometry.js";

/** [a, b] of an entity that snaps as a straight line (extension, apparent intersection), or null. */
function snapLineOf(e) {
  const kind = e && kindOf(e.type);
  return kind && kind.snapLine ? kind.snapLine(e) : null;
}

function curveOf(e) {
  const kind = e && kindOf(e.type);
  return kind && kind.curve ? (kind.curve(e) ?? null) : null;
}

/** Parts spanning more cells than this along an axis are kept in a list checked every query. */
const MAX_SPAN_CELLS = 64;
/** Lines appended since the last build are checked one by one, at most this many. */
const MAX_EXTRA = 256;

/** True for a curve with one radius: its snap candidates off the centre all lie on its ring. */
const isRound = (curve) => !!curve && (curve.kind === "arc" || curve.kind === "circle");

/**
 * Boxes [minX, minY, maxX, maxY, …] an entity is filed by (see the head of the file), or null.
 * `curve` is the entity's exact curve, when it has one. For a circle or an arc the first box is
 * that of its ring and the second its centre.
 */
export function snapParts(e, curve) {
  if (curve && curve.kind === "circle") {
    const { c, r } = curve;
    return [c.x - r, c.y - r, c.x + r, c.y + r, c.x, c.y, c.x, c.y];
  }
  if (curve && curve.kind === "arc") {
    const { c, r, start, sweep } = curve;
    const xs = [];
    const ys = [];
    const add = (a) => {
      xs.push(c.x + r * Math.cos(a));
      ys.push(c.y + r * Math.sin(a));
    };
    add(start);
    add(start + sweep);
    for (let k = 0; k < 4; k++) if (angleOnArc((k * Math.PI) / 2, start, sweep)) add((k * Math.PI) / 2);
    for (const p of e.pts.slice(0, 3)) {
      xs.push(p.x);
      ys.push(p.y);
    }
    return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys), c.x, c.y, c.x, c.y];
  }
  return entitySnapBounds(e);
}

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
    if (this.dirty || objects !== this.objects || objects.length < this.length || this.extra.length > MAX_EXTRA) {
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
    this.curves.length = n;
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

  /** The exact curve of entity `i` (circle, arc, ellipse) or null, worked out once per build. */
  curve(i) {
    let c = this.curves[i];
    if (c === undefined) c = this.curves[i] = curveOf(this.objects[i]);
    return c;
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
    this.curves = new Array(n);

    // parts: flat boxes with their entity, filed in the grid below
    let partBoxes = new Float64Array(4 * n + 64);
    let partOwner = new Int32Array(n + 16);
    let partRing = new Uint8Array(n + 16);
    let parts = 0;
    const lineIdx = [];
    for (let i = 0; i < n; i++) {
      const e = objects[i];
      const curve = e && kindOf(e.type)?.curve ? this.curve(i) : null;
      // the parts of a round curve make up its snap bounds (its ring's extent and its centre)
      const own = isRound(curve) ? snapParts(e, curve) : entitySnapBounds(e);
      if (!own) continue;
      hasBounds[i] = 1;
      const o = 4 * i;
      bounds[o] = own[0];
      bounds[o + 1] = own[1];
      bounds[o + 2] = own[2];
      bounds[o + 3] = own[3];
      for (let k = 4; k < own.length; k += 4) {
        bounds[o] = Math.min(bounds[o], own[k]);
        bounds[o + 1] = Math.min(bounds[o + 1], own[k + 1]);
        bounds[o + 2] = Math.max(bounds[o + 2], own[k + 2]);
        bounds[o + 3] = Math.max(bounds[o + 3], own[k + 3]);
      }
      for (let k = 0; k < own.length; k += 4) {
        if (parts + 1 > partOwner.length) {
          const boxes = new Float64Array(partBoxes.length * 2);
          boxes.set(partBoxes);
          partBoxes = boxes;
          const owners = new Int32Array(partOwner.length * 2);
          owners.set(partOwner);
          partOwner = owners;
          const rings = new Uint8Array(partRing.length * 2);
          rings.set(partRing);
          partRing = rings;
        }
        for (let c = 0; c < 4; c++) partBoxes[4 * parts + c] = own[k + c];
        partRing[parts] = k === 0 && isRound(curve) ? 1 : 0;
        partOwner[parts++] = i;
      }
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
    if (!parts) return;
    const grid = gridFor(partBoxes, parts);
    const { cell, originX, originY, gx, gy } = grid;
    Object.assign(this, grid);
    this.partBoxes = partBoxes;
    this.partOwner = partOwner;
    this.partRing = partRing;

    // Two passes into one flat array: count per cell, then fill (cell c owns start[c]..start[c+1]).
    const cellOf = (v, origin, count) => Math.min(count - 1, Math.max(0, Math.floor((v - origin) / cell)));
    const start = new Int32Array(gx * gy + 1);
    const spans = new Int32Array(4 * parts);
    const large = [];
    for (let p = 0; p < parts; p++) {
      const o = 4 * p;
      const x0 = cellOf(partBoxes[o], originX, gx);
      const y0 = cellOf(partBoxes[o + 1], originY, gy);
      const x1 = cellOf(partBoxes[o + 2], originX, gx);
      const y1 = cellOf(partBoxes[o + 3], originY, gy);
      if (x1 - x0 > MAX_SPAN_CELLS || y1 - y0 > MAX_SPAN_CELLS) {
        large.push(p);
        spans[o] = -1;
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
    for (let p = 0; p < parts; p++) {
      const o = 4 * p;
      if (spans[o] < 0) continue;
      for (let x = spans[o]; x <= spans[o + 2]; x++) {
        for (let y = spans[o + 1]; y <= spans[o + 3]; y++) items[fill[x * gy + y]++] = p;
      }
    }
    this.large = large;
    this.cellStart = start;
    this.items = items;
  }

  /**
   * Indices, ascending, of the entities with a snap part within `radius` of (x, y), and perhaps a
   * few more whose snap bounds come that near. Returns a view on a reused buffer: copy it before
   * the next query if it must be kept.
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
    const { stamp, bounds, hits, cell, gx, gy, cellStart, items, partBoxes, partOwner, partRing } = this;
    const mark = this.stampValue;
    const within = (b, o) =>
      b[o] - radius <= x && x <= b[o + 2] + radius && b[o + 1] - radius <= y && y <= b[o + 3] + radius;
    // an entity by its snap bounds (those appended since the build, or every one far out)
    const take = (i) => {
      if (stamp[i] === mark) return;
      stamp[i] = mark;
      if (within(bounds, 4 * i)) hits[count++] = i;
    };
    // an entity by one of its parts: found once any part is near
    const takePart = (p) => {
      const i = partOwner[p];
      if (stamp[i] === mark || !within(partBoxes, 4 * p)) return;
      if (partRing[p]) {
        const { c, r } = this.curve(i);
        if (Math.abs(Math.hypot(x - c.x, y - c.y) - r) > radius) return;
      }
      stamp[i] = mark;
      hits[count++] = i;
    };
    for (let k = 0; k < this.extra.length; k++) take(this.extra[k]);
    for (let k = 0; k < this.large.length; k++) takePart(this.large[k]);
    if (gx) {
      const x0 = Math.min(gx - 1, Math.max(0, Math.floor((x - radius - this.originX) / cell)));
      const x1 = Math.min(gx - 1, Math.max(0, Math.floor((x + radius - this.originX) / cell)));
      const y0 = Math.min(gy - 1, Math.max(0, Math.floor((y - radius - this.originY) / cell)));
      const y1 = Math.min(gy - 1, Math.max(0, Math.floor((y + radius - this.originY) / cell)));
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > Math.max(64, n / 4)) {
        // zoomed far out: the radius covers most of the drawing, a straight pass is cheaper
        for (let i = 0; i < n; i++) if (this.hasBounds[i]) take(i);
        return hits.subarray(0, count).sort();
      }
      for (let cx = x0; cx <= x1; cx++) {
        for (let cy = y0; cy <= y1; cy++) {
          const c = cx * gy + cy;
          for (let k = cellStart[c]; k < cellStart[c + 1]; k++) takePart(items[k]);
        }
      }
    }
    return hits.subarray(0, count).sort();
  }
}

/**
 * The grid: cell = twice the median part size (never so small that the grid holds many more cells
 * than parts), spanning the region that holds all but the outermost thousandth of the parts' centres
 * on each side.
 */
function gridFor(boxes, parts) {
  const step = Math.max(1, Math.floor(parts / 4096));
  const sizes = [];
  const xs = [];
  const ys = [];
  for (let p = 0; p < parts; p += step) {
    const o = 4 * p;
    sizes.push(Math.max(boxes[o + 2] - boxes[o], boxes[o + 3] - boxes[o + 1]));
    xs.push((boxes[o] + boxes[o + 2]) / 2);
    ys.push((boxes[o + 1] + boxes[o + 3]) / 2);
  }
  const sorted = (v) => Float64Array.from(v).sort();
  const quantile = (v, q) => v[Math.min(v.length - 1, Math.max(0, Math.floor(q * (v.length - 1))))];
  const sx = sorted(xs);
  const sy = sorted(ys);
  const originX = quantile(sx, 0.001);
  const originY = quantile(sy, 0.001);
  const w = Math.max(quantile(sx, 0.999) - originX, 1e-9);
  const h = Math.max(quantile(sy, 0.999) - originY, 1e-9);
  // twice the median size: an entity falls in about two cells, a cell holds a handful
  let cell = Math.max(2 * quantile(sorted(sizes), 0.5), Math.max(w, h) / 4096, 1e-9);
  while (Math.ceil(w / cell) * Math.ceil(h / cell) > 2 * parts + 16) cell *= 1.5;
  return { cell, originX, originY, gx: Math.max(1, Math.ceil(w / cell)), gy: Math.max(1, Math.ceil(h / cell)) };
}
