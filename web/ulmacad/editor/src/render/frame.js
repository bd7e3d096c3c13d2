// Painting the model-space entities of a frame. An index holds the draw order and each entity's
// box, so a frame culls what lies off screen with a few comparisons per entity. The index follows
// the changes of the drawing (`followChange`, `refreshRecords`): boxes and resolved styles move with
// their records, and only new or changed records are measured again; what the change covered on
// screen comes back as boxes to repaint.
//
// Outline entities of one style are stroked together even when other entities come between them
// in the draw order, as long as that cannot be seen: an entity of another style, or any painted
// entity, that comes later and overlaps (by screen tiles) an outline still waiting first has that
// outline stroked. So whatever overlaps keeps its order on screen; only strokes that touch no
// differently painted entity are gathered.
import { drawOrderIndices } from "../core/draw-order.js";
import { dimensionLine } from "../core/entity-geometry.js";
import { kindOf } from "../core/entity-kinds.js";
import { entitySpace, isPoint } from "../core/entity-records.js";
import { entityLayer } from "../core/layer-state.js";
import { removedIndices } from "../core/list-change.js";
import { entityBox } from "./bounds.js";
import { applyStroke, strokeStyleOf } from "./paint.js";

/** Screen pixels an entity may paint beyond its box: half the widest stroke, point arms, ticks. */
export const PAINT_MARGIN_PX = 10;
/** Dimension and leader texts are written in a 12-pixel font beside their geometry. */
export const LABEL_MARGIN_PX = 160;

export function createEntityIndex() {
  return {
    revision: -1,
    objects: null,
    count: 0, // records described; `boxes` may hold room for more
    order: new Int32Array(0), // a view on `orderRoom`
    orderRoom: new Int32Array(0),
    boxes: new Float64Array(0),
    ranked: 0, // entities whose rank is not their index (explicit rank, imported background fill)
    styles: [],
    styleKeys: [],
    styleSignature: null,
  };
}

/**
 * Text width estimate for culling only: one em per character is wider than any real font, so the
 * box never cuts a text that should show, and no glyph needs measuring to build the index.
 */
export function cullMeasure(text, font) {
  const size = Number((/(\d+(?:\.\d+)?)px/.exec(font) || [])[1]) || 10;
  return text.length * size;
}

const isRanked = (e) => !!e && (Number.isFinite(e.cadDrawOrder) || !!e.importedHatch);
const inModel = (e) => !!e && entitySpace(e) === "Model";
const hasLabel = (e) => !!e && (e.type === "leader" || e.type === "dim" || e.type === "dimaligned");

/**
 * Writes the culling box of `e` at `boxes[4i]`. Texts sized in pixels depend on the zoom: they get
 * an infinite box (always painted, they are few and come only from old files). A dimension's box
 * takes in its dimension line.
 */
function writeBox(boxes, i, e, measure) {
  const k = i * 4;
  const pixelText = e && e.type === "text" && !(Number.isFinite(e.textHeightWorld) && e.textHeightWorld > 0);
  let box = pixelText ? null : entityBox(e, { measure });
  if (box && (e.type === "dim" || e.type === "dimaligned") && isPoint(e.a) && isPoint(e.b)) {
    const line = dimensionLine(e);
    for (const p of [line.a, line.b]) {
      if (!isPoint(p)) continue;
      box = {
        minX: Math.min(box.minX, p.x),
        minY: Math.min(box.minY, p.y),
        maxX: Math.max(box.maxX, p.x),
        maxY: Math.max(box.maxY, p.y),
      };
    }
  }
  if (box) {
    boxes[k] = box.minX;
    boxes[k + 1] = box.minY;
    boxes[k + 2] = box.maxX;
    boxes[k + 3] = box.maxY;
  } else {
    boxes[k] = boxes[k + 1] = -Infinity;
    boxes[k + 2] = boxes[k + 3] = Infinity;
  }
}

/** Rebuilds the index when the drawing changed in a way it did not follow. */
export function refreshIndex(index, objects, revision, measure = cullMeasure) {
  if (index.revision === revision && index.objects === objects) return index;
  const n = objects.length;
  const boxes = new Float64Array(n * 4);
  let ranked = 0;
  for (let i = 0; i < n; i++) {
    writeBox(boxes, i, objects[i], measure);
    if (isRanked(objects[i])) ranked++;
  }
  setOrder(
    index,
    drawOrderIndices(objects, (i) => inModel(objects[i])),
  );
  index.boxes = boxes;
  index.count = n;
  index.ranked = ranked;
  index.styles = new Array(n);
  index.styleKeys = new Array(n);
  index.revision = revision;
  index.objects = objects;
  return index;
}

function setOrder(index, list) {
  index.orderRoom = list instanceof Int32Array ? list : Int32Array.from(list);
  index.order = index.orderRoom;
}

/** Appends model-space indices to the draw order, growing its room by half when full. */
function appendOrder(index, indices) {
  const used = index.order.length;
  if (used + indices.length > index.orderRoom.length) {
    const room = new Int32Array(Math.max(used + indices.length, Math.ceil(index.orderRoom.length * 1.5)) + 16);
    room.set(index.order);
    index.orderRoom = room;
  }
  index.orderRoom.set(indices, used);
  index.order = index.orderRoom.subarray(0, used + indices.length);
}

/**
 * Records appended at the end and records of the selection changed in place, the usual change
 * of drawing: boxes and order grow where they are.
 */
function followAppend(index, objects, change, measure) {
  const { start, touched } = change;
  const n = objects.length;
  const dirty = [];
  for (const i of touched) if (i < start) dirty.push(dirtyOf(index.boxes, i, objects[i]));
  if (index.boxes.length < 4 * n) {
    const boxes = new Float64Array(Math.max(4 * n, Math.ceil(index.boxes.length * 1.5)) + 64);
    boxes.set(index.boxes.subarray(0, 4 * index.count));
    index.boxes = boxes;
  }
  const added = [];
  for (let i = start; i < n; i++) {
    writeBox(index.boxes, i, objects[i], measure);
    // last in the draw order: painted over what the canvas shows, nothing to clear
    dirty.push(dirtyOf(index.boxes, i, objects[i], i));
    if (inModel(objects[i])) added.push(i);
  }
  index.styles.length = index.styleKeys.length = n;
  for (const i of touched) {
    if (i >= start) continue;
    writeBox(index.boxes, i, objects[i], measure);
    index.styles[i] = index.styleKeys[i] = undefined;
    dirty.push(dirtyOf(index.boxes, i, objects[i]));
  }
  for (const i of touched) {
    if (i < start && holds(index.order, i) !== inModel(objects[i])) {
      setOrder(
        index,
        drawOrderIndices(objects, (j) => inModel(objects[j])),
      );
      return dirty;
    }
  }
  appendOrder(index, added);
  return dirty;
}

/**
 * A box to repaint: drawing coordinates, the pixels painted beyond them, and the index of an
 * entity that may simply be painted over the canvas (it comes last in the draw order), else −1.
 */
export function dirtyOf(boxes, i, e, onTop = -1) {
  const k = i * 4;
  return [boxes[k], boxes[k + 1], boxes[k + 2], boxes[k + 3], hasLabel(e) ? LABEL_MARGIN_PX : PAINT_MARGIN_PX, onTop];
}

/**
 * Follows one change of the list (see core/list-change.js) made at `revision`. Returns the boxes
 * to repaint, or null when the index was not in step with the list before the change or the
 * change may have moved entities in the draw order (the next frame then rebuilds and repaints all).
 */
export function followChange(index, objects, change, revision, measure = cullMeasure) {
  const before = change.before;
  if (!before || change.whole || index.revision !== revision - 1 || index.count !== before.length) {
    index.revision = -1;
    return null;
  }
  const { start, oldEnd, newEnd, from, touched } = change;
  const appended = start === oldEnd && oldEnd === before.length;
  if (appended && index.ranked === 0 && ![...touched, ...range(start, newEnd)].some((i) => isRanked(objects[i]))) {
    const dirty = followAppend(index, objects, change, measure);
    index.count = objects.length;
    index.objects = objects;
    index.revision = revision;
    return dirty;
  }
  const n = objects.length;
  const shift = newEnd - oldEnd;
  const dirty = [];
  const oldBoxes = index.boxes;
  for (const i of removedIndices(change)) dirty.push(dirtyOf(oldBoxes, i, before[i]));
  for (const i of touched) {
    const old = i >= start && i < newEnd ? from[i - start] : i - (i >= newEnd ? shift : 0);
    if (old >= 0) dirty.push(dirtyOf(oldBoxes, old, before[old]));
  }
  if (index.ranked > 0 && (start < oldEnd || shift !== 0)) {
    // ranks tied to indices may now order differently against explicit ranks: rebuild
    index.revision = -1;
    return null;
  }

  // the old stretch, then the tail moved in place (a memory move, whatever the size)
  const midBoxes = oldBoxes.slice(4 * start, 4 * oldEnd);
  const midStyles = index.styles.slice(start, oldEnd);
  const midKeys = index.styleKeys.slice(start, oldEnd);
  let boxes = oldBoxes;
  if (boxes.length < 4 * n) {
    boxes = new Float64Array(Math.max(4 * n, Math.ceil(oldBoxes.length * 1.5)) + 64);
    boxes.set(oldBoxes.subarray(0, 4 * start));
  }
  boxes.copyWithin(4 * newEnd, 4 * oldEnd, 4 * before.length);
  if (boxes !== oldBoxes) boxes.set(oldBoxes.subarray(4 * oldEnd, 4 * before.length), 4 * newEnd);
  const styles = moveTail(index.styles, oldEnd, newEnd, before.length);
  const keys = moveTail(index.styleKeys, oldEnd, newEnd, before.length);
  let rankedNow = false; // a new or touched record has a rank of its own
  for (let k = 0; k < from.length; k++) {
    const i = start + k;
    const old = from[k];
    if (old >= 0) {
      const m = old - start;
      boxes.set(midBoxes.subarray(4 * m, 4 * m + 4), 4 * i);
      styles[i] = midStyles[m];
      keys[i] = midKeys[m];
    } else {
      writeBox(boxes, i, objects[i], measure);
      styles[i] = keys[i] = undefined;
      dirty.push(dirtyOf(boxes, i, objects[i]));
      if (isRanked(objects[i])) rankedNow = true;
    }
  }
  for (const i of touched) {
    writeBox(boxes, i, objects[i], measure);
    styles[i] = keys[i] = undefined;
    dirty.push(dirtyOf(boxes, i, objects[i]));
    if (isRanked(objects[i])) rankedNow = true;
  }

  // the draw order: indices ascending while no entity has a rank of its own
  if (index.ranked > 0 || rankedNow) {
    index.ranked = countRanked(objects);
    setOrder(
      index,
      drawOrderIndices(objects, (i) => inModel(objects[i])),
    );
    if (start < oldEnd || shift !== 0) {
      index.revision = -1;
      return null;
    }
  } else {
    setOrder(index, followOrder(index.order, change, objects, touched));
  }
  index.boxes = boxes;
  index.count = n;
  index.styles = styles;
  index.styleKeys = keys;
  index.objects = objects;
  index.revision = revision;
  return dirty;
}

/** `list` with its records from `oldEnd` on moved to `newEnd`, its length set (the caller fills the room). */
function moveTail(list, oldEnd, newEnd, oldLength) {
  const length = oldLength + newEnd - oldEnd;
  if (newEnd > oldEnd) {
    list.length = length;
    list.copyWithin(newEnd, oldEnd, oldLength);
  } else if (newEnd < oldEnd) {
    list.copyWithin(newEnd, oldEnd, oldLength);
    list.length = length;
  }
  return list;
}

function* range(from, to) {
  for (let i = from; i < to; i++) yield i;
}

function countRanked(objects) {
  let n = 0;
  for (let i = 0; i < objects.length; i++) if (isRanked(objects[i])) n++;
  return n;
}

/** True when the ascending `list` holds `v`. */
function holds(list, v) {
  let lo = 0;
  let hi = list.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] === v) return true;
    if (list[mid] < v) lo = mid + 1;
    else hi = mid - 1;
  }
  return false;
}

/** First position of the ascending `list` holding a value not below `v`. */
function lowerBound(list, v) {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Draw order of unranked entities (model-space indices ascending) after a change. */
function followOrder(order, change, objects, touched) {
  const { start, oldEnd, newEnd } = change;
  const shift = newEnd - oldEnd;
  const head = lowerBound(order, start);
  const tail = lowerBound(order, oldEnd);
  const middle = [];
  for (let i = start; i < newEnd; i++) if (inModel(objects[i])) middle.push(i);
  const out = new Int32Array(head + middle.length + order.length - tail);
  out.set(order.subarray(0, head));
  out.set(middle, head);
  for (let p = tail, q = head + middle.length; p < order.length; p++, q++) out[q] = order[p] + shift;
  // a touched record may have moved to or from model space
  for (const i of touched) {
    if (holds(out, i) !== inModel(objects[i])) return drawOrderIndices(objects, (j) => inModel(objects[j]));
  }
  return out;
}

/**
 * The records at `indices` changed in place (found by comparing them with their copies): their
 * boxes and styles are worked out again. Returns the boxes to repaint, old places and new, or null
 * when the index is not in step with the list.
 */
export function refreshRecords(index, objects, indices, measure = cullMeasure) {
  if (index.objects !== objects || index.revision < 0) return null;
  const dirty = [];
  let reorder = false;
  for (const i of indices) {
    if (i < 0 || i >= objects.length) continue;
    dirty.push(dirtyOf(index.boxes, i, objects[i]));
    writeBox(index.boxes, i, objects[i], measure);
    index.styles[i] = index.styleKeys[i] = undefined;
    dirty.push(dirtyOf(index.boxes, i, objects[i]));
    reorder = true;
  }
  if (reorder) {
    if (index.ranked || indices.some((i) => isRanked(objects[i]))) {
      index.ranked = countRanked(objects);
      setOrder(
        index,
        drawOrderIndices(objects, (i) => inModel(objects[i])),
      );
    } else if (indices.some((i) => holds(index.order, i) !== inModel(objects[i]))) {
      setOrder(
        index,
        drawOrderIndices(objects, (i) => inModel(objects[i])),
      );
    }
  }
  return dirty;
}

/** Box of all indexed entities accepted by `keep(i)`, or null. */
export function indexExtents(index, keep = () => true) {
  let box = null;
  const b = index.boxes;
  for (const i of index.order) {
    if (!keep(i)) continue;
    const k = i * 4;
    if (!Number.isFinite(b[k]) || !Number.isFinite(b[k + 2])) continue;
    if (!box) box = { minX: b[k], minY: b[k + 1], maxX: b[k + 2], maxY: b[k + 3] };
    else {
      if (b[k] < box.minX) box.minX = b[k];
      if (b[k + 1] < box.minY) box.minY = b[k + 1];
      if (b[k + 2] > box.maxX) box.maxX = b[k + 2];
      if (b[k + 3] > box.maxY) box.maxY = b[k + 3];
    }
  }
  return box;
}

/**
 * Style cache of one index: resolved stroke styles of unselected entities, valid while the
 * background and the layer colours stay the same (the index drops the styles of changed records).
 */
function stylesFor(index, rc) {
  const signature = `${rc.light}|${rc.plotStyle}|${rc.printing}|${JSON.stringify(rc.layerColors)}`;
  if (index.styleSignature !== signature) {
    index.styleSignature = signature;
    index.styles = new Array(index.objects ? index.objects.length : 0);
    index.styleKeys = new Array(index.styles.length);
  }
  return index;
}

function styleKey(style) {
  return `${style.color}|${style.width}|${style.dash.join(",")}|${style.opacity}`;
}

// Screen tiles that decide whether a waiting outline may be overtaken (see the head of the file).
const TILE_PX = 16;
const MAX_TILES = 1 << 16;
const MAX_MARKED_TILES = 256; // an entity covering more tiles overlaps everything
const SLOTS = 30; // outline styles waiting at once

/** The part of `rect` (drawing units) that the canvas shows; tiles beyond it are not needed. */
function onScreen(rc, rect) {
  const [a, b, c, d, e, f] = rc.m;
  const det = a * d - b * c;
  if (!(rc.width > 0 && rc.height > 0) || !det) return rect;
  const toDrawing = (x, y) => [(d * (x - e) - c * (y - f)) / det, (a * (y - f) - b * (x - e)) / det];
  const corners = [toDrawing(0, 0), toDrawing(rc.width, 0), toDrawing(0, rc.height), toDrawing(rc.width, rc.height)];
  const xs = corners.map((p) => p[0]);
  const ys = corners.map((p) => p[1]);
  const box = {
    minX: Math.max(rect.minX, Math.min(...xs)),
    minY: Math.max(rect.minY, Math.min(...ys)),
    maxX: Math.min(rect.maxX, Math.max(...xs)),
    maxY: Math.min(rect.maxY, Math.max(...ys)),
  };
  return box.minX < box.maxX && box.minY < box.maxY ? box : rect;
}

/**
 * Gathers outline entities by style across the draw order. `paint(slot)` strokes what a style has
 * gathered; every other paint goes through `before(box)` first, which strokes the waiting outlines
 * that the box overlaps.
 */
function createGatherer(rc, cull, newPath) {
  const ctx = rc.ctx;
  const scale = rc.scale;
  const rect = onScreen(rc, cull);
  let tile = TILE_PX / scale; // drawing units
  let cols = Math.max(1, Math.ceil((rect.maxX - rect.minX) / tile));
  let rows = Math.max(1, Math.ceil((rect.maxY - rect.minY) / tile));
  while (cols * rows > MAX_TILES) {
    tile *= 2;
    cols = Math.max(1, Math.ceil((rect.maxX - rect.minX) / tile));
    rows = Math.max(1, Math.ceil((rect.maxY - rect.minY) / tile));
  }
  const marks = new Uint32Array(cols * rows);
  const slots = new Array(SLOTS).fill(null); // {key, style, path, tiles, count}
  const byKey = new Map();
  let everywhere = 0; // slots holding an entity that overlaps everything
  let open = 0; // slots in use
  let strokes = 0;
  const range = { x0: 0, y0: 0, x1: 0, y1: 0, all: false };

  function tiles(b, k, marginPx) {
    const m = marginPx / scale;
    const x0 = Math.floor((b[k] - m - rect.minX) / tile);
    const y0 = Math.floor((b[k + 1] - m - rect.minY) / tile);
    const x1 = Math.floor((b[k + 2] + m - rect.minX) / tile);
    const y1 = Math.floor((b[k + 3] + m - rect.minY) / tile);
    range.x0 = Math.max(0, x0);
    range.y0 = Math.max(0, y0);
    range.x1 = Math.min(cols - 1, x1);
    range.y1 = Math.min(rows - 1, y1);
    range.all =
      !(Number.isFinite(x0) && Number.isFinite(x1) && Number.isFinite(y0) && Number.isFinite(y1)) ||
      (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > MAX_MARKED_TILES;
    return range;
  }

  function overlapping(r) {
    if (r.all) return open;
    let mask = everywhere;
    for (let y = r.y0; y <= r.y1; y++) {
      const row = y * cols;
      for (let x = r.x0; x <= r.x1; x++) mask |= marks[row + x];
    }
    return mask;
  }

  function stroke(s) {
    const slot = slots[s];
    applyStroke(ctx, slot.style);
    ctx.stroke(slot.path);
    strokes++;
    const bit = ~(1 << s);
    for (const t of slot.tiles) marks[t] &= bit;
    everywhere &= bit;
    open &= bit;
    byKey.delete(slot.key);
    slots[s] = null;
  }

  function strokeMask(mask, keep = -1) {
    for (let s = 0; mask; s++, mask >>>= 1) if (mask & 1 && s !== keep && slots[s]) stroke(s);
  }

  return {
    /** Strokes the waiting outlines that the box at `b[k]` would overlap. */
    before(b, k, marginPx) {
      if (open) strokeMask(overlapping(tiles(b, k, marginPx)));
    },
    /**
     * The render context whose path gathers an outline entity of `style`, after what must go first
     * was stroked.
     */
    pathFor(b, k, marginPx, key, style) {
      const r = tiles(b, k, marginPx);
      let s = byKey.get(key);
      if (open) strokeMask(overlapping(r), s === undefined ? -1 : s);
      if (s === undefined) {
        s = slots.indexOf(null);
        if (s < 0) {
          // every slot taken: the style gathered longest ago goes out
          s = 0;
          stroke(0);
        }
        const path = newPath();
        slots[s] = { key, style, path, rc: { ...rc, ctx: path }, tiles: [] };
        byKey.set(key, s);
        open |= 1 << s;
      }
      const slot = slots[s];
      const bit = 1 << s;
      if (r.all) everywhere |= bit;
      else {
        for (let y = r.y0; y <= r.y1; y++) {
          const row = y * cols;
          for (let x = r.x0; x <= r.x1; x++) {
            const t = row + x;
            if (!(marks[t] & bit)) {
              marks[t] |= bit;
              slot.tiles.push(t);
            }
          }
        }
      }
      return slot.rc;
    },
    finish() {
      strokeMask(open);
      return strokes;
    },
  };
}

/**
 * Paints entities that come last in the draw order over what the canvas shows, each as a frame
 * paints it (hidden layers, paper space and hidden texts left out).
 */
export function paintOnTop(rc, objects, index, indices, o) {
  const { hiddenLayers, selected, hideTexts } = o;
  const ctx = rc.ctx;
  ctx.save();
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  for (const i of indices) {
    const e = objects[i];
    if (!inModel(e) || (hiddenLayers.size && hiddenLayers.has(entityLayer(e)))) continue;
    if (hideTexts && e.type === "text") continue;
    const kind = kindOf(e.type);
    if (!kind) continue;
    const style = strokeStyleOf(rc, e, selected.has(i), false);
    applyStroke(ctx, style);
    if (kind.paint) kind.paint(rc, e, style);
    else if (kind.path) {
      ctx.beginPath();
      kind.path(rc, e);
      ctx.stroke();
    }
  }
  ctx.restore();
}

/**
 * Paints the visible model entities in draw order, culled against `rect` (drawing units),
 * starting at position `from` of the draw order and stopping once `deadline` (performance.now()
 * time) has passed, so that a large drawing can be painted over several frames.
 * @param {object} rc       render context
 * @param {object[]} objects
 * @param {object} index    refreshed entity index
 * @param {object} o        rect, hiddenLayers (Set), selected (Set), hideTexts, and `labelReach`
 *        (drawing units): how far beyond `rect` a dimension or leader may lie and still write its
 *        label into it (default: culled like every other entity)
 * @returns {{painted: number, next: number, done: boolean, strokes: number}}
 */
export function paintModelEntities(rc, objects, index, o, from = 0, deadline = Infinity) {
  const { rect, hiddenLayers, selected, hideTexts } = o;
  const reach = o.labelReach || 0;
  const ctx = rc.ctx;
  const b = index.boxes;
  const order = index.order;
  const { styles, styleKeys } = stylesFor(index, rc);
  const newPath = rc.newPath || (() => new Path2D());
  const gather = createGatherer(rc, rect, newPath);
  let painted = 0;
  let strokes = 0;
  // consecutive translucent outlines of one style: stroked as one path, as soon as anything else comes
  let run = null;
  const endRun = () => {
    if (!run) return;
    applyStroke(ctx, run.style);
    ctx.stroke(run.path);
    strokes++;
    run = null;
  };
  ctx.save();
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  let pos = from;
  for (; pos < order.length; pos++) {
    if ((pos & 255) === 255 && performance.now() > deadline) break;
    const i = order[pos];
    const k = i * 4;
    if (b[k] > rect.maxX || b[k + 2] < rect.minX || b[k + 1] > rect.maxY || b[k + 3] < rect.minY) {
      if (!reach) continue;
      const far = b[k] > rect.maxX + reach || b[k + 2] < rect.minX - reach;
      if (far || b[k + 1] > rect.maxY + reach || b[k + 3] < rect.minY - reach || !hasLabel(objects[i])) continue;
    }
    const e = objects[i];
    if (!e || (hiddenLayers.size && hiddenLayers.has(entityLayer(e)))) continue;
    if (hideTexts && e.type === "text") continue;
    const kind = kindOf(e.type);
    if (!kind || (kind.shows && !kind.shows(rc, e))) continue;
    const isSelected = selected.has(i);
    let style;
    let key;
    if (isSelected) {
      style = strokeStyleOf(rc, e, true, false);
      key = styleKey(style);
    } else {
      style = styles[i];
      if (!style) {
        style = styles[i] = strokeStyleOf(rc, e, false, false);
        styleKeys[i] = styleKey(style);
      }
      key = styleKeys[i];
    }
    painted++;
    if (kind.path && !kind.paint) {
      // a stroke reaches half its width beyond the geometry, a point's arms four pixels
      const margin = style.width / 2 + (e.type === "point" ? 5 : 1);
      if (style.opacity >= 1) {
        if (run) endRun();
        kind.path(gather.pathFor(b, k, margin, key, style), e);
        continue;
      }
      if (run && run.key !== key) endRun();
      gather.before(b, k, margin);
      if (!run) run = { key, style, path: newPath(), rc: null };
      if (!run.rc) run.rc = { ...rc, ctx: run.path };
      kind.path(run.rc, e);
      continue;
    }
    // painters leave transform and clip as they found them and every entity sets its own
    // stroke state, so no save/restore is needed per entity
    endRun();
    gather.before(b, k, hasLabel(e) ? LABEL_MARGIN_PX : PAINT_MARGIN_PX);
    applyStroke(ctx, style);
    kind.paint(rc, e, style);
    strokes++;
  }
  endRun();
  strokes += gather.finish();
  ctx.restore();
  return { painted, next: pos, done: pos >= order.length, strokes };
}
