// Entry of the 3D editor page.
import { startShell } from "./shell/start.js";

document.getElementById("coordination-launch71").addEventListener("click", () => {
  window.open(window.KORVADELO_ULMACAD_URL71, "korvadelo-ulmacad");
});

startShell();
