// Keyboard rules of the 3D page as a pure decision: which action a key press asks for, given
// where the focus is and what the editor is doing. The page applies the action.

/** Single-letter tool keys (no modifier, focus not in a field, no dialog). */
export const TOOL_KEYS = Object.freeze({
  b: "paint",
  " ": "select",
  v: "select",
  o: "orbit",
  h: "pan",
  r: "rect",
  l: "line",
  p: "extrude",
  m: "move",
  c: "circle",
  q: "rotate",
  s: "scale",
  f: "offset",
  t: "tape42",
  e: "eraser42",
});

/** Keys that walk while held in the orbit and pan tools, as [forward, right]. */
export const WALK_KEYS = Object.freeze({
  w: [1, 0],
  s: [-1, 0],
  a: [0, -1],
  d: [0, 1],
  arrowup: [1, 0],
  arrowdown: [-1, 0],
  arrowleft: [0, -1],
  arrowright: [0, 1],
});

const PUSH_PULL_CHARS = /^[0-9.,+-]$/;

/**
 * @param {{key: string, ctrlKey?: boolean, metaKey?: boolean, shiftKey?: boolean, altKey?: boolean,
 *   repeat?: boolean, isComposing?: boolean}} event
 * @param {{dialogOpen: boolean, inField: boolean, fieldId?: string, multiLine?: boolean,
 *   onButton?: boolean, tool: string, walking?: boolean, pushPull?: boolean}} context
 * @returns {{kind: string, name?: string, tool?: string, walk?: number[], text?: string} | null}
 */
export function keyAction(event, context) {
  const key = event.key;
  const lower = typeof key === "string" ? key.toLowerCase() : "";
  const mod = Boolean(event.ctrlKey || event.metaKey);
  const anyModifier = mod || Boolean(event.altKey);

  if (key === "Escape") return event.isComposing ? null : { kind: "escape" };

  if (key === "F8") {
    if (anyModifier || event.shiftKey || event.repeat || context.dialogOpen) return null;
    return { kind: "ortho" };
  }

  if (mod && !event.altKey) {
    if (lower === "s") return { kind: "command", name: "save" };
    // In a text field the field keeps its own undo of typing.
    if (lower === "z" && !context.inField) return { kind: "command", name: event.shiftKey ? "redo" : "undo" };
    if (lower === "y" && !context.inField) return { kind: "command", name: "redo" };
    return null;
  }

  if (key === "Enter") {
    // A focused button (say "Cancelar") keeps its own meaning of Enter.
    if (context.dialogOpen) return context.multiLine || context.onButton ? null : { kind: "dialog-submit" };
    if (context.inField) return context.fieldId ? { kind: "field-enter", name: context.fieldId } : null;
    if (context.onButton) return null;
    return { kind: "finish" };
  }

  if (context.pushPull && !context.inField && PUSH_PULL_CHARS.test(key)) return { kind: "push-pull-entry", text: key };

  if ((key === "Delete" || key === "Backspace") && !context.inField && !context.dialogOpen) {
    return { kind: "command", name: "delete" };
  }

  if (context.inField || context.dialogOpen || anyModifier) return null;

  // Shift only makes walking faster; a letter with Shift is not a tool key.
  if (context.walking && Object.hasOwn(WALK_KEYS, lower)) return { kind: "walk", walk: WALK_KEYS[lower] };
  if (key === " " && context.onButton) return null; // Space presses the focused button
  if (!event.shiftKey && Object.hasOwn(TOOL_KEYS, lower)) return { kind: "tool", tool: TOOL_KEYS[lower] };
  return null;
}
