// "Coordinar 3D": the 2D side of the file exchange with the 3D editor. A packet file is checked
// and previewed before anything changes; "Aplicar cambios" writes the preview only if the drawing
// is still the one it was computed on. The export sends the edits of linked entities.
import { downloadBlob } from "../../../../common/download.js";
import { readPacketFile70 } from "../../../../common/coordination/index.js";

const STYLE = `
#coordination-open70 { margin-right: 6px; padding: 1px 10px; border-radius: 4px; border: 1px solid #56b7e8;
  background: #0f2a3a; color: #cfeefc; font: inherit; cursor: pointer; }
#coordination-open70:hover { background: #17405a; }
#coordination-dialog70 { width: min(520px, 92vw); border: 1px solid #9fb3c4; border-radius: 8px; padding: 0;
  color: #1d2733; background: #fff; font: 14px system-ui, sans-serif; }
#coordination-dialog70::backdrop { background: rgba(10, 20, 30, 0.45); }
#coordination-dialog70 h2 { margin: 0; padding: 12px 16px; font-size: 16px; border-bottom: 1px solid #d7e0e8; }
#coordination-dialog70 .body70 { padding: 12px 16px; display: grid; gap: 10px; }
#coordination-dialog70 .row70 { display: flex; flex-wrap: wrap; gap: 8px; }
#coordination-dialog70 button { padding: 5px 12px; border-radius: 6px; border: 1px solid #b8c6d3; background: #f4f7fa;
  color: #1d2733; font: inherit; cursor: pointer; }
#coordination-dialog70 button.primary70 { background: #185be8; border-color: #185be8; color: #fff; }
#coordination-status70 { min-height: 1.4em; color: #2f4a60; white-space: pre-wrap; }
#coordination-status70.error70 { color: #b4231b; }
`;

function el(doc, tag, props = {}, children = []) {
  const e = doc.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === "attrs") for (const [n, a] of Object.entries(v)) e.setAttribute(n, a);
    else e[k] = v;
  }
  e.append(...children);
  return e;
}

/**
 * @param {{doc: Document, api: object, coordination: object}} options `coordination` is the
 *   file panel's operations (createCadCoordination70)
 */
export function installCoordinationDialog({ doc, api, coordination }) {
  const win = doc.defaultView;
  doc.head.append(el(doc, "style", { textContent: STYLE }));
  const open = el(doc, "button", {
    type: "button",
    id: "coordination-open70",
    textContent: "Coordinar 3D",
    title: "Intercambiar cambios de muros, aberturas y losas con KORVADELO",
  });
  const file = el(doc, "input", { type: "file", id: "coordination-file70", accept: ".json,application/json" });
  const status = el(doc, "p", { id: "coordination-status70", attrs: { role: "status" } });
  const apply = el(doc, "button", {
    type: "button",
    id: "coordination-apply70",
    className: "primary70",
    textContent: "Aplicar cambios",
    hidden: true,
  });
  const exportButton = el(doc, "button", {
    type: "button",
    id: "coordination-export70",
    textContent: "Exportar cambios de ejes y aberturas",
  });
  const select = el(doc, "button", {
    type: "button",
    id: "coordination-select70",
    textContent: "Seleccionar elementos vinculados",
  });
  const close = el(doc, "button", { type: "button", textContent: "Cerrar" });
  const dialog = el(
    doc,
    "dialog",
    { id: "coordination-dialog70", attrs: { "aria-labelledby": "coordination-title70" } },
    [
      el(doc, "h2", { id: "coordination-title70", textContent: "Coordinar con KORVADELO" }),
      el(doc, "div", { className: "body70" }, [
        el(doc, "label", { htmlFor: "coordination-file70", textContent: "Cambios exportados desde KORVADELO (.json)" }),
        file,
        status,
        el(doc, "div", { className: "row70" }, [apply, exportButton, select, close]),
      ]),
    ],
  );
  doc.body.append(dialog);
  const bar = doc.querySelector(".cad-statusbar");
  if (bar) bar.prepend(open);

  const say = (text, error = false) => {
    status.textContent = text;
    status.classList.toggle("error70", error);
  };
  const run = async (fn) => {
    try {
      await fn();
    } catch (err) {
      say(err && err.message ? err.message : String(err), true);
    }
  };

  open.addEventListener("click", () => {
    say("");
    apply.hidden = true;
    file.value = "";
    if (!dialog.open) dialog.showModal();
  });
  close.addEventListener("click", () => dialog.close());

  file.addEventListener("change", () =>
    run(async () => {
      apply.hidden = true;
      const chosen = file.files && file.files[0];
      if (!chosen) return;
      // the size is refused before the file is read
      if (chosen.size > 20000000) readPacketFile70("", chosen.size);
      const packet = readPacketFile70(await chosen.text(), chosen.size);
      const preview = coordination.preview(packet);
      say(preview.text);
      apply.hidden = false;
    }),
  );

  apply.addEventListener("click", () =>
    run(() => {
      say(coordination.applyPreviewed());
      apply.hidden = true;
    }),
  );

  exportButton.addEventListener("click", () =>
    run(() => {
      const { packet, text } = coordination.export();
      const blob = new win.Blob([JSON.stringify(packet, null, 2)], { type: "application/json" });
      downloadBlob(win, blob, "cambios-korvadelo.json");
      say(text);
    }),
  );

  select.addEventListener("click", () => {
    const ids = new Set();
    for (const e of api.getObjects()) if (e && e.link70 && e.link70.elementId) ids.add(String(e.link70.elementId));
    api.selectLinked70([...ids]);
    dialog.close();
  });

  return { dialog, open };
}
