// Test doubles for the 2D editor: a local storage with an optional quota, an in-memory recovery
// store that can be switched off, manual timers, a stage without a canvas, and the real editor
// context assembled on them.
import { createEditorContext } from "../../../web/ulmacad/editor/src/app/editor-context.js";
import { MODEL_SPACE } from "../../../web/ulmacad/editor/src/core/layouts.js";
import { entitySpace } from "../../../web/ulmacad/editor/src/core/entity-records.js";
import { fitBox } from "../../../web/ulmacad/editor/src/core/view-state.js";
import { extentsOf } from "../../../web/ulmacad/editor/src/render/bounds.js";
import { CANVAS_THEMES } from "../../../web/ulmacad/editor/src/render/colors.js";
import { SAVE_MAX_WAIT_MS } from "../../../web/ulmacad/editor/src/core/drawing-saver.js";

/** Storage whose total text may not exceed `quota` characters (Infinity: unlimited). */
export function memoryStorage(quota = Infinity) {
  const data = new Map();
  const used = () => [...data.values()].reduce((n, v) => n + v.length, 0);
  return {
    data,
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem(k, v) {
      const value = String(v);
      const before = data.get(k);
      if (used() - (before ? before.length : 0) + value.length > quota) {
        const err = new Error("QuotaExceededError");
        err.name = "QuotaExceededError";
        throw err;
      }
      data.set(k, value);
    },
    removeItem: (k) => data.delete(k),
  };
}

/**
 * Recovery and drawing store in memory; `available = false` makes every call fail like a missing
 * database. `drawing` holds the drawing store's records (chunk texts and "manifest"); `writes`
 * lists each drawing write ({put, remove, clear}); `hold()` keeps drawing writes from finishing
 * until `release()` (a write that the page leaves before it completes), `fail` refuses them.
 */
export function memoryStore({ available = true } = {}) {
  const data = new Map();
  const drawing = new Map();
  let held = null;
  return {
    data,
    drawing,
    writes: [],
    available,
    fail: false,
    hold() {
      let release;
      held = new Promise((resolve) => (release = resolve));
      return release;
    },
    async writeDrawing({ manifest, put, remove, clear = false }) {
      if (!this.available) throw new Error("IndexedDB no disponible");
      const write = { put: put.map(([k]) => k), remove: [...remove], clear, seq: manifest.seq };
      this.writes.push(write);
      if (held) await held;
      if (this.fail) throw new Error("No se pudo guardar en IndexedDB");
      // one transaction: all or nothing
      if (clear) drawing.clear();
      for (const [k, text] of put) drawing.set(k, text);
      for (const k of remove) drawing.delete(k);
      drawing.set("manifest", structuredClone(manifest));
      return true;
    },
    async readDrawing() {
      if (!this.available) throw new Error("IndexedDB no disponible");
      const texts = new Map(drawing);
      const manifest = texts.get("manifest");
      texts.delete("manifest");
      return manifest ? { manifest: structuredClone(manifest), texts } : null;
    },
    async get(key) {
      if (!this.available) throw new Error("IndexedDB no disponible");
      return data.has(key) ? structuredClone(data.get(key)) : undefined;
    },
    async put(key, value) {
      if (!this.available) throw new Error("IndexedDB no disponible");
      data.set(key, structuredClone(value));
      return true;
    },
  };
}

/** Timers advanced by hand. */
export function manualTimers() {
  let now = 0;
  let next = 1;
  const tasks = new Map();
  const add = (fn, ms, every) => {
    const id = next++;
    tasks.set(id, { fn, at: now + ms, every });
    return id;
  };
  return {
    now: () => now,
    setTimeout: (fn, ms) => add(fn, ms, 0),
    setInterval: (fn, ms) => add(fn, ms, ms),
    clearTimeout: (id) => tasks.delete(id),
    clearInterval: (id) => tasks.delete(id),
    /** Advances the clock, running what falls due in time order. */
    advance(ms) {
      const end = now + ms;
      for (;;) {
        const due = [...tasks.entries()].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        const [id, task] = due;
        now = task.at;
        if (task.every) task.at += task.every;
        else tasks.delete(id);
        task.fn();
      }
      now = end;
    },
  };
}

/**
 * The stage of the editor without a canvas: extents measured as the canvas view measures them,
 * nothing painted (painted entities are counted), themes remembered.
 */
export function headlessStage(core) {
  const stage = {
    theme: "dark",
    painted: 0,
    resizes: 0,
    extents: () =>
      extentsOf(
        core.doc.objects.filter((e) => e && entitySpace(e) === MODEL_SPACE && core.isVisible(e)),
        { zoom: core.view.zoom },
      ),
    zoomExtents: () => fitBox(core.view, stage.extents()),
    resize: () => stage.resizes++,
    setTheme(name) {
      const key = String(name || "").toLowerCase();
      if (!Object.hasOwn(CANVAS_THEMES, key)) return false;
      stage.theme = key;
      return true;
    },
    isLight: () => false,
    paintEntity: () => stage.painted++,
    overlayContext: null,
  };
  return stage;
}

/** The editor context on test doubles; `log` collects alerts, confirmations, downloads and warnings. */
export function testCore({
  storage = memoryStorage(),
  store = memoryStore(),
  confirm = () => true,
  prompt = () => null,
  download,
} = {}) {
  const timers = manualTimers();
  const log = { alerts: [], confirms: [], downloads: [], warnings: [] };
  const { core, stage } = createEditorContext(
    {
      storage,
      store,
      timers,
      now: () => 1_700_000_000_000 + timers.now(),
      alert: (m) => log.alerts.push(m),
      confirm: (m) => {
        log.confirms.push(m);
        return confirm(m);
      },
      prompt,
      download:
        download ||
        ((name, text, type) => {
          log.downloads.push({ name, text, type });
          return true;
        }),
      log: (m) => log.warnings.push(m),
    },
    { stage: headlessStage },
  );
  return { core, stage, storage, store, timers, log };
}

/** Lets the pending save of the drawing happen (local storage is written in the timer itself). */
export async function settle(t) {
  t.timers.advance(SAVE_MAX_WAIT_MS);
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setImmediate(resolve));
}

/** The same without waiting for a database: enough where the drawing fits local storage. */
export function settleLocal(t) {
  t.timers.advance(SAVE_MAX_WAIT_MS);
}

export const line = (x1, y1, x2, y2, extra = {}) => ({
  type: "line",
  a: { x: x1, y: y1 },
  b: { x: x2, y: y2 },
  ...extra,
});
