// The command session of the 2D editor: active tool, pointer pipeline (object snap, constraints,
// coordinate entry), typed points and the calls into tools. It knows the drawing core only
// through a small host interface, so the same session runs in the page and in node tests:
//
//   host.getObjects() host.getUnits() host.getPixelsPerUnit() host.isPaperSpace()
//   host.getCurrentLayer() host.isLayerHidden(name) host.isLayerLocked(name) host.annotationsHidden()
//   host.currentStyle(layer) host.addEntities(records, status) host.setStatus(text) host.setPrompt(text)
//   host.redraw() host.askText(message) host.alert(message) host.storage host.revision()
//   and, for the command table, host.undo() redo() deleteSelection() selectAll() clearSelection() …
import { readCrosshair, readDrafting, DRAFTING_KEY, CROSSHAIR_KEY } from "../snap/preferences.js";
import { SnapIndex } from "../snap/spatial-index.js";
import { isExcluded, snapCandidate } from "../snap/candidates.js";
import { constrain, gridSnap, parallelReference } from "../snap/constrain.js";
import { pt } from "../snap/geometry.js";
import { getTool } from "../tools/registry.js";
import { clearPending, createToolState, isCommandActive } from "./tool-state.js";
import { describeDynamic, dynamicMode } from "./dynamic-input.js";
import { DYNMODE_KEY, LAST_COMMAND_KEY, MOUSE_KEY, readDynamicInput, readMousePreferences } from "./preferences.js";
import { cancel, enterAction, enterMenuItem, repeatLast, runCommand } from "./actions.js";
import { clampCrosshairInput, clampDraftingInput } from "../snap/preferences.js";
import { writeMousePreferences } from "./preferences.js";
import "../tools/two-point.js";
import "../tools/polyline.js";
import "../tools/arc-text.js";

const NO_STORAGE = { getItem: () => null, setItem: () => {} };
const NO_UI = { openSettings() {}, openHelp() {}, closeAll() {} };

/** Status-bar names of the drawing aids. */
export const AID_NAMES = {
  gridOn: "GRID F7",
  orthoOn: "ORTHO F8",
  snapOn: "SNAP F9",
  polarOn: "POLAR F10",
  osnapOn: "OSNAP F3",
  crossOn: "CRUZ",
};
/** Tools that work on the raw pointer position. */
const POINTLESS = new Set(["select", "pan", "hatch", "matchprop"]);
/** Tools that keep working while the current layer is locked. */
const LOCK_EXEMPT = new Set(["select", "pan", "move", "copy", "offset", "trim", "extend", "explode", "measure"]);

export class CadSession {
  constructor(host) {
    this.host = host;
    this.state = createToolState();
    this.storage = host.storage || NO_STORAGE;
    /** Dialogs and menus of the page; the UI layer replaces these no-ops. */
    this.ui = { ...NO_UI };
    this.index = new SnapIndex();
    this.commandText = "";
    this.listeners = new Set();
    /** Callbacks of other features that drop their own pending state at a tool switch. */
    this.switchCallbacks = new Set();
    /** Snap exclusions set by features that move entities (grip drag, move, copy). */
    this.snapExclusions = null;
    this.hooks = {
      mep: () => globalThis.UlmaCadMep || null,
      topo: () => globalThis.UlmaCadCivilTopo || null,
      commands: () => globalThis.UlmaCadCivilCommands || null,
    };
    this.readPreferences();
  }

  readPreferences() {
    const read = (key) => {
      try {
        return this.storage.getItem(key);
      } catch {
        return null;
      }
    };
    this.prefs = readDrafting(read(DRAFTING_KEY));
    this.crosshair = readCrosshair(read(CROSSHAIR_KEY));
    Object.assign(this.state, readMousePreferences(read(MOUSE_KEY)));
    this.state.dynamicInputOn = readDynamicInput(read(DYNMODE_KEY));
    this.state.lastCommand = String(read(LAST_COMMAND_KEY) || "");
  }

  store(key, value) {
    try {
      this.storage.setItem(key, value);
      return true;
    } catch {
      return false;
    }
  }

  // ---- small accessors used by tools ----
  units() {
    return this.host.getUnits();
  }
  pixelsPerUnit() {
    return this.host.getPixelsPerUnit();
  }
  paperSpace() {
    return Boolean(this.host.isPaperSpace?.());
  }
  tool() {
    return getTool(this.state.tool);
  }
  currentLayer() {
    return this.host.getCurrentLayer();
  }
  isLayerLocked(name) {
    return Boolean(this.host.isLayerLocked(name));
  }
  mapCoordinates() {
    return Boolean(this.host.mapCoordinatesActive?.()) && Boolean(this.hooks.topo());
  }
  setStatus(text) {
    this.host.setStatus(text);
  }
  askText(message) {
    return this.host.askText(message);
  }
  onChange(fn) {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }
  changed() {
    this.host.setPrompt(this.prompt());
    for (const fn of this.listeners) fn(this);
    this.host.redraw();
  }

  /** Stores a new entity in the current style (one undo step); `layer` overrides the current layer. */
  commit(record, status, layer) {
    const target = layer || this.currentLayer();
    if (this.isLayerLocked(target)) throw new Error(`La capa ${target} está bloqueada`);
    const style = this.host.currentStyle(target) || { layer: target };
    const before = this.host.revision?.();
    const indexed = before !== undefined && before === this.index.revision && !this.index.dirty;
    this.host.addEntities([{ ...record, ...style, layer: target }], status);
    if (indexed) this.index.append(this.host.getObjects(), this.host.revision());
    else this.index.invalidate();
  }

  // ---- tool switching ----
  /**
   * Switches tool. In the page the core owns the switch (paper-space refusal, module hook, its
   * events) and calls back `beforeToolChange` and `toolChanged`; headless, the session does it.
   */
  setTool(name, options = {}) {
    if (this.host.setTool) return this.host.setTool(name, options);
    if (this.paperSpace() && name !== "select") {
      this.setStatus("Vista papel: vuelve a Modelo para editar el dibujo");
      return false;
    }
    const mep = this.hooks.mep();
    if (mep && typeof mep.onToolChanged === "function") mep.onToolChanged(name);
    this.beforeToolChange(name);
    this.toolChanged(name, options);
    return true;
  }

  /** Drops every pending point and typed value of the tool being left. */
  beforeToolChange(name) {
    clearPending(this.state);
    for (const fn of this.switchCallbacks) fn(name);
    this.snapExclusions = null;
  }

  toolChanged(name, options = {}) {
    this.state.tool = name;
    getTool(name).activate?.(this, options);
    this.changed();
  }

  /** Fails while the current layer is locked, except for tools that create nothing on it. */
  requireUnlocked() {
    const layer = this.currentLayer();
    if (!LOCK_EXEMPT.has(this.state.tool) && this.isLayerLocked(layer))
      throw new Error(`La capa ${layer} está bloqueada`);
  }

  /** True when the active tool takes points (snaps, constraints, rubber band). */
  takesPoints() {
    return !POINTLESS.has(this.state.tool) && this.tool().points !== false;
  }

  // ---- base points ----
  /** Base point of the constraints: last polyline vertex, move base point, else the tool's start. */
  base() {
    const own = this.tool().base;
    return own ? own(this) : this.state.moveBase || this.state.start || null;
  }

  /** Anchor of typed relative points, distances and the dynamic panel (null stands for the origin). */
  anchor() {
    const st = this.state;
    const own = this.tool().anchor;
    if (own) return own(this);
    return st.moveBase || (st.poly.length ? st.poly[st.poly.length - 1] : null) || st.start || null;
  }

  // ---- snapping ----
  isVisible(e) {
    return (
      e != null &&
      (e.cadLayout == null || e.cadLayout === "Model") &&
      !this.host.isLayerHidden(typeof e.layer === "string" && e.layer ? e.layer : "General") &&
      !(e.type === "text" && this.host.annotationsHidden?.())
    );
  }

  snapContext(excluded) {
    const objects = this.host.getObjects();
    this.index.sync(objects, this.host.revision?.());
    return {
      objects,
      index: this.index,
      prefs: this.prefs,
      pixelsPerUnit: this.pixelsPerUnit(),
      isVisible: (e) => this.isVisible(e),
      excluded: excluded === undefined ? this.excluded() : excluded,
      start: this.state.start,
    };
  }

  excluded() {
    return this.snapExclusions ?? this.tool().excluded?.(this) ?? null;
  }

  snapCandidate(p, excluded) {
    if (this.paperSpace()) return null;
    return snapCandidate(p, this.snapContext(excluded));
  }

  /** Object snap, else grid snap when on; records `activeSnap`. */
  snapPoint(p, excluded) {
    const candidate = this.snapCandidate(p, excluded);
    this.state.activeSnap = candidate;
    if (candidate) return pt(candidate.point.x, candidate.point.y);
    return this.prefs.snapOn ? gridSnap(p, this.prefs.gridStep) : pt(p.x, p.y);
  }

  /** ORTHO, parallel or POLAR from the base point, then rounding. */
  constrain(p) {
    const ctx = this.snapContext();
    const usable = (i) => !isExcluded(ctx.excluded, i) && this.isVisible(ctx.objects[i]);
    const capture = this.prefs.snapRadius / ctx.pixelsPerUnit;
    const result = constrain(p, {
      base: this.base(),
      prefs: this.prefs,
      pixelsPerUnit: ctx.pixelsPerUnit,
      tool: this.state.tool,
      parallelDirection: this.state.parallelDirection,
      findParallel: (q) => parallelReference(q, { index: this.index, objects: ctx.objects, usable, capture }),
    });
    this.state.parallelDirection = result.parallelDirection;
    if (result.parallel) this.setStatus("PARALELO · línea de referencia");
    return result.point;
  }

  /** The point a click or a pointer move stands for: snapped, constrained, axes locked. */
  processPoint(raw) {
    let p = this.snapPoint(raw);
    const moving = this.state.moveBase && (this.state.tool === "move" || this.state.tool === "copy");
    if (!(moving && this.state.activeSnap)) p = this.constrain(p);
    const { x, y } = this.state.lineCoordinates;
    if (dynamicMode(this) === "coordinates" && (x !== null || y !== null)) {
      const base = this.state.lineCoordinateMode === "relative" ? this.anchor() || pt(0, 0) : pt(0, 0);
      p = pt(x !== null ? base.x + x : p.x, y !== null ? base.y + y : p.y);
    }
    return p;
  }

  // ---- pointer ----
  /** Pointer moved to drawing point `raw`: snap feedback, rubber band and preview. */
  pointerMove(raw) {
    this.rawCursor = raw;
    const st = this.state;
    if (this.paperSpace() || !this.takesPoints()) {
      st.activeSnap = null;
      st.cursor = raw;
      this.showSnapStatus();
      return;
    }
    st.cursor = this.processPoint(raw);
    if (st.tool === "rect" && st.start) {
      st.rectangleDirections = { x: raw.x < st.start.x ? -1 : 1, y: raw.y < st.start.y ? -1 : 1 };
    }
    st.temp = this.tool().preview?.(this, st.cursor) || null;
    this.showSnapStatus();
    for (const fn of this.listeners) fn(this);
  }

  /** Recomputes the rubber band after a typed lock changed, without a pointer move. */
  refreshPointer() {
    if (this.rawCursor) this.pointerMove(this.rawCursor);
    this.changed();
  }

  /**
   * "OSNAP · type · clic para conectar" while a candidate is under the pointer; when it goes, the
   * status it covered comes back unless something else wrote the status meanwhile.
   */
  showSnapStatus() {
    const snap = this.state.activeSnap;
    const current = this.host.getStatus?.() ?? "";
    if (snap) {
      const text = `OSNAP · ${snap.type} · clic para conectar`;
      if (this.snapStatus == null || current !== this.snapStatus) this.statusBeforeSnap = current;
      this.snapStatus = text;
      if (current !== text) this.host.setStatus(text);
    } else if (this.snapStatus != null) {
      if (current === this.snapStatus) this.host.setStatus(this.statusBeforeSnap ?? "");
      this.snapStatus = null;
      this.statusBeforeSnap = null;
    }
  }

  /** A left click (or tap) at drawing point `raw`; false when the tool does not take points. */
  click(raw) {
    if (this.paperSpace() || !this.takesPoints()) return false;
    try {
      this.requireUnlocked();
      const p = this.processPoint(raw);
      const mep = this.hooks.mep();
      if (mep && typeof mep.placeAt === "function" && mep.placeAt(p)) return true;
      this.acceptPoint(p, "click");
    } catch (err) {
      this.setStatus(err.message);
    }
    this.changed();
    return true;
  }

  /** Hands a finished point to the active tool; typed locks are spent afterwards. */
  acceptPoint(p, source) {
    const tool = this.tool();
    if (!tool.point) return;
    tool.point(this, p, source);
    const st = this.state;
    st.dyn = { values: ["", ""], typed: [false, false], field: 0 };
    st.lineCoordinates = { x: null, y: null };
    st.rectangleDimensions = { width: null, height: null };
    if (source === "dynamic" && st.tool === "line" && st.start && !st.poly.length) {
      this.setStatus(
        this.mapCoordinates()
          ? "Primer punto UTM E/N fijado · indica el extremo"
          : "Primer punto X/Y fijado · indica el extremo",
      );
    }
    st.temp = st.cursor ? tool.preview?.(this, st.cursor) || null : null;
  }

  // ---- prompt ----
  prompt() {
    const st = this.state;
    if (this.paperSpace()) return "PRESENTACIÓN · hoja de impresión · vuelve a Modelo para editar";
    const own = this.tool().prompt?.(this);
    if (own) return own;
    if (dynamicMode(this) === "coordinates") {
      return `${this.anchor() ? "Extremo" : "Primer punto"} · X/Y junto al cursor · Tab / ;: cambiar campo · Enter: fijar`;
    }
    if (st.start) return "Siguiente punto · longitud y ángulo editables";
    return `Comando: ${st.tool.toUpperCase()}`;
  }

  commandActive() {
    return isCommandActive(this.state, this.commandText);
  }

  dynamic() {
    return describeDynamic(this);
  }

  // ---- command line, Enter, Escape ----
  runCommand(text) {
    runCommand(this, text);
  }
  enter() {
    enterAction(this);
  }
  cancel() {
    cancel(this);
  }
  repeatLast() {
    repeatLast(this);
  }
  enterMenuItem() {
    return enterMenuItem(this);
  }

  /** Finishes the polyline in progress (Enter, "Finalizar", menu, API); false when refused. */
  finishDrawing() {
    if (!this.state.poly.length) return false;
    try {
      return getTool("poly").finish(this);
    } catch (err) {
      this.setStatus(err.message);
      return false;
    } finally {
      this.changed();
    }
  }

  // ---- preferences ----
  saveDrafting() {
    this.store(DRAFTING_KEY, JSON.stringify(this.prefs));
    this.store(CROSSHAIR_KEY, JSON.stringify(this.crosshair));
  }

  /** Flips a drawing aid (GRID, ORTHO, SNAP, POLAR, OSNAP, CRUZ), stores it and redraws. */
  toggleAid(flag) {
    this.prefs[flag] = !this.prefs[flag];
    if (flag === "osnapOn" && !this.prefs.osnapOn) this.state.activeSnap = null;
    this.saveDrafting();
    this.setStatus(`${AID_NAMES[flag]}: ${this.prefs[flag] ? "ACTIVADO" : "DESACTIVADO"}`);
    this.host.redrawAll?.();
    this.changed();
  }

  toggleDynamicInput() {
    const st = this.state;
    st.dynamicInputOn = !st.dynamicInputOn;
    st.dyn = { values: ["", ""], typed: [false, false], field: 0 };
    this.store(DYNMODE_KEY, st.dynamicInputOn ? "on" : "off");
    this.setStatus(`Entrada dinámica F12: ${st.dynamicInputOn ? "ACTIVADA" : "DESACTIVADA"}`);
    this.changed();
  }

  setMousePreferences({ rightClickMode, rightClickDuringCommand }) {
    const st = this.state;
    if (rightClickMode === "context" || rightClickMode === "repeat") st.rightClickMode = rightClickMode;
    if (rightClickDuringCommand === "enter" || rightClickDuringCommand === "context") {
      st.rightClickDuringCommand = rightClickDuringCommand;
    }
    this.store(MOUSE_KEY, writeMousePreferences(st));
  }

  /** "Aplicar" of the drafting settings dialog: every value clamped, the three records stored. */
  applySettings({ drafting, crosshair, mouse, units }) {
    this.prefs = clampDraftingInput({ ...this.prefs, ...drafting });
    this.crosshair = clampCrosshairInput({ ...this.crosshair, ...crosshair });
    this.saveDrafting();
    if (mouse) this.setMousePreferences(mouse);
    if (units && units !== this.units()) this.host.setUnits?.(units);
    this.host.save?.();
    this.setStatus("Drafting Settings aplicado · botón derecho configurado");
    this.host.redrawAll?.();
    this.changed();
  }
}
