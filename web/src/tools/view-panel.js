// "Vista y escenas": working plane and snap, display options, views and saved scenes.
import { DOCUMENT_UNITS, formatMeasureField } from "../model/index.js";
import { h } from "../shell/dom.js";
import { actionButton, fieldRow, selectInput, textInput } from "../shell/panels/fields.js";
import { STANDARD_VIEWS } from "./camera-record.js";
import { installViewModes } from "./views/view-modes.js";

const UNIT_LABELS = {
  m: "metros (m)",
  cm: "centímetros (cm)",
  mm: "milímetros (mm)",
  ft: "pies (ft)",
  in: "pulgadas (in)",
};
const DISPLAY_LABELS = { grid: "Rejilla y ejes", edges: "Aristas", shadows: "Sombras" };
const SECTION_WIDTHS = [
  ["1", "Fino · 1 px"],
  ["3", "Arquitectónico · 3 px"],
  ["5", "Marcado · 5 px"],
];

export function installViewPanel(editor) {
  const { panel, state, model } = editor;
  const modes = installViewModes(editor);

  function render(body) {
    const doc = model.doc;
    const s = doc.settings;
    body.append(
      h("h3", {}, "Plano de trabajo"),
      fieldRow("Elevación", textInput("work-elevation", formatMeasureField(s.elevation, doc.units))),
      fieldRow("Paso de imán", textInput("work-grid", formatMeasureField(s.grid, doc.units))),
      fieldRow(
        "Unidades",
        selectInput(
          "work-units",
          DOCUMENT_UNITS.map((u) => [u, UNIT_LABELS[u]]),
          doc.units,
        ),
      ),
      fieldRow(
        "Capa activa",
        selectInput(
          "work-layer",
          doc.layers.map((l) => [l.id, l.name]),
          state.activeLayer,
        ),
      ),
      h(
        "div",
        { className: "row-actions" },
        actionButton("Aplicar plano de trabajo", "work-settings", { className: "primary" }),
        actionButton(s.snap ? "Imán: activado" : "Imán: desactivado", "snap", { id: "snap-toggle" }),
      ),
      h("h3", {}, "Visualización"),
      ...Object.entries(DISPLAY_LABELS).map(([key, label]) =>
        h(
          "label",
          { className: "note", style: "display:block" },
          h("input", { type: "checkbox", dataset: { display: key }, checked: state.display[key] }),
          " " + label,
        ),
      ),
      ...modes.panelSection(),
      h("h3", {}, "Vistas"),
      h(
        "div",
        { className: "row-actions" },
        Object.entries(STANDARD_VIEWS).map(([view, { label }]) =>
          h("button", { type: "button", dataset: { view } }, label),
        ),
        actionButton("Encuadrar modelo", "fit"),
        actionButton("Perspectiva / paralela", "projection"),
      ),
      h("h3", {}, "Escenas guardadas"),
      doc.views.length
        ? h(
            "ul",
            { className: "list", id: "view-list" },
            doc.views.map((view, i) =>
              h(
                "li",
                {},
                h("span", { className: "grow" }, view.name),
                h("button", { type: "button", dataset: { restoreView: String(i) }, title: "Restaurar escena" }, "Ver"),
                h("button", { type: "button", dataset: { deleteView: String(i) }, title: "Borrar escena" }, "Borrar"),
              ),
            ),
          )
        : h("p", { className: "note" }, "Guarda la cámara y las capas visibles como una escena para volver a ellas."),
      h("div", { className: "row-actions" }, actionButton("Guardar escena…", "save-view")),
      h("h3", {}, "Cortes"),
      h(
        "label",
        { className: "note", style: "display:block" },
        h("input", { type: "checkbox", id: "view-section-fill", checked: s.sectionFill !== false }),
        " Rellenar el corte",
      ),
      fieldRow(
        "Grosor del contorno",
        selectInput(
          "view-section-width",
          SECTION_WIDTHS,
          String(SECTION_WIDTHS.some(([v]) => Number(v) === s.sectionLineWidth) ? s.sectionLineWidth : 3),
        ),
      ),
      h("h3", {}, "Figura de escala"),
      h(
        "label",
        { className: "note", style: "display:block" },
        h("input", { type: "checkbox", id: "view-creator-figure", checked: s.creatorFigure !== false }),
        " Mostrar la figura de escala",
      ),
      h("div", { className: "row-actions" }, actionButton("Añadir figura de escala", "restore-creator09")),
    );
  }

  document.addEventListener("change", (event) => {
    if (event.target?.id === "view-section-fill") {
      const on = event.target.checked;
      editor.guard(() => editor.documents.setViewSettings({ sectionFill: on }));
      return;
    }
    if (event.target?.id === "view-section-width") {
      const width = Number(event.target.value);
      editor.guard(() => editor.documents.setViewSettings({ sectionLineWidth: width }));
      return;
    }
    if (event.target?.id === "view-creator-figure") {
      const on = event.target.checked;
      editor.guard(() => editor.documents.setViewSettings({ creatorFigure: on }));
      return;
    }
    const key = event.target?.dataset?.display;
    if (!key || !Object.hasOwn(DISPLAY_LABELS, key)) return;
    state.display[key] = event.target.checked;
    editor.guard(() => editor.scene.applyDisplay());
  });
  panel.register("view", render);
}
