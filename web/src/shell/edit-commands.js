// Commands that edit the selection and the working settings, and the shell's own panel,
// ribbon and dialog commands.
import { newObjectId, parseMeasure, requireMeasure, DOCUMENT_UNITS, restoreCreatorFigure } from "../model/index.js";
import { h } from "./dom.js";
import { addLayer, assignLayer, colourObjects, duplicateObjects, mirrorObjects, removeObjects } from "./doc-edits.js";
import { scaleFigurePieces } from "./scale-figure.js";
import { paintPiece } from "../geometry/materials/paint.js";

function requireSelection(editor, message = "Selecciona un objeto.") {
  const ids = editor.state.selection.filter((id) => editor.model.get(id));
  if (ids.length === 0) throw new Error(message);
  return ids;
}

function fieldValue(id) {
  const el = document.getElementById(id);
  if (!el) throw new Error("Abre el panel de vista para cambiar el plano de trabajo.");
  return el.value;
}

export function installEditCommands(editor) {
  const { commands, state, model, dialog, panel, ribbon, toast } = editor;

  commands.register({
    delete: () => {
      const ids = state.selection.filter((id) => model.get(id));
      if (ids.length === 0) return;
      editor.mutate("Borrar", (doc) => removeObjects(doc, ids));
      editor.setSelection([]);
    },
    duplicate: () => {
      const ids = requireSelection(editor);
      let made = [];
      editor.mutate("Duplicar", (doc) => {
        made = duplicateObjects(doc, ids, newObjectId);
      });
      editor.setSelection(made);
    },
    mirror: () => {
      const ids = requireSelection(editor);
      editor.mutate("Espejo X", (doc) => mirrorObjects(doc, ids));
    },
    "paint-selection": () => {
      const ids = requireSelection(editor, "Selecciona una pieza.");
      editor.mutate("Pintar selección", (doc) => paintPiece(doc, ids, state.paintMaterial));
    },
    "custom-color": () => {
      const ids = requireSelection(editor, "Selecciona un objeto para aplicar el color.");
      const colour = document.getElementById("custom-colour")?.value || "#ffffff";
      editor.mutate("Aplicar color", (doc) => colourObjects(doc, ids, colour));
    },
    "assign-layer": () => {
      const ids = requireSelection(editor);
      const layer = document.getElementById("assign-layer-choice")?.value || state.activeLayer;
      editor.mutate("Asignar capa", (doc) => assignLayer(doc, ids, layer));
    },
    "new-layer": () =>
      dialog.open({
        title: "Crear capa",
        body: [
          h("label", { htmlFor: "layer-name" }, "Nombre de la capa"),
          h("input", { type: "text", id: "layer-name", value: "Estructura", maxLength: 100 }),
        ],
        accept: () => {
          const name = document.getElementById("layer-name").value;
          const id = newObjectId();
          editor.mutate("Crear capa", (doc) => addLayer(doc, name, id));
          state.activeLayer = id;
          editor.events.emit("layer");
        },
      }),
    "restore-creator09": () => {
      editor.mutate("Figura de escala", (doc) => {
        restoreCreatorFigure(doc, scaleFigurePieces);
        doc.settings.creatorFigure = true; // asked for again, so it shows
      });
      toast("Figura de escala añadida.");
    },
    snap: () =>
      editor.mutate("Configurar imán", (doc) => {
        doc.settings.snap = !doc.settings.snap;
      }),
    "work-settings": () => {
      const unit = fieldValue("work-units");
      if (!DOCUMENT_UNITS.includes(unit)) throw new Error("Unidad desconocida.");
      // A bare number is read in the unit chosen in the same form; the fields show their own unit.
      const elevation = parseMeasure(fieldValue("work-elevation"), unit);
      const grid = requireMeasure(parseMeasure(fieldValue("work-grid"), unit), "Paso de imán");
      const layer = fieldValue("work-layer");
      if (!model.doc.layers.some((l) => l.id === layer)) throw new Error("La capa elegida ya no existe.");
      editor.mutate("Plano de trabajo", (doc) => {
        doc.settings.elevation = elevation;
        doc.settings.grid = grid;
        doc.units = unit;
      });
      state.activeLayer = layer;
      editor.events.emit("layer");
      panel.refresh();
      toast("Plano de trabajo actualizado.");
    },
    cancel: () => {
      if (dialog.close()) return;
      if (state.tool === "select" && state.groupStack.length > 0) {
        state.groupStack.pop();
        editor.events.emit("group");
        return;
      }
      editor.toolbox.cancel();
      editor.toolbox.select("select");
    },
    panel: () => (panel.isOpen() ? panel.close() : panel.open()),
    properties: () => panel.open("properties"),
    help: () => panel.open("help"),
    "close-panel": () => panel.close(),
    "toggle-ribbon62": () => ribbon.toggle(),
    "dialog-close": () => dialog.close(),
    "dialog-submit": () => dialog.submit(),
    about: () =>
      dialog.open({
        title: "KORVADELO 3.9.0",
        body: [
          h("p", {}, "Suite offline de diseño de edificios: modelador BIM 3D y editor CAD 2D."),
          h(
            "p",
            {},
            "Funciona sin conexión en este equipo. Los proyectos se guardan en el navegador y como archivos .kor. " +
              "Las licencias de las bibliotecas incluidas están en la carpeta LICENCIAS del archivo de la aplicación.",
          ),
        ],
        buttons: [{ label: "Cerrar", action: "dialog-close" }],
      }),
  });

  editor.routes.enterField("work-", "work-settings");
}
