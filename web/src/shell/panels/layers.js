// "Objetos y capas": the layers with their visibility, lock and name, the active layer, and the
// objects of the project.
import { h } from "../dom.js";
import { actionButton, fieldRow, selectInput } from "./fields.js";

const MAX_LISTED = 400; // a long list would cost more to draw than it helps; the view picks the rest

export function installLayersPanel(editor) {
  const { panel, state, model } = editor;

  function render(body) {
    const doc = model.doc;
    const selected = new Set(state.selection);
    const layerRows = doc.layers.map((layer) =>
      h(
        "li",
        { className: layer.id === state.activeLayer ? "active" : "" },
        h("span", { dataset: { layerActive: layer.id }, title: "Hacer activa" }, layer.name),
        h(
          "button",
          { type: "button", title: "Mostrar u ocultar capa", dataset: { layerVisible: layer.id } },
          layer.visible ? "Visible" : "Oculta",
        ),
        h(
          "button",
          { type: "button", title: "Bloquear capa", dataset: { layerLock: layer.id } },
          layer.locked ? "Bloqueada" : "Libre",
        ),
        h("button", { type: "button", title: "Renombrar capa", dataset: { layerRename: layer.id } }, "✎"),
      ),
    );
    const layerName = new Map(doc.layers.map((l) => [l.id, l.name]));
    const objects = doc.objects
      .slice(0, MAX_LISTED)
      .map((object) =>
        h(
          "li",
          { className: selected.has(object.id) ? "selected" : "" },
          h(
            "span",
            { dataset: { objectSelect: object.id }, title: layerName.get(object.layer) || object.layer },
            object.name,
          ),
          h(
            "button",
            { type: "button", title: "Mostrar u ocultar objeto", dataset: { objectVisible: object.id } },
            object.visible === false ? "Oculto" : "Visible",
          ),
        ),
      );
    body.append(
      h("h3", {}, "Capas"),
      h("ul", { className: "list", id: "layer-list" }, layerRows),
      h("div", { className: "row-actions" }, actionButton("Crear capa", "new-layer")),
    );
    if (state.selection.length) {
      body.append(
        h("h3", {}, "Selección"),
        fieldRow(
          "Mover a capa",
          selectInput(
            "assign-layer-choice",
            doc.layers.map((l) => [l.id, l.name]),
            state.activeLayer,
          ),
        ),
        h("div", { className: "row-actions" }, actionButton("Asignar capa", "assign-layer")),
      );
    }
    body.append(
      h("h3", {}, "Objetos (" + doc.objects.length + ")"),
      h(
        "label",
        { className: "note" },
        h("input", { type: "checkbox", id: "multi-select", checked: state.multiSelect }),
        " Selección múltiple",
      ),
      h("ul", { className: "list", id: "object-list" }, objects),
    );
    if (doc.objects.length > MAX_LISTED) {
      body.append(
        h("p", { className: "note" }, `Se muestran los primeros ${MAX_LISTED}; selecciona los demás en la vista.`),
      );
    }
  }

  document.addEventListener("change", (event) => {
    if (event.target?.id === "multi-select") state.multiSelect = event.target.checked;
  });
  panel.register("layers", render);
}
