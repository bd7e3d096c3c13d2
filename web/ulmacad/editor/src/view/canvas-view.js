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
import { CANVAS_THEMES, DEFAULT_THEME, isLightBackground } from "../render/colors.js";
import { createRenderContext, paintEntity } from "../render/paint.js";
import { extentsOf } from "../render/bounds.js";
import { createEntityIndex, paintModelEntities, refreshIndex } from "../render/frame.js";
import { entitySpace } from "../core/entity-records.js";
import { MODEL_SPACE } from "../core/layouts.js";
import { fitBox, toDrawing, toScreen, viewMatrix, visibleRect } from "../core/view-state.js";
import { STORAGE_KEYS, readStored, writeConfirmed } from "../core/storage.js";

const SLOW_FRAME_MS = 14;
const SLICE_MS = 12;
const SETTLE_MS = 110;
const CULL_MARGIN_PX = 24;
const MEASURE_CACHE_LIMIT = 50000;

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
  let pending = { full: false, overlay: false };
  let observer = null; // set by start()
  let raf = 0;
  let settleTimer = 0;
  let lastFullMs = 0;
  let painted = null; // view of the drawing canvas's pixels: {zoom, ox, oy}
  let job = null; // full frame being painted on the back canvas
  const stats = { frames: 0, lastFullMs: 0, lastOverlayMs: 0, lastFrameMs: 0, painted: 0 };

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
    job.ms += performance.now() - t0;
    if (!result.done) return false;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(back, 0, 0);
    canvas.style.transform = "";
    painted = job.view;
    lastFullMs = job.ms;
    stats.lastFullMs = job.ms;
    stats.painted = job.painted;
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

  function run() {
    const t0 = performance.now();
    raf = 0;
    const p = pending;
    pending = { full: false, overlay: false };
    if (p.full) startFullJob();
    if (job && !stepJob(t0 + SLICE_MS)) requestFrame();
    paintOverlay();
    stats.lastFrameMs = performance.now() - t0;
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
    pending = { full: false, overlay: false };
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

  core.on("redraw", () => schedule("full"));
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
