// The hatch tool: a click inside a closed region fills it (one transaction), and 220 ms after the
// pointer stops the region under it is previewed. The region comes from the visible edges at the
// exact click point, never from a snapped one. Also the hatch from a selected closed entity and
// the boundary of a hatch turned back into polylines.
import { defineTool, RESTING_TOOL } from "../commands/tool-registry.js";
import { entitySegments } from "../core/entity-kinds.js";
import { rectCorners } from "../core/entity-geometry.js";
import { isPoint } from "../core/entity-records.js";
import { detectHatchRegion } from "../hatch/regions.js";

export const HATCH_PATTERNS = Object.freeze(["ANSI31", "CROSS", "GRID", "SOLID"]);
const PREVIEW_DELAY_MS = 220;
const CLOSED_GAP = 1e-7;

/** Hatch settings for new hatches, kept while the page is open. */
export const hatchSettings = () => ({
  pattern: "ANSI31",
  paso: 10,
  angle: 45,
  opacity: 1,
  color: "#7a7a7a",
  origin: { x: 0, y: 0 },
});

/** The polygon record of a hatch over `loops` with the settings `h` on the session's layer and style. */
export function hatchRecord(s, loops, h) {
  const style = s.core.currentStyle(s.currentLayer());
  const pattern = h.pattern;
  const paso = Number.isFinite(h.paso) && h.paso >= 0.001 ? h.paso : 10;
  return {
    type: "polygon",
    pts: loops[0].map((p) => ({ x: p.x, y: p.y })),
    hatchLoops: loops.map((loop) => loop.map((p) => ({ x: p.x, y: p.y }))),
    hatchPattern: pattern,
    solidFill: pattern === "SOLID",
    hatchSpacingWorld: paso / 50,
    hatchAngle: h.angle,
    hatchOpacity: h.opacity,
    hatchOrigin: { x: h.origin.x, y: h.origin.y },
    importedHatch: true,
    layer: style.layer,
    color: h.color,
    lineweight: style.lineweight,
    linetype: style.linetype,
  };
}

function detect(s, p) {
  const objects = s.core.doc.objects.filter((e) => s.isVisible(e));
  const { width, height } = s.core.view;
  return detectHatchRegion(objects, p, { pixelsPerUnit: s.pixelsPerUnit(), diagonalPx: Math.hypot(width, height) });
}

/** Stores a hatch as one transaction, selects it and returns to the select tool. */
function storeHatch(s, record, status) {
  const core = s.core;
  let index = -1;
  core.transaction("Hatch", (list) => {
    list.push(record);
    index = list.length - 1;
  });
  s.setTool(RESTING_TOOL);
  core.selectExactly([index]);
  core.statusAfterSave(status);
}

function notice(s, text, error) {
  s.core.emit("hatchnotice", text, error);
}

export const hatchTool = defineTool({
  id: "hatch",
  words: ["H", "HATCH", "BH", "BHATCH"],
  takesPoints: false,
  settings: () => ({ hatch: hatchSettings() }),
  initialState: () => ({ preview: null, timer: null }),
  commands: () => [
    [
      ["HATCHPATTERN"],
      (s, args) => {
        const name = String(args[0] || "").toUpperCase();
        if (!HATCH_PATTERNS.includes(name)) throw new Error("HATCHPATTERN ANSI31 | CROSS | GRID | SOLID");
        s.toolState("hatch").hatch.pattern = name;
        s.core.emit("hatchsettings");
        s.setStatus(`HATCHPATTERN ${name}`);
      },
      { parameters: 1 },
    ],
  ],
  onExit(s, st) {
    if (st.timer) (s.core.env.timers || globalThis).clearTimeout(st.timer);
    st.timer = null;
    st.preview = null;
  },
  pointerDown(s, st, ev) {
    if (s.paperSpace()) return true;
    try {
      s.requireUnlocked();
      const region = detect(s, { x: ev.x, y: ev.y });
      storeHatch(
        s,
        hatchRecord(s, region.loops, st.hatch),
        "HATCH creado y seleccionado · Supr para eliminar · Ctrl+Z para deshacer",
      );
      notice(s, "HATCH creado", false);
    } catch (err) {
      const text = `HATCH · ${err.message}`;
      s.setStatus(text);
      notice(s, text, true);
    }
    return true;
  },
  hover(s, st, ev) {
    const timers = s.core.env.timers || globalThis;
    if (st.timer) timers.clearTimeout(st.timer);
    st.preview = null;
    if (ev.pointerType === "touch") return;
    const p = { x: ev.x, y: ev.y };
    st.timer = timers.setTimeout(() => {
      st.timer = null;
      if (s.state.tool !== "hatch") return;
      try {
        st.preview = hatchRecord(s, detect(s, p).loops, st.hatch);
      } catch {
        st.preview = null;
      }
      s.core.requestOverlay();
    }, PREVIEW_DELAY_MS);
  },
  overlay(s, st, ctx) {
    if (!st.preview) return;
    ctx.globalAlpha = 0.7;
    // painted as a region, not as the dashed preview of a drawing tool
    s.core.paintEntity(ctx, { ...st.preview, importedHatch: false }, {});
    ctx.globalAlpha = 1;
  },
  prompt: () => "HATCH · haz clic dentro de un recinto cerrado · Esc para terminar",
});

/** Points of a closed chain of segments (gaps up to 1e-7), or null when it is not closed. */
export function closedChain(segments) {
  if (segments.length < 3) return null;
  const pts = [segments[0][0]];
  for (let i = 0; i < segments.length; i++) {
    const [p, q] = segments[i];
    const last = pts[pts.length - 1];
    if (Math.hypot(p.x - last.x, p.y - last.y) > CLOSED_GAP) return null;
    pts.push(q);
  }
  const end = pts[pts.length - 1];
  if (Math.hypot(end.x - pts[0].x, end.y - pts[0].y) > CLOSED_GAP) return null;
  pts.pop();
  return pts.map((p) => ({ x: p.x, y: p.y }));
}

const CLOSED_KINDS = new Set(["rect", "circle", "ellipse", "polygon", "poly"]);

/** "Usar objeto cerrado": a hatch over the one selected closed entity. */
export function hatchFromSelection(s) {
  const core = s.core;
  const items = core.selectedItems();
  const e = items.length === 1 ? core.doc.objects[items[0]] : null;
  const filled = e && (e.solidFill || e.hatchPattern || e.type === "hatch");
  if (!e || !CLOSED_KINDS.has(e.type) || filled) throw new Error("Selecciona un objeto cerrado antes de activar Hatch");
  const chain = closedChain(entitySegments(e));
  if (!chain) throw new Error("El objeto no está cerrado");
  s.requireUnlocked();
  storeHatch(
    s,
    hatchRecord(s, [chain], s.toolState("hatch").hatch),
    "Hatch creado desde objeto cerrado · Supr para eliminar",
  );
}

/** "Recrear contorno": every loop of the selected hatch becomes a closed polyline. */
export function boundaryToPolylines(s, index) {
  const core = s.core;
  const e = core.doc.objects[index];
  let loops = [];
  if (e && Array.isArray(e.hatchLoops) && e.hatchLoops.length) loops = e.hatchLoops;
  else if (e && Array.isArray(e.pts)) loops = [e.pts];
  else if (e && isPoint(e.a) && isPoint(e.b)) loops = [rectCorners(e.a, e.b)];
  loops = loops.filter((loop) => Array.isArray(loop) && loop.length >= 3 && loop.every(isPoint));
  if (!loops.length) throw new Error("Este Hatch no tiene un contorno válido");
  const style = {};
  for (const key of ["layer", "color", "lineweight", "linetype"]) if (e[key] !== undefined) style[key] = e[key];
  const polylines = loops.map((loop) => {
    const pts = loop.map((p) => ({ x: p.x, y: p.y }));
    const first = pts[0];
    const last = pts[pts.length - 1];
    if (first.x !== last.x || first.y !== last.y) pts.push({ ...first });
    return { type: "poly", pts, ...style };
  });
  let first = 0;
  core.transaction("Recrear contorno", (list) => {
    first = list.length;
    for (const p of polylines) list.push(p);
  });
  core.selectExactly(polylines.map((_, k) => first + k));
  core.statusAfterSave(`Contorno recreado · ${polylines.length} polilínea(s) cerrada(s)`);
}
