// Styles of the drawing aids laid over the 3D view (snap mark, labels, drawing bar, push-pull
// readout, selection window). Kept with the tools that draw them and added to the page once.

const CSS = `
.draw-mark { position: absolute; width: 12px; height: 12px; margin: -7px 0 0 -7px; border: 2px solid #e0b400;
  border-radius: 50%; pointer-events: none; z-index: 3; box-sizing: content-box; }
.draw-mark.endpoint { border-color: #1f9d3a; border-radius: 2px; }
.draw-mark.midpoint, .draw-mark.centre, .draw-mark.near { border-color: #185be8; }
.draw-label { position: absolute; padding: 2px 6px; border-radius: 4px; background: rgba(255,255,255,.92);
  font-size: 12px; color: #1d2733; pointer-events: none; z-index: 3; white-space: nowrap; transform: translate(12px, 10px); }
#draw-bar { position: absolute; left: 10px; bottom: 10px; display: flex; flex-wrap: wrap; gap: 6px; align-items: center;
  padding: 5px 8px; border-radius: 8px; background: rgba(255,255,255,.92); box-shadow: 0 2px 10px rgba(20,40,70,.15);
  font-size: 12px; z-index: 4; }
#draw-bar button, #draw-bar select, #draw-bar input { font: inherit; padding: 3px 8px; border: 1px solid #cfd8e3;
  border-radius: 5px; background: #fff; }
#draw-bar button.on { background: #e3ecff; border-color: #9db8f5; color: #0e3fa8; }
#draw-bar input[type="text"] { width: 90px; }
#draw-bar input[type="checkbox"] { padding: 0; margin: 0 3px 0 0; }
#draw-bar label { display: inline-flex; align-items: center; white-space: nowrap; }
#draw-readout { color: #1d2733; font-weight: 600; }
.select-window { position: absolute; pointer-events: none; z-index: 3; border: 1px solid #1f6fff; background: rgba(31,111,255,.12); }
.select-window.crossing { border: 1px dashed #1f9d3a; background: rgba(31,157,58,.12); }
.opening-preview { font-size: 12px; color: #5b6a7a; margin: 6px 0 0; }
`;

let added = false;

/** Adds the styles to the page once. */
export function ensureDrawStyles(doc = document) {
  if (added) return;
  added = true;
  const style = doc.createElement("style");
  style.id = "draw-styles";
  style.textContent = CSS;
  doc.head.append(style);
}
