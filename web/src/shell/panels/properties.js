// "Propiedades": the selected object's name, layer, position, rotation, scale and its type's
// parameters in the document's unit, applied as one change.
import { formatMeasureField, typeDisplayName } from "../../model/index.js";
import { h } from "../dom.js";
import { isLockedIn, locate } from "../doc-edits.js";
import { layerQuantities, layerQuantityText } from "../../geometry/index.js";
import {
  FURNITURE_LABELS,
  OPENING_FIELDS,
  PARAM_FIELDS,
  isLayerTotal,
  openingKey,
  propertyTexts,
  readPropertyForm,
} from "../property-fields.js";
import { actionButton, fieldRow, selectInput, textInput } from "./fields.js";
import { projectStats } from "../../geometry/quantities/index.js";

/** Projects up to this many objects show their figures at once; larger ones on request. */
const STATS_AT_ONCE = 1500;

function selectionActions() {
  return h(
    "div",
    { className: "row-actions" },
    actionButton("Duplicar", "duplicate"),
    actionButton("Espejo X", "mirror"),
    actionButton("Borrar", "delete"),
  );
}

export function installPropertiesPanel(editor) {
  const { panel, state, model, commands } = editor;
  let shown = null; // texts the form showed, so untouched fields keep their exact values

  function render(body) {
    const ids = state.selection.filter((id) => model.get(id));
    shown = null;
    if (ids.length === 0) {
      body.append(
        h("h3", {}, "Propiedades"),
        h(
          "p",
          { className: "note" },
          "Selecciona un objeto en la vista o en «Objetos y capas» para ver sus propiedades.",
        ),
        projectFigures(),
      );
      return;
    }
    if (ids.length > 1) {
      body.append(h("h3", {}, ids.length + " objetos seleccionados"), selectionActions());
      return;
    }
    const object = model.get(ids[0]);
    const doc = model.doc;
    shown = { id: object.id, texts: propertyTexts(object, doc) };
    const t = shown.texts;
    const rows = [
      h("h3", {}, typeDisplayName(object.type)),
      fieldRow("Nombre", textInput("prop-name", t.name, { maxLength: 200 })),
      fieldRow(
        "Capa",
        selectInput(
          "prop-layer",
          doc.layers.map((l) => [l.id, l.name]),
          t.layer,
        ),
      ),
      fieldRow(
        "Posición",
        textInput("prop-pos0", t.pos0),
        textInput("prop-pos1", t.pos1),
        textInput("prop-pos2", t.pos2),
      ),
      fieldRow(
        "Rotación (°)",
        textInput("prop-rot0", t.rot0),
        textInput("prop-rot1", t.rot1),
        textInput("prop-rot2", t.rot2),
      ),
      fieldRow(
        "Escala",
        textInput("prop-scale0", t.scale0),
        textInput("prop-scale1", t.scale1),
        textInput("prop-scale2", t.scale2),
      ),
    ];
    const params = PARAM_FIELDS[object.type] || [];
    if (params.length) rows.push(h("h3", {}, "Parámetros"));
    for (const [key, label, kind] of params) {
      if (kind === "kind") {
        rows.push(fieldRow(label, selectInput("prop-" + key, Object.entries(FURNITURE_LABELS), t[key])));
      } else if (isLayerTotal(object, key)) {
        // The total of a layered element is the sum of its layers: read only, edited in "Capas y espesores".
        rows.push(fieldRow(label + " (capas)", textInput("prop-" + key, t[key], { readOnly: true })));
      } else {
        rows.push(fieldRow(label, textInput("prop-" + key, t[key])));
      }
    }
    const quantities = layerQuantities(object);
    if (quantities.length) {
      rows.push(h("h3", {}, "Capas"));
      rows.push(
        h(
          "ul",
          { className: "list layer-quantities" },
          quantities.map((q) => h("li", {}, layerQuantityText(q))),
        ),
      );
    }
    if (object.type === "wall" || object.type === "slab") {
      rows.push(
        h(
          "div",
          { className: "row-actions" },
          object.type === "wall" ? actionButton("Añadir abertura", "opening") : null,
          actionButton("Capas y espesores", "assembly"),
          object.type === "wall" ? actionButton("Vínculo entre niveles", "wall-link31") : null,
        ),
      );
    }
    if (object.type === "line" && object.params.curve16) {
      const label = object.params.curve16.kind === "arc" ? "Editar arco" : "Editar puntos de control";
      rows.push(h("div", { className: "row-actions" }, actionButton(label, "edit-curve16")));
    }
    if (object.type === "wall" && object.params.openings.length) {
      rows.push(h("h3", {}, "Aberturas"));
      for (const o of object.params.openings) {
        rows.push(
          h(
            "div",
            { className: "row-actions opening-head" },
            h(
              "span",
              { className: "grow" },
              (o.kind === "door" ? "Puerta" : "Ventana") + " · " + fmt(o.width, doc) + " × " + fmt(o.height, doc),
            ),
            h("button", { type: "button", title: "Borrar abertura", dataset: { removeOpening: o.id } }, "Borrar"),
          ),
        );
        for (const [field, label] of OPENING_FIELDS) {
          const key = openingKey(o.id, field);
          if (t[key] !== undefined) rows.push(fieldRow(label, textInput("prop-" + key, t[key])));
        }
      }
    }
    if (model.isLocked(object)) rows.push(h("p", { className: "note" }, "El objeto o su capa están bloqueados."));
    rows.push(
      h(
        "div",
        { className: "row-actions" },
        actionButton("Aplicar propiedades", "apply-properties", { className: "primary" }),
      ),
      selectionActions(),
    );
    body.append(...rows);
  }

  function readForm() {
    const form = {};
    for (const key of Object.keys(shown.texts)) {
      const el = document.getElementById("prop-" + key);
      if (el) form[key] = el.value;
    }
    return form;
  }

  // The project's figures are found by building every object's meshes: kept for the revision
  // (and layer visibility) they were found for, and asked for with a button in large projects so
  // that clearing a selection never holds the page.
  let figures = null;
  const figuresKey = () => model.revision + "|" + model.doc.layers.map((l) => (l.visible === false ? 0 : 1)).join("");
  function projectFigures() {
    const key = figuresKey();
    if (figures?.key !== key && model.doc.objects.length <= STATS_AT_ONCE) {
      figures = { key, stats: projectStats(model.doc.objects, model.doc.layers) };
    }
    const rows = [h("h3", {}, "Proyecto")];
    if (figures?.key === key) {
      const { objects, triangles, volume, area } = figures.stats;
      rows.push(
        h(
          "dl",
          { className: "figures", id: "project-stats" },
          h("dt", {}, "Objetos"),
          h("dd", { dataset: { stat: "objects" } }, String(objects)),
          h("dt", {}, "Triángulos"),
          h("dd", { dataset: { stat: "triangles" } }, String(triangles)),
          h("dt", {}, "Volumen"),
          h("dd", { dataset: { stat: "volume" } }, volume.toFixed(2) + " m³"),
          h("dt", {}, "Superficie en planta"),
          h("dd", { dataset: { stat: "area" } }, area.toFixed(2) + " m²"),
        ),
      );
    } else {
      rows.push(actionButton("Calcular cifras del proyecto", "project-stats"));
    }
    return h("div", {}, ...rows);
  }

  panel.register("properties", render);
  commands.register({
    "project-stats": () => {
      figures = { key: figuresKey(), stats: projectStats(model.doc.objects, model.doc.layers) };
      panel.refresh();
    },
    "apply-properties": () => {
      if (!shown || !state.selection.includes(shown.id)) throw new Error("Selecciona un objeto.");
      const { id, texts } = shown;
      const form = readForm();
      editor.mutate("Editar propiedades", (doc) => {
        const found = locate(doc.objects, id);
        if (!found) throw new Error("El objeto ya no existe.");
        if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
        found.list[found.index] = readPropertyForm(found.object, form, texts, doc);
      });
      panel.refresh();
    },
  });
  editor.routes.enterField("prop-", "apply-properties");
}

function fmt(metres, doc) {
  return formatMeasureField(metres, doc.units);
}
