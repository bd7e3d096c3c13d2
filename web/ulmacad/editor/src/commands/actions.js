// What typed text, Enter, Escape and a repeat do. The order of the steps is the contract: the
// first one that applies wins.
import { coreCommand, fixedCommand } from "./command-table.js";
import { parseTypedPoint, requireInputRange, splitPair, startsLikeCoordinates } from "./typed-input.js";
import { LAST_COMMAND_KEY, remembersCommand } from "./preferences.js";
import { acceptDynamic, dynamicHasInput, dynamicMode } from "./dynamic-input.js";
import { roundPoint } from "../snap/rounding.js";
import { dist } from "../snap/geometry.js";

/** Runs one command line text. Errors end up in the status line; nothing half-done remains. */
export function runCommand(s, input) {
  const text = String(input ?? "").trim();
  if (!text) return;
  const words = text.split(/\s+/);
  const word = words[0].toUpperCase();
  const args = words.slice(1);
  const st = s.state;
  if (remembersCommand(text)) {
    st.lastCommand = text;
    s.store(LAST_COMMAND_KEY, text);
  }
  try {
    if (s.tool().claimEarly?.(s, text, words)) return;
    const fixed = fixedCommand(word);
    if (fixed) return fixed(s, args, text);
    const modules = s.hooks.commands();
    if (modules && Object.prototype.hasOwnProperty.call(modules, word) && typeof modules[word] === "function") {
      return runModuleCommand(s, modules[word]);
    }
    if (s.tool().claimText?.(s, text, words)) return;
    const core = coreCommand(word);
    // Coordinates come before the table, but words such as "O 2.5" must still reach their rows.
    if (startsLikeCoordinates(text) && !core) return typedPoint(s, text);
    if (core) return core(s, args, text);
    s.setStatus(`Comando no reconocido: ${word}`);
  } catch (err) {
    s.setStatus(err.message);
  } finally {
    s.changed();
  }
}

function runModuleCommand(s, fn) {
  try {
    fn();
  } catch (err) {
    const message = err && err.message ? err.message : String(err);
    s.setStatus(message);
    s.host.alert?.(message);
  }
}

/** A typed point for the active tool, relative to its anchor (or the origin). */
function typedPoint(s, text) {
  if (!s.tool().point || !s.takesPoints()) {
    throw new Error(`Comando no reconocido: ${text.split(/\s+/)[0].toUpperCase()}`);
  }
  s.requireUnlocked();
  const options = { pixelsPerUnit: s.pixelsPerUnit(), units: s.units() };
  const clean = text.replace(/\s+/g, "");
  // With the civil tab open an absolute pair is east,north in map metres; the drawing limit
  // applies to the converted point.
  const pair = s.mapCoordinates() && !/[@<]/.test(clean) ? splitPair(clean) : null;
  let p;
  if (pair) {
    const model = s.hooks.topo().toModel?.(pair[0], pair[1]);
    if (!model || !Number.isFinite(model.x) || !Number.isFinite(model.y))
      throw new Error("Ingresa Este y Norte UTM válidos");
    p = requireInputRange(roundPoint(model, options.pixelsPerUnit), options.units);
  } else p = parseTypedPoint(text, s.anchor(), options);
  s.acceptPoint(p, "typed");
}

/** Enter, Space, a right click in "enter" mode or the first menu item. */
export function enterAction(s) {
  const st = s.state;
  const tool = s.tool();
  try {
    if (tool.enterEarly?.(s)) return;
    if (st.tool === "rect" && st.start && st.dynamicInputOn) {
      const { width, height } = st.rectangleDimensions;
      if (dynamicHasInput(s) || width !== null || height !== null) return void acceptDynamic(s);
      throw new Error("Rectángulo: indica ancho y alto válidos");
    }
    // Values typed into the panel (coordinates, polar, length) fix the point they describe.
    if (dynamicHasInput(s) && dynamicMode(s) !== "offset") return void acceptDynamic(s);
    if (s.commandText.trim()) {
      const text = s.commandText;
      s.commandText = "";
      return void runCommand(s, text);
    }
    if (st.poly.length) {
      if (s.finishDrawing()) {
        if (st.tool !== "select") s.setTool("select");
        s.setStatus("Polilínea terminada · Enter o espacio para repetir");
      }
      return;
    }
    if (st.tool === "line" && st.start) {
      s.setTool("select");
      return void s.setStatus("Línea terminada · Enter o espacio para repetir LÍNEA");
    }
    if (st.start) return void confirmRubberBand(s);
    if (st.arcPoints.length) return void s.setStatus("Arco: marca el siguiente punto o pulsa Escape para cancelar");
    if (st.tool !== "select" && st.tool !== "pan") {
      s.setTool("select");
      return void s.setStatus("Comando terminado · Enter o espacio para repetir");
    }
    if (st.lastCommand) return void runCommand(s, st.lastCommand);
    s.setStatus("Modo SELECCIÓN");
  } catch (err) {
    s.setStatus(err.message);
  } finally {
    s.changed();
  }
}

/** Enter with a start point: the rubber-band end (rounded) becomes the second point. */
function confirmRubberBand(s) {
  const st = s.state;
  const end = st.cursor;
  if (!end || dist(end, st.start) <= 1e-9) throw new Error("Indica el punto final o introduce longitud y ángulo");
  s.acceptPoint(roundPoint(end, s.pixelsPerUnit()), "typed");
}

/** Escape or the menu: leave every pending action for the select tool. */
export function cancel(s) {
  s.commandText = "";
  s.ui.closeAll?.();
  s.host.cancelGripDrag?.();
  s.setTool("select");
  s.host.clearSelection?.();
  s.setStatus("Comando cancelado · selección borrada");
  s.changed();
}

/** Repeat of the last typed command (right click in "repeat" mode, menu). */
export function repeatLast(s) {
  if (!s.state.lastCommand) {
    s.setStatus("Todavía no hay un comando anterior");
    s.changed();
    return;
  }
  runCommand(s, s.state.lastCommand);
}

/** Label and availability of the context menu's Enter item. */
export function enterMenuItem(s) {
  const st = s.state;
  if (s.commandText.trim()) return { label: "Ejecutar comando", enabled: true };
  if (st.poly.length) return { label: "Enter · Terminar polilínea", enabled: true };
  if (st.tool === "line" && st.start) return { label: "Enter · Terminar línea", enabled: true };
  if (st.start) return { label: "Enter · Confirmar punto", enabled: true };
  const enabled = Boolean(st.lastCommand) || (st.tool !== "select" && st.tool !== "pan") || st.arcPoints.length > 0;
  return { label: "Enter · Repetir comando", enabled };
}
