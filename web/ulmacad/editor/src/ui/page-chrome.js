// Page chrome around the stage: undo and redo buttons, status line, prompt, the progress notice,
// the notice of another tab writing the drawing, the link to the 3D editor and the folding of
// ribbon and bars on touch screens. The command bar belongs to the command line.
import { installEditorLinks, installTabNotice } from "./tab-notice.js";

const TIME_FORMAT = { hour: "2-digit", minute: "2-digit" };

/**
 * `showProgress(time)` → true when a tool module shows the time of a recovery point itself; the
 * notice of the status bar shows it otherwise. Returns `foldRibbonAfterTool`, which folds the
 * ribbon away after a tool button on touch screens.
 */
export function installChrome(core, { showProgress = () => false, doc = document, win = window } = {}) {
  const $ = (id) => doc.getElementById(id);
  const undo = $("cad-undo");
  const redo = $("cad-redo");
  const status = $("cad-status");
  const prompt = $("cad-prompt");
  const progress = $("cad-progress");

  const refreshHistory = () => {
    undo.disabled = core.history.undo.length === 0;
    redo.disabled = core.history.redo.length === 0;
  };
  undo.addEventListener("click", () => core.undo());
  redo.addEventListener("click", () => core.redo());
  core.on("saved", refreshHistory);
  core.on("documentreplaced", refreshHistory);
  core.on("redraw", refreshHistory);
  refreshHistory();

  core.on("status", (text) => {
    status.textContent = text;
    status.title = text;
  });
  core.on("prompt", (text) => {
    prompt.textContent = text;
  });

  // Progress notice: the time of the last recovery point.
  core.on("progress", (time) => {
    if (showProgress(time)) return;
    progress.textContent = `Autoguardado ${new Date(time).toLocaleTimeString("es-EC", TIME_FORMAT)}`;
  });

  installTabNotice(core, core.env.tabGuard, { doc, reload: () => win.location.reload() });
  installEditorLinks(doc.querySelector(".cad-header a.cad-home"), win);

  return installTouchFolding(doc, win);
}

function installTouchFolding(doc, win) {
  const coarse = win.matchMedia("(pointer: coarse) and (max-width: 1400px)");
  const body = doc.body;
  const show = doc.getElementById("cad-ribbon-show");
  const hide = doc.getElementById("cad-ribbon-hide");
  const barsShow = doc.getElementById("cad-bars-show");
  const barsHide = doc.getElementById("cad-bars-hide");
  const update = () => {
    const touch = coarse.matches;
    const folded = body.classList.contains("cad-ribbon-folded");
    show.hidden = !touch || !folded;
    hide.hidden = !touch || folded;
    const small = win.matchMedia("(pointer: coarse) and (orientation: landscape) and (max-height: 520px)").matches;
    const open = body.classList.contains("cad-bars-open");
    barsShow.hidden = !small || open;
    barsHide.hidden = !small || !open;
  };
  show.addEventListener("click", () => {
    body.classList.remove("cad-ribbon-folded");
    update();
  });
  hide.addEventListener("click", () => {
    body.classList.add("cad-ribbon-folded");
    update();
  });
  barsShow.addEventListener("click", () => {
    body.classList.add("cad-bars-open");
    update();
  });
  barsHide.addEventListener("click", () => {
    body.classList.remove("cad-bars-open");
    update();
  });
  coarse.addEventListener?.("change", update);
  win.addEventListener("resize", update);
  update();
  return function foldRibbonAfterTool() {
    if (coarse.matches) {
      body.classList.add("cad-ribbon-folded");
      update();
    }
  };
}
