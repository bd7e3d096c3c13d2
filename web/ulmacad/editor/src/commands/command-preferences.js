// Command-line preferences kept in browser storage: the last typed command, dynamic input on/off
// and the two right-button settings. Reading never fails: a missing or foreign value keeps the
// default.

export const LAST_COMMAND_KEY = "ulmacad-last-command";
export const DYNMODE_KEY = "ulmacad-dynmode";
export const MOUSE_KEY = "ulmacad-mouse-preferences";

export const RIGHT_CLICK_MODES = ["context", "repeat"];
export const RIGHT_CLICK_DURING = ["enter", "context"];

/** Words that toggle a drawing aid or open its settings: they never become the last command. */
const NOT_REMEMBERED = new Set([
  "DS",
  "HP",
  "DSETTINGS",
  "DRAFTINGSETTINGS",
  "SETTINGS",
  "F3",
  "F7",
  "F8",
  "F9",
  "F10",
  "GRID",
  "ORTHO",
  "SNAP",
  "OSNAP",
  "POLAR",
]);

/** True when the typed command is remembered for repeating (not coordinates, not an aid toggle). */
export function remembersCommand(text) {
  const clean = String(text ?? "").trim();
  if (!clean || /^[0-9+\-.,@#]/.test(clean)) return false;
  return !NOT_REMEMBERED.has(clean.split(/\s+/)[0].toUpperCase());
}

/** Mouse preferences from their stored JSON record; values outside the listed ones are ignored. */
export function readMousePreferences(stored) {
  const prefs = { rightClickMode: "context", rightClickDuringCommand: "enter" };
  let record;
  try {
    record = typeof stored === "string" ? JSON.parse(stored) : stored;
  } catch {
    record = null;
  }
  if (record && typeof record === "object") {
    if (RIGHT_CLICK_MODES.includes(record.mode)) prefs.rightClickMode = record.mode;
    if (RIGHT_CLICK_DURING.includes(record.active)) prefs.rightClickDuringCommand = record.active;
  }
  return prefs;
}

export function writeMousePreferences({ rightClickMode, rightClickDuringCommand }) {
  return JSON.stringify({ mode: rightClickMode, active: rightClickDuringCommand });
}

/** Dynamic input is on unless the stored value says "off". */
export function readDynamicInput(stored) {
  return stored !== "off";
}
