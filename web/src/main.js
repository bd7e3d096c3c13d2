// Entry of the 3D editor page.
import { startShell } from "./shell/start.js";

document.getElementById("coordination-launch71").addEventListener("click", () => {
  window.open(window.KORVADELO_ULMACAD_URL71, "korvadelo-ulmacad");
});

// The chrome paints first; the 3D view, which takes a moment to set up, starts right after.
requestAnimationFrame(() => setTimeout(() => startShell(), 0));
