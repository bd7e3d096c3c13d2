// Entry of the 3D editor page.
import { openCadWindow } from "./remote/coordination70/cad-window.js";
import { startShell } from "./shell/start.js";

// Each editor keeps one window under its own name, so the links between them bring an open editor
// forward instead of opening a second copy that would write over the first one's storage.
if (window.top === window) window.name = "korvadelo-3d";
document.getElementById("cad-open71").addEventListener("click", () => openCadWindow(window));

// The chrome paints first; the 3D view, which takes a moment to set up, starts right after.
requestAnimationFrame(() => setTimeout(() => startShell(), 0));
