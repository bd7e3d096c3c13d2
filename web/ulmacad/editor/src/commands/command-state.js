// The command session's own state (one record, in memory): the active tool, the command-line
// preferences, the pointer and snap state, and what is typed into the dynamic panel. The pending
// input of a tool (start point, vertices …) is not here: each tool keeps its own state record.

export function createCommandState() {
  return {
    tool: "line",
    lastCommand: "",
    lineCoordinateMode: "absolute",
    dynamicInputOn: true,
    rightClickMode: "context",
    rightClickDuringCommand: "enter",
    // Pointer and snap state.
    cursor: null,
    activeSnap: null,
    parallelDirection: null,
    // Rubber-band record of the active tool, never stored.
    preview: null,
    // Typed text of the two dynamic fields, which of them the user typed, and the one taking keys;
    // the coordinate axes locked by typed values.
    dyn: { values: ["", ""], typed: [false, false], field: 0 },
    lineCoordinates: { x: null, y: null },
  };
}

/** Drops what was typed into the dynamic panel. */
export function clearDynamic(state) {
  state.dyn = { values: ["", ""], typed: [false, false], field: 0 };
  state.lineCoordinates = { x: null, y: null };
}

/** Drops the pointer-derived state of a tool switch (the drawing itself is untouched). */
export function clearPointerState(state) {
  state.preview = null;
  state.parallelDirection = null;
  state.activeSnap = null;
  clearDynamic(state);
}

/**
 * What a right click does: "settings", "menu", "enter" or "repeat". `active`: a command is active
 * (text in the command line, a tool holding points, or a tool other than select and pan).
 */
export function rightClickAction({ ctrlKey = false, shiftKey = false } = {}, active, modes) {
  if (ctrlKey) return "settings";
  if (shiftKey) return "menu";
  if (active && modes.rightClickDuringCommand === "enter") return "enter";
  if (!active && modes.rightClickMode === "repeat") return "repeat";
  return "menu";
}
