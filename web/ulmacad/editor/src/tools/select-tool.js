// The select tool: picking, window and crossing selection (dragged or with two clicks), additive
// selection, and grip edits of the selected entities. A press is remembered; only a move of more
// than 4 pixels makes it a window, so a shaky click still picks. A grip drag is a preview until
// the button is released, then one transaction; Escape or an unmoved grip changes nothing.
import { defineTool } from "../commands/tool-registry.js";
import { MODEL_SPACE } from "../core/layouts.js";
import { entityLayer } from "../core/layer-state.js";
import { toDrawing, toScreen } from "../core/view-state.js";
import { entityGrips, moveEntityGrip } from "../core/entity-transforms.js";
import { boxOf, pickAt, selectByWindow } from "../select/pick.js";

const DRAG_PIXELS = 4;
const GRIP_PIXELS = 12;
const GRIP_PIXELS_COARSE = 27;
const GRIP_SIZE = 8;
const GRIP_SIZE_COARSE = 14;

export const SELECT_PROMPT = "SELECCIÓN · dos clics o arrastra · izquierda→derecha: VENTANA · derecha→izquierda: CRUCE";

/** Screen position of a pointer event (the page gives it; headless drivers only give drawing points). */
export function screenOf(s, ev) {
  if (Number.isFinite(ev.sx) && Number.isFinite(ev.sy)) return { x: ev.sx, y: ev.sy };
  return toScreen(s.core.view, ev.x, ev.y);
}

/** Keeps the pointer's events with the canvas until release, so a drag may end outside it. */
function capture(ev) {
  const o = ev.original;
  if (o && o.target && typeof o.target.setPointerCapture === "function") {
    try {
      o.target.setPointerCapture(o.pointerId);
    } catch {
      /* a pointer already gone cannot be captured: its release never comes */
    }
  }
}

const additiveOf = (s, ev) => !!(s.state.multiSelectOn || ev.shiftKey || ev.ctrlKey || ev.metaKey);
const coarse = (ev) => ev.pointerType === "touch" || ev.pointerType === "pen";

/** Context of picking: what may be chosen and at what scale. */
export function pickContext(s) {
  const core = s.core;
  return {
    zoom: core.view.zoom,
    revision: core.revision,
    usable: (e) => s.isVisible(e) && core.isEditable(e),
  };
}

/** Index of the entity under the drawing point p, or −1. */
export function entityAt(s, p) {
  if (s.paperSpace()) return -1;
  return pickAt(s.core.doc.objects, p, pickContext(s));
}

function applyWindow(s, st, from, to, additive) {
  const core = s.core;
  const a = toDrawing(core.view, from.x, from.y);
  const b = toDrawing(core.view, to.x, to.y);
  const mode = to.x >= from.x ? "window" : "crossing";
  const found = selectByWindow(core.doc.objects, boxOf(a, b), mode, pickContext(s));
  const result = core.applySelection(found, additive);
  s.setStatus(`${result.length} objeto(s) seleccionados · ${mode === "window" ? "VENTANA" : "CRUCE"}`);
}

/** The selected entity's grip nearest the press, within the grip reach, or null. */
function gripAt(s, ev) {
  const core = s.core;
  if (s.paperSpace()) return null;
  const at = screenOf(s, ev);
  const reach = coarse(ev) ? GRIP_PIXELS_COARSE : GRIP_PIXELS;
  let best = null;
  let bestD = reach;
  for (const i of core.selectedItems()) {
    const e = core.doc.objects[i];
    if (!s.isVisible(e) || !core.isEditable(e)) continue;
    for (const g of entityGrips(e)) {
      const q = toScreen(core.view, g.p.x, g.p.y);
      const d = Math.hypot(q.x - at.x, q.y - at.y);
      if (d <= bestD) {
        bestD = d;
        best = { index: i, key: g.key };
      }
    }
  }
  return best;
}

function clickEntity(s, ev, additive) {
  const core = s.core;
  const hit = entityAt(s, ev);
  if (hit < 0) return false;
  if (!additive) {
    core.applySelection([hit]);
    s.setStatus("Objeto seleccionado · arrastra un grip cuadrado para editar");
    return true;
  }
  const current = core.selectedItems();
  if (!current.includes(hit)) {
    core.applySelection([hit], true);
    s.setStatus("Objeto seleccionado · arrastra un grip cuadrado para editar");
    return true;
  }
  // toggled off: the whole group goes with it, unless the group is being edited
  const objects = core.doc.objects;
  const group = objects[hit].groupId;
  const grouped = typeof group === "string" && group !== "" && group !== core.selection.editingBlockId;
  const keep = current.filter((i) => i !== hit && !(grouped && objects[i].groupId === group));
  core.selectExactly(keep);
  s.setStatus(keep.length ? "Selección conservada" : "Selección vacía");
  return true;
}

function finishGrip(s, st) {
  const grip = st.grip;
  st.grip = null;
  if (!grip || !grip.moved) return;
  const core = s.core;
  const record = moveEntityGrip(grip.before, grip.key, grip.p);
  core.transaction("Grip", (objects) => {
    if (objects[grip.index] !== grip.live) throw new Error("El dibujo cambió durante la edición");
    objects[grip.index] = record;
  });
  core.statusAfterSave("Grip actualizado · geometría modificada");
}

const groupOf = (e) => (e && typeof e.groupId === "string" && e.groupId !== "" ? e.groupId : null);

/** Enters block editing of a group: its members are then picked one by one. */
export function editBlock(s, group) {
  const core = s.core;
  if (core.doc.objects.some((e) => e.groupId === group && core.layers.lockedLayers.has(entityLayer(e))))
    throw new Error("Desbloquea las capas del bloque antes de editarlo");
  core.selection.editingBlockId = group;
  if (s.state.tool !== "select") s.setTool("select");
  core.clearSelection();
  core.emit("blockedit", group);
  s.setStatus("Edición de bloque: selecciona sus elementos individualmente · pulsa Finalizar bloque");
}

/** Ends block editing ("✓ Finalizar bloque", BCLOSE). */
export function closeBlock(s) {
  const core = s.core;
  core.selection.editingBlockId = null;
  core.emit("blockedit", null);
  s.setStatus("Edición del bloque finalizada");
}

export const selectTool = defineTool({
  id: "select",
  words: ["V", "SELECT"],
  takesPoints: false,
  worksOnLockedLayer: true,
  isCommand: false,
  worksInPaperSpace: true,
  initialState: () => ({ press: null, current: null, anchor: null, grip: null }),
  hasPending: (st) => !!(st.anchor || st.grip),

  pointerDown(s, st, ev) {
    if (s.paperSpace()) return true;
    const at = screenOf(s, ev);
    if (st.anchor) {
      applyWindow(s, st, st.anchor.screen, at, st.anchor.additive || additiveOf(s, ev));
      st.anchor = null;
      st.current = null;
      return true;
    }
    const grip = gripAt(s, ev);
    if (grip) {
      const live = s.core.doc.objects[grip.index];
      st.grip = { ...grip, live, before: live, p: { x: ev.x, y: ev.y }, moved: false };
      s.setStatus("Grip activo · arrastra el punto y suelta para confirmar");
      capture(ev);
      return true;
    }
    st.press = { screen: at, x: ev.x, y: ev.y, additive: additiveOf(s, ev) };
    st.current = at;
    capture(ev);
    return true;
  },

  hover(s, st, ev) {
    if (st.grip) {
      // the grip follows the snapped pointer; the entity itself gives no snap
      const p = s.snapPoint({ x: ev.x, y: ev.y }, st.grip.index);
      st.grip.p = p;
      st.grip.moved = true;
      s.core.requestOverlay();
      return;
    }
    if (st.press || st.anchor) {
      st.current = screenOf(s, ev);
      s.core.requestOverlay();
    }
  },

  pointerUp(s, st, ev) {
    if (ev.cancelled) {
      if (st.grip) s.setStatus("Grip cancelado · el objeto queda como estaba");
      st.grip = null;
      st.press = null;
      st.current = null;
      return;
    }
    if (st.grip) return finishGrip(s, st);
    const press = st.press;
    st.press = null;
    if (!press) return;
    const at = screenOf(s, ev);
    if (Math.hypot(at.x - press.screen.x, at.y - press.screen.y) > DRAG_PIXELS) {
      applyWindow(s, st, press.screen, at, press.additive);
      st.current = null;
      return;
    }
    if (clickEntity(s, press, press.additive)) return;
    st.anchor = { screen: press.screen, additive: press.additive };
    s.setStatus("Primer punto · marca esquina opuesta o Enter/Espacio para salir");
  },

  enterEarly(s, st) {
    if (!st.anchor) return false;
    st.anchor = null;
    st.current = null;
    s.setStatus("Selección por ventana cancelada");
    return true;
  },

  commands: () => [
    [
      ["BEDIT", "EDITBLOCK", "EDITARBLOQUE"],
      (s) => {
        const objects = s.core.doc.objects;
        const first = s.core.selectedItems().find((i) => groupOf(objects[i]));
        if (first === undefined) throw new Error("Selecciona un bloque y escribe BEDIT, o haz doble clic sobre él");
        editBlock(s, groupOf(objects[first]));
      },
    ],
    [["BCLOSE"], (s) => closeBlock(s)],
  ],

  doubleClick(s, st, ev) {
    const hit = entityAt(s, ev);
    if (hit < 0) return;
    const e = s.core.doc.objects[hit];
    if (e.type === "text") {
      s.core.emit("textedit", hit);
      return;
    }
    const group = groupOf(e);
    if (!group || group === s.core.selection.editingBlockId) return;
    try {
      editBlock(s, group);
    } catch (err) {
      s.setStatus(err.message);
    }
  },

  prompt: (s, st) => (st.anchor ? "Primer punto · marca esquina opuesta o Enter/Espacio para salir" : SELECT_PROMPT),

  overlay(s, st, ctx, frame) {
    const core = s.core;
    if ((core.doc.activeLayout || MODEL_SPACE) !== MODEL_SPACE) return;
    const from = st.anchor ? st.anchor.screen : st.press && st.current ? st.press.screen : null;
    const to = st.current;
    if (from && to && (st.anchor || Math.hypot(to.x - from.x, to.y - from.y) > DRAG_PIXELS)) {
      paintWindow(ctx, from, to);
    }
    if (st.grip && st.grip.moved) {
      core.paintEntity(ctx, moveEntityGrip(st.grip.before, st.grip.key, st.grip.p), { preview: true });
    }
    paintGrips(s, ctx, frame);
  },
});

function paintWindow(ctx, from, to) {
  const windowMode = to.x >= from.x;
  const x = Math.min(from.x, to.x);
  const y = Math.min(from.y, to.y);
  const w = Math.abs(to.x - from.x);
  const h = Math.abs(to.y - from.y);
  ctx.fillStyle = windowMode ? "rgba(55,145,255,.14)" : "rgba(48,210,125,.14)";
  ctx.fillRect(x, y, w, h);
  ctx.strokeStyle = windowMode ? "#4a9bff" : "#35d28a";
  ctx.lineWidth = 1;
  ctx.setLineDash(windowMode ? [] : [6, 4]);
  ctx.strokeRect(x + 0.5, y + 0.5, w, h);
  ctx.setLineDash([]);
  ctx.font = "11px Consolas, 'DejaVu Sans Mono', monospace";
  ctx.fillStyle = ctx.strokeStyle;
  ctx.fillText(windowMode ? "VENTANA" : "CRUCE", x + 4, y - 4);
}

function paintGrips(s, ctx, frame) {
  const core = s.core;
  const items = core.selectedItems();
  if (!items.length || items.length > 2000) return;
  const size = frame.coarse ? GRIP_SIZE_COARSE : GRIP_SIZE;
  ctx.lineWidth = 1;
  ctx.strokeStyle = "#07549f";
  for (const i of items) {
    const e = core.doc.objects[i];
    if (!s.isVisible(e)) continue;
    const hatch = e.type === "hatch" || (e.type === "polygon" && (e.solidFill || e.hatchPattern));
    ctx.fillStyle = hatch ? "#1688f5" : "#f7fbff";
    for (const g of entityGrips(e)) {
      const q = frame.toScreen(g.p.x, g.p.y);
      ctx.fillRect(q.x - size / 2, q.y - size / 2, size, size);
      ctx.strokeRect(q.x - size / 2 + 0.5, q.y - size / 2 + 0.5, size - 1, size - 1);
    }
  }
}
