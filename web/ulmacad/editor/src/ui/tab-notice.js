// What the page says when another tab has written the drawing (core/tab-guard.js): a bar over
// the page that stays until the page is reloaded, with "Recargar" and a download of this tab's
// own copy, so that its unsaved work is not lost either. And the windows of the two editors:
// "Inicio" brings the open 3D editor forward instead of opening a second copy of it.
import { OTHER_TAB_MESSAGE } from "../core/tab-guard.js";

/** Window name of the 3D editor; its launch button opens the 2D editor as `EDITOR_2D_WINDOW`. */
export const EDITOR_3D_WINDOW = "korvadelo-3d";
export const EDITOR_2D_WINDOW = "korvadelo-2d";

const BAR_STYLE = [
  "position:fixed",
  "left:50%",
  "top:8px",
  "transform:translateX(-50%)",
  "z-index:1000",
  "max-width:min(760px,calc(100vw - 24px))",
  "display:flex",
  "flex-wrap:wrap",
  "align-items:center",
  "gap:8px 12px",
  "padding:10px 14px",
  "border-radius:6px",
  "background:#5a1d1d",
  "color:#fff",
  "border:1px solid #ff9b6b",
  "box-shadow:0 6px 24px rgba(0,0,0,.45)",
  "font:13px/1.4 'Segoe UI','DejaVu Sans',sans-serif",
].join(";");

function backupName(date) {
  return `ulmacad-respaldo-${date.toISOString().replace(/[:.]/g, "-")}.json`;
}

/**
 * Shows the notice once the guard hears another tab write. `reload()` reloads the page.
 * @returns {() => HTMLElement|null} the notice shown, if any (for tests of the page)
 */
export function installTabNotice(core, guard, { doc = document, reload = () => location.reload() } = {}) {
  let bar = null;
  if (!guard) return () => bar;
  guard.onSuperseded(() => {
    if (bar) return;
    bar = doc.createElement("div");
    bar.id = "cad-other-tab";
    bar.setAttribute("role", "alert");
    bar.style.cssText = BAR_STYLE;
    const text = doc.createElement("span");
    text.textContent = OTHER_TAB_MESSAGE;
    const reloadButton = doc.createElement("button");
    reloadButton.type = "button";
    reloadButton.id = "cad-other-tab-reload";
    reloadButton.textContent = "Recargar";
    reloadButton.addEventListener("click", () => reload());
    const download = doc.createElement("button");
    download.type = "button";
    download.id = "cad-other-tab-download";
    download.textContent = "Descargar la copia de esta pestaña";
    download.addEventListener("click", () => {
      const done = core.env.download?.(backupName(new Date()), core.snapshotText(), "application/json");
      core.setStatus(done ? "Copia de esta pestaña descargada" : "El navegador no permitió descargar la copia");
    });
    bar.append(text, reloadButton, download);
    doc.body.append(bar);
    core.setStatus("Otra pestaña guardó el dibujo · esta pestaña ya no guarda");
  });
  return () => bar;
}

/**
 * Names this window for the 3D editor's launch button and makes "Inicio" reuse the open 3D editor:
 * the named window is looked up without loading anything; only a new, blank one is sent to the
 * 3D page. A top-level window that still carries the 3D editor's name (the 3D page was left in
 * this same tab) takes the 2D editor's name, so that "Inicio" does not find itself.
 */
export function installEditorLinks(link, win = window) {
  if (win.top === win && (!win.name || win.name === EDITOR_3D_WINDOW)) win.name = EDITOR_2D_WINDOW;
  if (!link) return;
  link.target = EDITOR_3D_WINDOW;
  link.addEventListener("click", (event) => {
    let target;
    try {
      target = win.open("", EDITOR_3D_WINDOW);
    } catch {
      target = null;
    }
    // without a window handle the link's own named target still applies
    if (!target) return;
    event.preventDefault();
    try {
      if (target.location.href === "about:blank") target.location.href = link.href;
    } catch {
      // a window of another origin under that name: it is not ours to navigate
    }
    target.focus();
  });
}
