// The command and tool state of the 2D editor (one record, in memory) and its reset at a tool
// switch. Features outside the drawing tools keep their own pending state and clear it through
// `onToolSwitch` callbacks registered with the session.

export function createToolState() {
  return {
    tool: "line",
    start: null,
    temp: null,
    poly: [],
    arcPoints: [],
    moveBase: null,
    modifyTargets: [],
    modifyTarget: -1,
    lastCommand: "",
    offsetDistance: 1,
    polySides: 6,
    lineCoordinateMode: "absolute",
    lineCoordinates: { x: null, y: null },
    rectangleDimensions: { width: null, height: null },
    rectangleDirections: { x: 1, y: 1 },
    dynamicInputOn: true,
    rightClickMode: "context",
    rightClickDuringCommand: "enter",
    // Pointer and snap state.
    cursor: null,
    activeSnap: null,
    parallelDirection: null,
    // Typed text of the two dynamic fields, which of them the user typed, and the one taking keys.
    dyn: { values: ["", ""], typed: [false, false], field: 0 },
  };
}

export function clearDynamic(state) {
  state.dyn = { values: ["", ""], typed: [false, false], field: 0 };
  state.lineCoordinates = { x: null, y: null };
  state.rectangleDimensions = { width: null, height: null };
}

/** Drops every pending point and typed value (the drawing itself is untouched). */
export function clearPending(state) {
  state.start = null;
  state.temp = null;
  state.poly = [];
  state.arcPoints = [];
  state.moveBase = null;
  state.modifyTarget = -1;
  state.modifyTargets = [];
  state.parallelDirection = null;
  state.activeSnap = null;
  clearDynamic(state);
}

/**
 * A command is active when the command line holds text, a polyline or arc is in progress, a start
 * point exists, or the tool is neither select nor pan.
 */
export function isCommandActive(state, commandText = "") {
  return (
    String(commandText).trim() !== "" ||
    state.poly.length > 0 ||
    state.arcPoints.length > 0 ||
    state.start != null ||
    (state.tool !== "select" && state.tool !== "pan")
  );
}

/** What a right click does: "settings", "menu", "enter" or "repeat". */
export function rightClickAction({ ctrlKey = false, shiftKey = false } = {}, state, commandText = "") {
  if (ctrlKey) return "settings";
  if (shiftKey) return "menu";
  const active = isCommandActive(state, commandText);
  if (active && state.rightClickDuringCommand === "enter") return "enter";
  if (!active && state.rightClickMode === "repeat") return "repeat";
  return "menu";
}
