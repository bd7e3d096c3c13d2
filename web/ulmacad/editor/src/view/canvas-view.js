// The canvas stage: two stacked canvases, the drawing below and the overlays (previews, snap
// markers, crosshair) above, so moving the pointer repaints only the overlay. Frames are painted
// at most once per animation frame and only when something asked for it.
//
// While the view moves over a drawing whose full frame is slow, the drawing canvas is shifted
// and scaled by a CSS transform (a compositor operation, no repaint) and repainted once the
// movement pauses; fast drawings are repainted at every step. A full frame is painted on a back
// canvas in slices of a few milliseconds and shown only when complete, so a drawing of any size
// never blocks the pointer for longer than a slice.
//
// The view measures its stage only when `start()` is called, once the page chrome around the stage
// is built: measured earlier, it would paint at a size the stage no longer has, until a later
// resize notice corrected it.
//
// A change of the drawing repaints only where it shows: the entity index follows the change and
// hands back the boxes it covered (with those of entities selected or unselected meanwhile), and
// that part of the shown canvas is painted again, clipped, in draw order. Anything the index did
// not follow (a revision it did not see, other layers or colours, a view being moved, a frame in
// progress) falls back to a full frame.
import { CANVAS_THEMES, DEFAULT_THEME, isLightBackground } from "../render/colors.js";
import { createRenderContext, paintEntity } from "../render/paint.js";
import { extentsOf } from "../render/bounds.js";
import {
  createEntityIndex,
  dirtyOf,
  followChange,
  paintModelEntities,
  paintOnTop,
  refreshIndex,
  refreshRecords,
} from "../render/frame.js";
import { mapIndex } from "../core/list-change.js";
import { entitySpace } from "../core/entity-records.js";
import { MODEL_SPACE } from "../core/layouts.js";
import { fitBox, toDrawing, toScreen, viewMatrix, visibleRect } from "../core/view-state.js";
import { STORAGE_KEYS, readStored, writeConfirmed } from "../core/storage.js";

const SLOW_FRAME_MS = 14;
const SLICE_MS = 12;
const SETTLE_MS = 110;
const CULL_MARGIN_PX = 24;
const MEASURE_CACHE_LIMIT = 50000;
// a repaint of more than this share of the canvas is done as a full frame
const DIRTY_AREA_LIMIT = 0.4;
// what an entity may paint beyond its box, apart from labels: half the widest stroke, point arms
const DIRTY_REACH_PX = 12;
// how far a dimension's or a leader's label may reach beyond its geometry
const LABEL_REACH_PX = 160;

/**
 * Text measure backed by a canvas. Widths are measured at 100 px and scaled (glyph advances
 * scale with the size), so zooming does not refill the cache.
 */
export function createCanvasMeasure(doc = document) {
  const ctx = doc.createElement("canvas").getContext("2d");
  const cache = new Map();
  let size = 0;
  return (text, fontAtSize) => {
    const m = /(^|\s)(\d+(?:\.\d+)?)px(\s)/.exec(fontAtSize);
    const px = m ? Number(m[2]) : 100;
    const font = m ? fontAtSize.replace(m[0], `${m[1]}100px${m[3]}`) : fontAtSize;
    return (measureAt100(text, font) * px) / 100;
  };
  function measureAt100(text, font) {
    let perFont = cache.get(font);
    if (!perFont) cache.set(font, (perFont = new Map()));
    let w = perFont.get(text);
    if (w === undefined) {
      if (size > MEASURE_CACHE_LIMIT) {
        cache.clear();
        size = 0;
        cache.set(font, (perFont = new Map()));
      }
      ctx.font = font;
      w = ctx.measureText(text).width;
      perFont.set(text, w);
      size++;
    }
    return w;
  }
}

export function createCanvasView(core, { stage, canvas, overlay, measure, win = window }) {
  // Software-rasterised canvases: thousands of thin strokes per frame are cheaper on the CPU path
  // than through a GPU command stream, and printing and tests read pixels back quickly.
  const ctx = canvas.getContext("2d", { alpha: false, willReadFrequently: true });
  const back = win.document.createElement("canvas");
  const bctx = back.getContext("2d", { alpha: false, willReadFrequently: true });
  const octx = overlay.getContext("2d");
  const index = createEntityIndex();
  const view = core.view;
  let dpr = win.devicePixelRatio || 1;
  let theme = readStored(core.env.storage, STORAGE_KEYS.canvasTheme);
  if (!Object.hasOwn(CANVAS_THEMES, theme)) theme = DEFAULT_THEME;
  let pending = { full: false, overlay: false, dirty: false };
  let observer = null; // set by start()
  let raf = 0;
  let settleTimer = 0;
  let lastFullMs = 0;
  let painted = null; // view of the drawing canvas's pixels: {zoom, ox, oy}
  let job = null; // full frame being painted on the back canvas
  const stats = {
    frames: 0,
    lastFullMs: 0,
    lastOverlayMs: 0,
    lastFrameMs: 0,
    painted: 0,
    painting: false,
    dirtyFrames: 0,
    lastDirtyMs: 0,
    lastDirtyPainted: 0,
  };
  // repainting only what changed
  let dirty = []; // [minX, minY, maxX, maxY, margin px, entity to paint over or −1], drawing units
  let explained = false; // a change or a new selection asked for the next redraw
  let covered = new WeakSet(); // records repainted for a change, not again when the copies are compared
  let paintedSelection = new Set();
  let paintedSignature = null;

  const background = () => CANVAS_THEMES[theme];
  const light = () => isLightBackground(background());

  function renderContext(target) {
    return createRenderContext(target, {
      m: viewMatrix(view),
      scale: view.zoom,
      light: light(),
      layerColors: core.layers.colors,
      units: core.doc.units,
      measure,
      width: view.width,
      height: view.height,
    });
  }

  function frameInfo(target) {
    return {
      ctx: target,
      view,
      light: light(),
      background: background(),
      core,
      rc: renderContext(target),
      toScreen: (x, y) => toScreen(view, x, y),
      toDrawing: (x, y) => toDrawing(view, x, y),
    };
  }

  /** Starts a full frame on the back canvas: background and underlays (map, grid); entities follow. */
  function startFullJob() {
    const t0 = performance.now();
    refreshIndex(index, core.doc.objects, core.revision);
    if (back.width !== canvas.width || back.height !== canvas.height) {
      back.width = canvas.width;
      back.height = canvas.height;
    }
    bctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    bctx.globalAlpha = 1;
    bctx.fillStyle = background();
    bctx.fillRect(0, 0, view.width, view.height);
    const frame = frameInfo(bctx);
    frame.mapShown = false;
    for (const { paint } of core.underlays) {
      bctx.save();
      if (paint(bctx, frame) === true) frame.mapShown = true;
      bctx.restore();
    }
    paintedSelection = new Set(core.selectedItems());
    paintedSignature = signature();
    dirty = [];
    stats.painting = true; // a full frame is under way, over several animation frames
    job = {
      rc: frame.rc,
      view: { zoom: view.zoom, ox: view.offset.x, oy: view.offset.y },
      options: {
        rect: visibleRect(view, CULL_MARGIN_PX),
        hiddenLayers: new Set(core.layers.hiddenLayers),
        selected: new Set(core.selectedItems()),
        hideTexts: !!core.doc.hideModelAnnotations,
      },
      objects: core.doc.objects,
      next: 0,
      painted: 0,
      ms: performance.now() - t0,
    };
  }

  /** Paints the job until `deadline`; once complete the back canvas replaces what is shown. */
  function stepJob(deadline) {
    const t0 = performance.now();
    const result = paintModelEntities(job.rc, job.objects, index, job.options, job.next, deadline);
    job.next = result.next;
    job.painted += result.painted;
    job.strokes = (job.strokes || 0) + result.strokes;
    job.ms += performance.now() - t0;
    if (!result.done) return false;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(back, 0, 0);
    canvas.style.transform = "";
    painted = job.view;
    lastFullMs = job.ms;
    stats.lastFullMs = job.ms;
    stats.painted = job.painted;
    stats.strokes = job.strokes;
    stats.painting = false;
    stats.frames++;
    job = null;
    return true;
  }

  function paintOverlay() {
    const t0 = performance.now();
    octx.setTransform(1, 0, 0, 1, 0, 0);
    octx.clearRect(0, 0, overlay.width, overlay.height);
    octx.setTransform(dpr, 0, 0, dpr, 0, 0);
    if (core.overlays.length) {
      const frame = frameInfo(octx);
      for (const { paint } of core.overlays) {
        octx.save();
        paint(octx, frame);
        octx.restore();
      }
    }
    stats.lastOverlayMs = performance.now() - t0;
  }

  /** CSS transform that carries the painted pixels to the current view. */
  function interimTransform() {
    if (!painted) return;
    const k = view.zoom / painted.zoom;
    const cx = view.width / 2;
    const cy = view.height / 2;
    const tx = cx + view.offset.x - k * (cx + painted.ox);
    const ty = cy + view.offset.y - k * (cy + painted.oy);
    canvas.style.transform = `translate(${tx}px, ${ty}px) scale(${k})`;
  }

  /** What else decides the pixels of the drawing canvas; a change of it needs a full frame. */
  function signature() {
    return JSON.stringify([
      theme,
      [...core.layers.hiddenLayers],
      core.layers.colors,
      !!core.doc.hideModelAnnotations,
      core.doc.units,
      core.doc.activeLayout,
    ]);
  }

  /** True when the shown pixels are those of the current view and drawing, apart from `dirty`. */
  function canRepaintPart() {
    return (
      !job &&
      !!painted &&
      canvas.style.transform === "" &&
      painted.zoom === view.zoom &&
      painted.ox === view.offset.x &&
      painted.oy === view.offset.y &&
      index.revision === core.revision &&
      index.objects === core.doc.objects &&
      signature() === paintedSignature
    );
  }

  /** Screen rectangle [x0, y0, x1, y1] of a dirty box with its margin, or null when not finite. */
  function screenRect([minX, minY, maxX, maxY, margin]) {
    if (!(Number.isFinite(minX) && Number.isFinite(maxX) && Number.isFinite(minY) && Number.isFinite(maxY)))
      return null;
    const a = toScreen(view, minX, maxY);
    const b = toScreen(view, maxX, minY);
    return [a.x - margin, a.y - margin, b.x + margin, b.y + margin];
  }

  /**
   * Paints again, on the shown canvas, the part covered by `dirty` and by entities whose selection
   * changed; entities that only came on top are painted over it. False when a full frame should be
   * painted instead.
   */
  function paintDirty() {
    const t0 = performance.now();
    const objects = core.doc.objects;
    const selected = new Set(core.selectedItems());
    const onTopNow = new Set(dirty.map((d) => d[5]));
    // an entity painted on top is painted as now selected or not; others are painted again
    const add = (i) => {
      if (i < objects.length && !onTopNow.has(i)) dirty.push(dirtyOf(index.boxes, i, objects[i]));
    };
    for (const i of selected) if (!paintedSelection.has(i)) add(i);
    for (const i of paintedSelection) if (!selected.has(i)) add(i);
    // what must be cleared and painted again (an entity that came on top is, where it meets that)
    const regions = [];
    const tops = [];
    for (const d of dirty) {
      const r = screenRect(d);
      if (!r) {
        dirty = [];
        return false;
      }
      (d[5] >= 0 ? tops : regions).push({ r, top: d[5] });
    }
    const meets = (p, q) => p[0] <= q[2] && q[0] <= p[2] && p[1] <= q[3] && q[1] <= p[3];
    for (let k = tops.length - 1; k >= 0; k--) {
      if (regions.some((g) => meets(g.r, tops[k].r))) regions.push(...tops.splice(k, 1));
    }
    dirty = [];
    paintedSelection = selected;
    const options = {
      hiddenLayers: new Set(core.layers.hiddenLayers),
      selected,
      hideTexts: !!core.doc.hideModelAnnotations,
    };
    let painted = 0;
    if (regions.length && !paintRegion(regions, options)) return false;
    if (regions.length) painted = stats.lastDirtyPainted;
    const onTop = [...new Set(tops.map((t) => t.top))].sort((a, b) => a - b);
    if (onTop.length) {
      ctx.save();
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      paintOnTop(frameInfo(ctx).rc, objects, index, onTop, options);
      ctx.restore();
    }
    stats.dirtyFrames++;
    stats.lastDirtyPainted = painted + onTop.length;
    stats.lastDirtyMs = performance.now() - t0;
    return true;
  }

  /** Clears and paints again, clipped, the rectangle around `regions`; false when too large. */
  function paintRegion(regions, options) {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (const { r } of regions) {
      x0 = Math.min(x0, r[0]);
      y0 = Math.min(y0, r[1]);
      x1 = Math.max(x1, r[2]);
      y1 = Math.max(y1, r[3]);
    }
    x0 = Math.max(0, Math.floor(x0));
    y0 = Math.max(0, Math.floor(y0));
    x1 = Math.min(view.width, Math.ceil(x1));
    y1 = Math.min(view.height, Math.ceil(y1));
    stats.lastDirtyPainted = 0;
    if (!(x1 > x0 && y1 > y0)) return true; // nothing of it on screen
    if ((x1 - x0) * (y1 - y0) > DIRTY_AREA_LIMIT * view.width * view.height) return false;
    ctx.save();
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.beginPath();
    ctx.rect(x0, y0, x1 - x0, y1 - y0);
    ctx.clip();
    ctx.globalAlpha = 1;
    ctx.fillStyle = background();
    ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
    const frame = frameInfo(ctx);
    frame.mapShown = false;
    for (const { paint } of core.underlays) {
      ctx.save();
      if (paint(ctx, frame) === true) frame.mapShown = true;
      ctx.restore();
    }
    // entities painted beyond their boxes (wide strokes, labels) may reach into the part
    const lo = toDrawing(view, x0 - DIRTY_REACH_PX, y1 + DIRTY_REACH_PX);
    const hi = toDrawing(view, x1 + DIRTY_REACH_PX, y0 - DIRTY_REACH_PX);
    const result = paintModelEntities(frame.rc, core.doc.objects, index, {
      ...options,
      rect: { minX: lo.x, minY: lo.y, maxX: hi.x, maxY: hi.y },
      labelReach: LABEL_REACH_PX / view.zoom,
    });
    ctx.restore();
    stats.lastDirtyPainted = result.painted;
    return true;
  }

  function run() {
    const t0 = performance.now();
    raf = 0;
    const p = pending;
    pending = { full: false, overlay: false, dirty: false };
    if (!p.full && p.dirty && !(canRepaintPart() && paintDirty())) p.full = true;
    if (p.full) startFullJob();
    if (job && !stepJob(t0 + SLICE_MS)) requestFrame();
    paintOverlay();
    stats.lastFrameEnd = performance.now();
    stats.lastFrameMs = stats.lastFrameEnd - t0;
  }

  function requestFrame() {
    if (!raf) raf = win.requestAnimationFrame(run);
  }

  function schedule(kind) {
    pending[kind] = true;
    if (observer) requestFrame(); // before start() the first measured frame paints everything
  }

  /** Paints everything now, in one go. */
  function paintNow() {
    win.cancelAnimationFrame(raf);
    raf = 0;
    pending = { full: false, overlay: false, dirty: false };
    startFullJob();
    stepJob(Infinity);
    paintOverlay();
  }

  /** A view change: repaint now when frames are cheap, else move the pixels and repaint on pause. */
  function viewChanged() {
    if (lastFullMs < SLOW_FRAME_MS || !painted) {
      schedule("full");
      return;
    }
    job = null; // it was painting a view that is gone
    stats.painting = false;
    interimTransform();
    schedule("overlay");
    win.clearTimeout(settleTimer);
    settleTimer = win.setTimeout(() => schedule("full"), SETTLE_MS);
  }

  function resize() {
    const rect = stage.getBoundingClientRect();
    dpr = win.devicePixelRatio || 1;
    view.width = Math.max(1, rect.width);
    view.height = Math.max(1, rect.height);
    for (const c of [canvas, overlay]) {
      c.width = Math.max(1, Math.round(view.width * dpr));
      c.height = Math.max(1, Math.round(view.height * dpr));
    }
    painted = null;
    paintNow();
  }

  function setTheme(name) {
    const key = String(name || "").toLowerCase();
    if (!Object.hasOwn(CANVAS_THEMES, key)) return false;
    theme = key;
    writeConfirmed(core.env.storage, STORAGE_KEYS.canvasTheme, key);
    stage.style.background = background();
    schedule("full");
    core.emit("themechange", key);
    return true;
  }

  // A change or a selection explains the redraw that follows it; any other redraw paints all.
  core.on("change", (change, revision) => {
    explained = true;
    const boxes = followChange(index, core.doc.objects, change, revision);
    if (!boxes) return; // the next frame rebuilds the index and paints everything
    for (const box of boxes) dirty.push(box);
    const objects = core.doc.objects;
    for (let k = 0; k < change.from.length; k++) if (change.from[k] < 0) covered.add(objects[change.start + k]);
    for (const i of change.touched) covered.add(objects[i]);
    const kept = new Set();
    for (const i of paintedSelection) {
      const j = mapIndex(change, i);
      if (j >= 0) kept.add(j);
    }
    paintedSelection = kept;
  });
  core.on("selectionchange", () => {
    explained = true;
  });
  // records found changed in place when their copies were compared after the change
  core.on("recordschanged", (indices) => {
    const objects = core.doc.objects;
    const missed = indices.filter((i) => !covered.has(objects[i]));
    covered = new WeakSet();
    if (!missed.length) return;
    const boxes = refreshRecords(index, objects, missed);
    if (!boxes) return;
    for (const box of boxes) dirty.push(box);
    schedule("dirty");
  });
  core.on("redraw", () => {
    if (explained) {
      explained = false;
      schedule("dirty");
    } else schedule("full");
  });
  core.on("overlay", () => schedule("overlay"));
  core.on("viewchange", viewChanged);

  stage.style.background = background();

  return {
    /** Measures the stage, paints the first frame and follows later size changes. */
    start() {
      if (observer) return;
      observer = new win.ResizeObserver(() => resize());
      observer.observe(stage);
      resize();
      // Scripts that run after the editor's may still add to its bars (the 3D coordination adds
      // a button to the status bar): measure again once every script of the page has run.
      if (win.document && win.document.readyState !== "complete")
        win.addEventListener("load", () => resize(), { once: true });
    },
    index,
    stats,
    resize,
    setTheme,
    get theme() {
      return theme;
    },
    isLight: light,
    background,
    overlayContext: octx,
    /** Paints one entity with the current view on `target` (previews of tools). */
    paintEntity(target, entity, opts) {
      paintEntity(renderContext(target), entity, opts);
    },
    /** Box of the visible model entities (texts measured exactly), or null. */
    extents() {
      const objects = core.doc.objects;
      return extentsOf(
        objects.filter((e) => e && entitySpace(e) === MODEL_SPACE && core.isVisible(e)),
        { measure, zoom: view.zoom },
      );
    },
    zoomExtents() {
      fitBox(view, this.extents());
      schedule("full");
    },
    /** Paints now (tests and benchmarks). */
    flush: paintNow,
  };
}
