// The command session of the 2D editor: the tool registry and the active tool, the pointer
// pipeline (object snap, constraints, coordinate entry), typed points and the calls into tools.
// It works on the editor context (`core`) and stores entities only through its transaction, so
// the same session runs in the page and, with test doubles for storage and canvas, in node.
//
// `page` holds what only the page has: showTab(id) opens a ribbon tab, and the dialogs and menus
// are set on `session.ui` by the page's command line.
import {
  CROSSHAIR_KEY,
  DRAFTING_KEY,
  clampCrosshairInput,
  clampDraftingInput,
  readCrosshair,
  readDrafting,
} from "../snap/drafting-preferences.js";
import { SnapIndex } from "../snap/spatial-index.js";
import { isExcluded, snapCandidate } from "../snap/candidates.js";
import { constrain, gridSnap, parallelReference } from "../snap/constrain.js";
import { MODEL_SPACE } from "../core/layouts.js";
import { pt } from "../core/plane-geometry.js";
import { RESTING_TOOL, createToolRegistry } from "./tool-registry.js";
import { clearDynamic, clearPointerState, createCommandState } from "./command-state.js";
import { createCommandTable, registerEditorCommands } from "./command-table.js";
import { describeDynamic, dynamicMode } from "./dynamic-input.js";
import { typedTarget } from "./typed-target.js";
import {
  DYNMODE_KEY,
  LAST_COMMAND_KEY,
  MOUSE_KEY,
  readDynamicInput,
  readMousePreferences,
  writeMousePreferences,
} from "./command-preferences.js";
import { cancel, enterAction, enterMenuItem, repeatLast, runCommand, spaceAction } from "./actions.js";

const NO_STORAGE = { getItem: () => null, setItem: () => {} };
const NO_UI = { openSettings() {}, openHelp() {}, closeAll() {} };
const NO_PAGE = { showTab: () => false };

/** Status-bar names of the drawing aids. */
export const AID_NAMES = {
  gridOn: "GRID F7",
  orthoOn: "ORTHO F8",
  snapOn: "SNAP F9",
  polarOn: "POLAR F10",
  osnapOn: "OSNAP F3",
  crossOn: "CRUZ",
};

export class CommandSession {
  /**
   * @param {object} core  the editor context
   * @param {{tools?: object[], page?: object}} [options]  tool definitions (defineTool) to register
   */
  constructor(core, { tools = [], page = {} } = {}) {
    this.core = core;
    this.page = { ...NO_PAGE, ...page };
    this.state = createCommandState();
    this.storage = core.env.storage || NO_STORAGE;
    /** Dialogs and menus of the page; the page's command line replaces these no-ops. */
    this.ui = { ...NO_UI };
    this.index = new SnapIndex();
    this.commandText = "";
    this.listeners = new Set();
    this.commands = createCommandTable();
    registerEditorCommands(this.commands);
    this.tools = createToolRegistry();
    this.toolStates = new Map();
    for (const tool of tools) this.addTool(tool);
    this.readPreferences();
    core.addBusyProbe(() => this.tool().hasPending(this.toolState()));
    // A replaced drawing drops the tool's pending points; the tool itself stays.
    core.on("documentreplaced", () => {
      this.dropPending();
      this.index.invalidate();
      this.changed();
    });
    core.on("unitschange", () => this.changed());
    // paper space takes only the select tool: a drawing tool active when a sheet is shown is left
    core.on("layoutchange", () => this.restInPaperSpace());
    this.restInPaperSpace();
  }

  /** In paper space a tool that does not work there gives way to the select tool. */
  restInPaperSpace() {
    if (this.paperSpace() && !this.tool().worksInPaperSpace) this.setTool(RESTING_TOOL);
  }

  /** Registers a tool and its command words. */
  addTool(tool) {
    this.tools.add(tool);
    if (tool.words.length) this.commands.register(tool.words, (s) => s.setTool(tool.id));
    for (const [words, handler, options] of tool.commands?.() || []) this.commands.register(words, handler, options);
    return tool;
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
    return this.core.doc.units;
  }
  pixelsPerUnit() {
    return this.core.view.zoom;
  }
  paperSpace() {
    return (this.core.doc.activeLayout || MODEL_SPACE) !== MODEL_SPACE;
  }
  /** The active tool's definition. */
  tool() {
    return this.tools.get(this.state.tool);
  }
  /** The state record of a tool (the active one by default), created on first use. */
  toolState(id = this.state.tool) {
    let st = this.toolStates.get(id);
    if (!st) {
      const tool = this.tools.get(id);
      st = { ...tool.settings(), ...tool.initialState() };
      this.toolStates.set(id, st);
    }
    return st;
  }
  currentLayer() {
    return this.core.layers.current;
  }
  isLayerLocked(name) {
    return this.core.layers.lockedLayers.has(name);
  }
  /** The map-coordinate conversion while typed coordinates are map coordinates, else null. */
  mapCoordinates() {
    return this.core.mapCoordinates();
  }
  setStatus(text) {
    this.core.setStatus(text);
  }
  askText(message) {
    return this.core.askText(message, "");
  }
  onChange(fn) {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }
  changed() {
    this.core.setPrompt(this.prompt());
    for (const fn of this.listeners) fn(this);
    this.core.requestOverlay();
  }

  /** Stores a new entity in the current style (one undo step); `layer` overrides the current layer. */
  commit(record, status, layer) {
    const target = layer || this.currentLayer();
    if (this.isLayerLocked(target)) throw new Error(`La capa ${target} está bloqueada`);
    const style = this.core.currentStyle(target);
    const before = this.core.revision;
    const indexed = before === this.index.revision && !this.index.dirty;
    this.core.addEntities([{ ...record, ...style, layer: target }], status);
    if (indexed) this.index.append(this.core.doc.objects, this.core.revision);
    else this.index.invalidate();
  }

  // ---- tool switching ----
  /**
   * Switches tool; refused in paper space for tools that do not work there. One event: the tool
   * being left keeps what it has made so far (`leave`), the listeners of the core hear the new
   * name, the tool being left drops its pending input, the new one is entered, and "toolchange"
   * goes out with the name, the options and the tool's definition.
   */
  setTool(name, options = {}) {
    if (this.paperSpace() && !this.tools.get(name).worksInPaperSpace) {
      this.setStatus("Vista papel: vuelve a Modelo para editar el dibujo");
      return false;
    }
    // What the user has drawn so far is kept before anything hears of the switch; when it cannot
    // be kept the switch is refused and nothing is lost.
    try {
      this.tool().leave?.(this, this.toolState(), name);
    } catch (err) {
      this.setStatus(err.message);
      this.changed();
      return false;
    }
    this.core.toolChanging(name);
    this.dropPending();
    this.state.tool = name;
    const tool = this.tool();
    tool.onEnter?.(this, this.toolState(), options);
    this.core.emit("toolchange", name, options, tool);
    this.changed();
    return true;
  }

  /** The active tool leaves its pending input; pointer-derived state and typed values go too. */
  dropPending() {
    const tool = this.tool();
    const st = this.toolState();
    tool.onExit?.(this, st);
    Object.assign(st, tool.initialState());
    clearPointerState(this.state);
  }

  /** Fails while the current layer is locked, except for tools that create nothing on it. */
  requireUnlocked() {
    const layer = this.currentLayer();
    if (!this.tool().worksOnLockedLayer && this.isLayerLocked(layer))
      throw new Error(`La capa ${layer} está bloqueada`);
  }

  /** True when the active tool takes points (snaps, constraints, rubber band). */
  takesPoints() {
    return this.tool().takesPoints;
  }

  /** True while the active tool holds points. */
  hasPending() {
    return this.tool().hasPending(this.toolState());
  }

  /** The start point the active tool holds, or null. */
  startPoint() {
    return this.tool().startPoint(this.toolState()) || null;
  }

  // ---- base points ----
  /** Base point of the constraints: the tool's own, else its start point. */
  base() {
    const tool = this.tool();
    return tool.base ? tool.base(this, this.toolState()) : this.startPoint();
  }

  /** Anchor of typed relative points, distances and the dynamic panel (null stands for the origin). */
  anchor() {
    const tool = this.tool();
    return tool.anchor ? tool.anchor(this, this.toolState()) : this.base();
  }

  // ---- snapping ----
  /** Visible model-space entity: not in paper space, layer shown, not a text hidden as annotation. */
  isVisible(e) {
    return (
      e != null &&
      (e.cadLayout == null || e.cadLayout === MODEL_SPACE) &&
      this.core.isVisible(e) &&
      !(e.type === "text" && this.core.doc.hideModelAnnotations)
    );
  }

  snapContext(excluded) {
    const objects = this.core.doc.objects;
    this.index.sync(objects, this.core.revision);
    return {
      objects,
      index: this.index,
      prefs: this.prefs,
      pixelsPerUnit: this.pixelsPerUnit(),
      isVisible: (e) => this.isVisible(e),
      excluded: excluded === undefined ? this.excluded() : excluded,
      start: this.startPoint(),
    };
  }

  excluded() {
    return this.tool().excluded?.(this, this.toolState()) ?? null;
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
      parallelAllowed: this.tool().parallelConstraint,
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
    const keep = this.state.activeSnap && this.tool().keepsSnappedPoint?.(this.toolState());
    if (!keep) p = this.constrain(p);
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
    this.tool().hover?.(this, this.toolState(), raw);
    if (this.paperSpace() || !this.takesPoints()) {
      st.activeSnap = null;
      st.cursor = raw;
      this.showSnapStatus();
      return;
    }
    st.cursor = this.processPoint(raw);
    const tool = this.tool();
    tool.pointerMove?.(this, this.toolState(), raw, st.cursor);
    // while the command line holds a point, the rubber band ends where Enter will put it
    const end = typedTarget(this) || st.cursor;
    st.preview = tool.preview?.(this, this.toolState(), end) || null;
    this.showSnapStatus();
    for (const fn of this.listeners) fn(this);
  }

  /** The rubber band again, from the cursor or from the point the command line holds. */
  refreshPreview() {
    const st = this.state;
    const usable = st.cursor && !this.paperSpace() && this.takesPoints();
    const end = usable ? typedTarget(this) || st.cursor : null;
    st.preview = end ? this.tool().preview?.(this, this.toolState(), end) || null : null;
  }

  /** The command line text changed (typed on the canvas or in the field): panel and rubber band follow it. */
  commandTextChanged() {
    this.refreshPreview();
    this.changed();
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
    const current = this.core.status;
    if (snap) {
      const text = `OSNAP · ${snap.type} · clic para conectar`;
      if (this.snapStatus == null || current !== this.snapStatus) this.statusBeforeSnap = current;
      this.snapStatus = text;
      if (current !== text) this.core.setStatus(text);
    } else if (this.snapStatus != null) {
      if (current === this.snapStatus) this.core.setStatus(this.statusBeforeSnap ?? "");
      this.snapStatus = null;
      this.statusBeforeSnap = null;
    }
  }

  /** A left press at drawing point `ev`: the tool's own handling first, then a click. */
  pointerDown(ev) {
    if (this.tool().pointerDown?.(this, this.toolState(), ev)) return true;
    return this.click(ev);
  }

  /** The left button released at drawing point `ev`. */
  pointerUp(ev) {
    const tool = this.tool();
    if (!tool.pointerUp) return false;
    tool.pointerUp(this, this.toolState(), ev);
    this.changed();
    return true;
  }

  /** A double click at drawing point `ev`: the active tool's, else the select tool's handling. */
  doubleClick(ev) {
    const tool = this.tool().doubleClick ? this.tool() : this.tools.get(RESTING_TOOL);
    if (!tool.doubleClick) return false;
    tool.doubleClick(this, this.toolState(tool.id), ev);
    this.changed();
    return true;
  }

  /** A left click (or tap) at drawing point `raw`; false when the tool does not take points. */
  click(raw) {
    if (this.paperSpace() || !this.takesPoints()) return false;
    try {
      this.requireUnlocked();
      const p = this.processPoint(raw);
      if (this.core.claimPoint(p)) return true;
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
    tool.point(this, this.toolState(), p, source);
    const st = this.state;
    clearDynamic(st);
    st.preview = st.cursor ? tool.preview?.(this, this.toolState(), st.cursor) || null : null;
  }

  // ---- prompt ----
  prompt() {
    if (this.paperSpace()) return "PRESENTACIÓN · hoja de impresión · vuelve a Modelo para editar";
    const own = this.tool().prompt?.(this, this.toolState());
    if (own) return own;
    if (dynamicMode(this) === "coordinates") {
      return `${this.anchor() ? "Extremo" : "Primer punto"} · X/Y junto al cursor · Tab / ;: cambiar campo · Enter: fijar`;
    }
    if (this.startPoint()) return "Siguiente punto · longitud y ángulo editables";
    return `Comando: ${this.state.tool.toUpperCase()}`;
  }

  /**
   * A command is active when the command line holds text, the tool holds points, or the tool is
   * one whose being active counts as a command (every tool but select and pan).
   */
  commandActive() {
    return String(this.commandText).trim() !== "" || this.hasPending() || this.tool().isCommand;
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
  /** Space typed on the canvas: a word separator while a command waits for parameters, else Enter. */
  space() {
    spaceAction(this);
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

  /** Finishes the multi-point entity in progress (Enter, "Finalizar", menu, API); false when refused. */
  finishDrawing() {
    const tool = this.tool();
    const st = this.toolState();
    if (!tool.finish || !tool.hasPending(st)) return false;
    try {
      return tool.finish(this, st);
    } catch (err) {
      this.setStatus(err.message);
      return false;
    } finally {
      this.changed();
    }
  }

  /** Points placed so far plus the rubber-band end, for the extension API. */
  draftPath() {
    const tool = this.tool();
    const st = this.toolState();
    const pts = tool.draftPath ? tool.draftPath(st) : this.startPoint() ? [this.startPoint()] : [];
    return this.state.cursor && pts.length ? [...pts, this.state.cursor] : [...pts];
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
    this.core.requestRedraw();
    this.changed();
  }

  toggleDynamicInput() {
    const st = this.state;
    st.dynamicInputOn = !st.dynamicInputOn;
    clearDynamic(st);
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
    if (units && units !== this.units()) this.core.setUnits(units);
    this.core.save();
    this.setStatus("Drafting Settings aplicado · botón derecho configurado");
    this.core.requestRedraw();
    this.changed();
  }
}
