// The look of the floating collaboration panels (workbench and reviews). Kept with the panels so
// the page's shared style sheet stays as it is.

const CSS = `
.floating-panel{position:absolute;top:8px;right:8px;z-index:30;width:min(420px,calc(100% - 16px));
  max-height:calc(100% - 16px);overflow:auto;background:#fbfcfd;color:#1f2a33;border:1px solid #c3ccd4;
  border-radius:8px;box-shadow:0 6px 24px rgba(0,0,0,.22);font:13px system-ui,sans-serif;padding:8px 10px}
.floating-panel[hidden]{display:none}
.floating-panel header{display:flex;align-items:center;justify-content:space-between;gap:8px}
.floating-panel h2{font-size:15px;margin:2px 0}
.floating-panel h3{font-size:13px;margin:10px 0 4px}
.floating-panel .fp-tabs{display:flex;flex-wrap:wrap;gap:2px;margin:6px 0}
.floating-panel .fp-tabs button[aria-selected=true],.floating-panel button[aria-pressed=true]{background:#1f5f8b;color:#fff}
.floating-panel button{font:inherit;padding:3px 7px;margin:2px 2px 2px 0;border:1px solid #9aa7b2;border-radius:4px;
  background:#fff;cursor:pointer}
.floating-panel button:disabled{opacity:.5;cursor:default}
.floating-panel label{display:block;margin:4px 0 1px}
.floating-panel input:not([type=checkbox]),.floating-panel select,.floating-panel textarea{font:inherit;width:100%;
  box-sizing:border-box}
.floating-panel .fp-status{min-height:1.3em;margin:6px 0 0;font-weight:600}
.floating-panel .fp-status[data-kind=error]{color:#b3261e}
.floating-panel .fp-status[data-kind=ok]{color:#1e6b34}
.floating-panel ul{list-style:none;padding:0;margin:4px 0}
.floating-panel li{border-bottom:1px solid #e3e8ec;padding:3px 0}
.floating-panel .fp-row{display:flex;flex-wrap:wrap;gap:4px;align-items:center}
.floating-panel .fp-hint{color:#5a6a77;font-size:12px}
.floating-panel table{border-collapse:collapse;width:100%;font-size:12px}
.floating-panel td,.floating-panel th{border-bottom:1px solid #e3e8ec;padding:2px 3px;text-align:left;vertical-align:top}
.floating-panel img.fp-thumb{max-width:120px;max-height:80px;display:block}
.review-sheet{position:absolute;inset:0;z-index:20;display:flex;align-items:center;justify-content:center;
  background:#1b2229;touch-action:none}
.review-sheet[hidden]{display:none}
.review-sheet .review-frame{position:relative}
.review-sheet img,.review-sheet canvas{position:absolute;left:0;top:0;width:100%;height:100%}
.review-sheet canvas{cursor:crosshair}
`;

let installed = false;

/** Adds the panels' style sheet to the page once. */
export function installPanelStyle(doc = document) {
  if (installed) return;
  installed = true;
  const style = doc.createElement("style");
  style.dataset.owner = "collaboration-panels";
  style.textContent = CSS;
  doc.head.append(style);
}
