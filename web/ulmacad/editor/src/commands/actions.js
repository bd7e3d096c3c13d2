// What typed text, Enter, Escape and a repeat do. The order of the steps is the contract: the
// first one that applies wins. Steps that belong to one tool are that tool's handlers.
import { startsLikeCoordinates } from "./typed-input.js";
import { readTypedPoint } from "./typed-target.js";
import { LAST_COMMAND_KEY, remembersCommand } from "./command-preferences.js";
import { acceptDynamic, dynamicHasInput, dynamicMode } from "./dynamic-input.js";
import { RESTING_TOOL } from "./tool-registry.js";

/** Runs one command line text. Errors end up in the status line; nothing half-done remains. */
export function runCommand(s, input) {
  const text = String(input ?? "").trim();
  if (!text) return;
  const words = text.split(/\s+/);
  const word = words[0].toUpperCase();
  const args = words.slice(1);
  const st = s.state;
  try {
    const tool = s.tool();
    // An option the active tool takes (C, U during a polyline) is no command to repeat.
    if (tool.claimEarly?.(s, s.toolState(), text, words)) return;
    if (remembersCommand(text)) {
      st.lastCommand = text;
      s.store(LAST_COMMAND_KEY, text);
    }
    const fixed = s.commands.fixed(word);
    if (fixed) return fixed(s, args, text);
    const moduleCommand = s.core.moduleCommand(word);
    if (moduleCommand) return runModuleCommand(s, moduleCommand);
    if (tool.claimText?.(s, s.toolState(), text, words)) return;
    const row = s.commands.core(word);
    // Coordinates come before the table, but words such as "O 2.5" must still reach their rows.
    if (startsLikeCoordinates(text) && !row) return typedPoint(s, text);
    if (row) return row(s, args, text);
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
    s.core.alert(message);
  }
}

/** A typed point for the active tool, relative to its anchor (or the origin). */
function typedPoint(s, text) {
  if (!s.tool().point || !s.takesPoints()) {
    throw new Error(`Comando no reconocido: ${text.split(/\s+/)[0].toUpperCase()}`);
  }
  s.requireUnlocked();
  s.acceptPoint(readTypedPoint(s, text), "typed");
}

/**
 * How many more parameter words the command line text waits for: the row that `runCommand`
 * would choose for its first word says how many it reads (a tool module's command reads none).
 */
export function missingParameters(s, text) {
  const words = String(text ?? "")
    .trim()
    .split(/\s+/);
  const word = words[0].toUpperCase();
  if (!word) return 0;
  let wanted = s.commands.parameters(word);
  if (!s.commands.fixed(word) && s.core.moduleCommand(word)) wanted = 0;
  return Math.max(0, wanted - (words.length - 1));
}

/**
 * Space typed on the canvas. A command word that takes parameters keeps collecting them: while
 * one is missing the Space is the blank between words ("Z" Space "E" is Z E, not Z and then
 * ERASE). It is the Enter action on a complete text, on an empty command line, and on a blank
 * parameter (a second Space runs the command with what it has).
 */
export function spaceAction(s) {
  const text = s.commandText;
  if (text.trim() && !/\s$/.test(text) && missingParameters(s, text) > 0) {
    s.commandText = `${text} `;
    s.changed();
    return;
  }
  enterAction(s);
}

/** Enter, Space, a right click in "enter" mode or the first menu item. */
export function enterAction(s) {
  const st = s.state;
  const tool = s.tool();
  const own = s.toolState();
  try {
    // The command line text comes first, typed on the canvas or into the field alike: it is one
    // text, read the same way whichever keys made it.
    if (s.commandText.trim()) {
      const text = s.commandText;
      s.commandText = "";
      return void runCommand(s, text);
    }
    if (tool.enterEarly?.(s, own)) return;
    // Values typed into the panel (coordinates, polar, length) fix the point they describe.
    if (dynamicHasInput(s) && dynamicMode(s) !== "offset") return void acceptDynamic(s);
    if (tool.enter?.(s, own)) return;
    if (tool.isCommand) {
      s.setTool(RESTING_TOOL);
      return void s.setStatus("Comando terminado · Enter o espacio para repetir");
    }
    if (st.lastCommand) return void runCommand(s, st.lastCommand);
    s.setStatus("Modo SELECCIÓN");
  } catch (err) {
    s.setStatus(err.message);
  } finally {
    s.refreshPreview();
    s.changed();
  }
}

/** Escape or the menu: leave every pending action for the select tool. */
export function cancel(s) {
  s.commandText = "";
  s.ui.closeAll();
  // Escape discards the pending input: dropped before the switch, so no tool keeps it.
  s.dropPending();
  s.setTool(RESTING_TOOL);
  s.core.clearSelection();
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
  if (s.commandText.trim()) return { label: "Ejecutar comando", enabled: true };
  const label = s.tool().enterLabel?.(s, s.toolState());
  if (label) return { label, enabled: true };
  const enabled = Boolean(s.state.lastCommand) || s.tool().isCommand || s.hasPending();
  return { label: "Enter · Repetir comando", enabled };
}
