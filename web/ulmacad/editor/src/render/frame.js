// Painting the model-space entities of a frame. An index, rebuilt only when the drawing changes
// (core.revision), holds the draw order and each entity's box, so a frame culls what lies off
// screen with a few comparisons per entity; consecutive outline entities with the same style are
// stroked as one path.
import { drawOrderIndices } from "../core/draw-order.js";
import { kindOf } from "../core/entity-kinds.js";
import { entitySpace } from "../core/entity-records.js";
import { entityLayer } from "../core/layer-state.js";
import { entityBox } from "./bounds.js";
import { applyStroke, strokeStyleOf } from "./paint.js";

export function createEntityIndex() {
  return { revision: -1, objects: null, order: new Int32Array(0), boxes: new Float64Array(0) };
}

/**
 * Text width estimate for culling only: one em per character is wider than any real font, so the
 * box never cuts a text that should show, and no glyph needs measuring to build the index.
 */
export function cullMeasure(text, font) {
  const size = Number((/(\d+(?:\.\d+)?)px/.exec(font) || [])[1]) || 10;
  return text.length * size;
}

/**
 * Rebuilds the index when the drawing changed. Boxes of texts sized in pixels depend on the zoom:
 * they get an infinite box (always painted, they are few and come only from old files).
 */
export function refreshIndex(index, objects, revision, measure = cullMeasure) {
  if (index.revision === revision && index.objects === objects) return index;
  const n = objects.length;
  const boxes = new Float64Array(n * 4);
  for (let i = 0; i < n; i++) {
    const e = objects[i];
    const pixelText = e && e.type === "text" && !(Number.isFinite(e.textHeightWorld) && e.textHeightWorld > 0);
    const box = pixelText ? null : entityBox(e, { measure });
    const k = i * 4;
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
  index.order = Int32Array.from(drawOrderIndices(objects, (i) => objects[i] && entitySpace(objects[i]) === "Model"));
  index.boxes = boxes;
  index.revision = revision;
  index.objects = objects;
  return index;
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
 * drawing, the background and the layer colours stay the same.
 */
function stylesFor(index, rc) {
  const signature = `${index.revision}|${rc.light}|${rc.plotStyle}|${JSON.stringify(rc.layerColors)}`;
  if (index.styleSignature !== signature) {
    index.styleSignature = signature;
    index.styles = new Array(index.objects ? index.objects.length : 0);
    index.styleKeys = new Array(index.styles.length);
  }
  return index;
}

/**
 * Paints the visible model entities in draw order, culled against `rect` (drawing units),
 * starting at position `from` of the draw order and stopping once `deadline` (performance.now()
 * time) has passed, so that a large drawing can be painted over several frames.
 * @param {object} rc       render context
 * @param {object[]} objects
 * @param {object} index    refreshed entity index
 * @param {object} o        rect, hiddenLayers (Set), selected (Set), hideTexts
 * @returns {{painted: number, next: number, done: boolean}}
 */
export function paintModelEntities(rc, objects, index, o, from = 0, deadline = Infinity) {
  const { rect, hiddenLayers, selected, hideTexts } = o;
  const ctx = rc.ctx;
  const b = index.boxes;
  const order = index.order;
  const { styles, styleKeys } = stylesFor(index, rc);
  let batchKey = null;
  let painted = 0;
  const flush = () => {
    if (batchKey !== null) ctx.stroke();
    batchKey = null;
  };
  ctx.save();
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  let pos = from;
  for (; pos < order.length; pos++) {
    if ((pos & 255) === 255 && performance.now() > deadline) break;
    const i = order[pos];
    const k = i * 4;
    if (b[k] > rect.maxX || b[k + 2] < rect.minX || b[k + 1] > rect.maxY || b[k + 3] < rect.minY) continue;
    const e = objects[i];
    if (!e || (hiddenLayers.size && hiddenLayers.has(entityLayer(e)))) continue;
    if (hideTexts && e.type === "text") continue;
    const kind = kindOf(e.type);
    if (!kind) continue;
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
      if (key !== batchKey) {
        flush();
        applyStroke(ctx, style);
        ctx.beginPath();
        batchKey = key;
      }
      kind.path(rc, e);
      continue;
    }
    // painters leave transform and clip as they found them and every entity sets its own
    // stroke state, so no save/restore is needed per entity
    flush();
    applyStroke(ctx, style);
    kind.paint(rc, e, style);
  }
  flush();
  ctx.restore();
  return { painted, next: pos, done: pos >= order.length };
}

function styleKey(style) {
  return `${style.color}|${style.width}|${style.dash.join(",")}|${style.opacity}`;
}
