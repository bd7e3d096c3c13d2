// Styles of the command-line features of the page (dynamic input panel, context menu, dialogs),
// added once to the document head so the feature carries its own look.

const CSS = `
.cad-dyn { position: absolute; z-index: 5; display: flex; flex-direction: column; gap: 3px; padding: 5px 6px;
  background: rgba(12, 20, 28, 0.92); border: 1px solid var(--cad-line, #2a3a4a); border-radius: 5px;
  font-size: 11px; pointer-events: none; }
.cad-dyn.pinned { pointer-events: auto; }
.cad-dyn-row { display: flex; align-items: center; gap: 4px; }
.cad-dyn label { display: flex; flex-direction: column; color: var(--cad-muted, #8fa2b5); gap: 1px; }
.cad-dyn input { width: 84px; padding: 1px 4px; font: 12px var(--cad-mono, monospace); }
.cad-dyn input.typed { border-color: var(--cad-accent-2, #f3c83e); color: #fff; }
.cad-dyn input.current { outline: 1px solid var(--cad-accent, #3b8be1); }
.cad-dyn select { font-size: 11px; padding: 0 2px; }
.cad-dyn-hint { color: var(--cad-muted, #8fa2b5); max-width: 260px; }
.cad-menu { position: fixed; z-index: 40; min-width: 250px; padding: 4px 0; background: #16212c;
  border: 1px solid var(--cad-line, #2a3a4a); border-radius: 6px; box-shadow: 0 6px 22px rgba(0, 0, 0, 0.5); }
.cad-menu-title { padding: 3px 12px 5px; font-size: 11px; letter-spacing: 0.04em; color: var(--cad-accent-2, #f3c83e); }
.cad-menu button { display: flex; width: 100%; justify-content: space-between; gap: 16px; border: 0;
  border-radius: 0; background: none; padding: 4px 12px; text-align: left; }
.cad-menu button:hover:not(:disabled) { background: #1f4a78; }
.cad-menu small { color: var(--cad-muted, #8fa2b5); }
.cad-menu hr { border: 0; border-top: 1px solid var(--cad-line, #2a3a4a); margin: 4px 0; }
.cad-modal { position: fixed; inset: 0; z-index: 50; display: flex; align-items: center; justify-content: center;
  background: rgba(0, 0, 0, 0.45); }
.cad-dialog { max-width: min(760px, 94vw); max-height: 90vh; overflow: auto; padding: 12px 16px;
  background: var(--cad-panel, #151f29); border: 1px solid var(--cad-line, #2a3a4a); border-radius: 8px; }
.cad-dialog h2 { margin: 0 0 6px; font-size: 15px; }
.cad-dialog p { margin: 0 0 8px; color: var(--cad-muted, #8fa2b5); }
.cad-dialog fieldset { border: 1px solid var(--cad-line, #2a3a4a); border-radius: 5px; margin: 0 0 8px; padding: 6px 10px; }
.cad-dialog legend { color: var(--cad-accent-2, #f3c83e); font-size: 12px; }
.cad-dialog .cad-grid2 { display: grid; grid-template-columns: repeat(auto-fill, minmax(210px, 1fr)); gap: 3px 12px; }
.cad-dialog label { display: flex; align-items: center; gap: 6px; }
.cad-dialog label.cad-stacked { flex-direction: column; align-items: flex-start; gap: 2px; }
.cad-dialog .cad-actions { display: flex; justify-content: flex-end; gap: 8px; margin-top: 8px; }
.cad-dialog dl { display: grid; grid-template-columns: max-content 1fr; gap: 2px 12px; margin: 0 0 8px; }
.cad-dialog dt { font-family: var(--cad-mono, monospace); color: #fff; }
.cad-dialog dd { margin: 0; color: var(--cad-muted, #8fa2b5); }
.cad-stage.cad-crosshair #cad-overlay { cursor: none; }
`;

export function installStyle(doc = document) {
  if (doc.getElementById("cad-tools-style")) return;
  const style = doc.createElement("style");
  style.id = "cad-tools-style";
  style.textContent = CSS;
  doc.head.append(style);
}
