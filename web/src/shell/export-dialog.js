// "Guardar como": one dialog for the project file and every export. Format modules register
// themselves; the dialog lists the registered ones in the fixed order of the formats, takes the
// choice of objects and hands the result to the download (or the embedding host).
import { h } from "./dom.js";

/** The order of the formats and their option texts. */
const FORMAT_ORDER = [
  ["ifc", "Open BIM · IFC4 .ifc (geometría y datos BIM)"],
  ["kor", "Copia editable completa · .kor (opcional)"],
  ["dae-textures", "SketchUp · DAE + texturas (.zip)"],
  ["dae", "SketchUp · archivo .DAE directo"],
  ["igz", "Fendral · .igz (geometría y colores)"],
  ["glb", "glTF binario · .glb (materiales)"],
  ["obj", "Wavefront · .obj (geometría)"],
  ["stl", "Impresión 3D · .stl (sin materiales)"],
  ["svg", "Planta vectorial · .svg (proyección)"],
  ["sheet18", "Lámina de planta · SVG / PNG con cotas"],
  ["png", "Fotografía limpia · .png"],
  ["png-style", "Captura con estilo del visor · .png"],
];

const NOTE =
  "IFC4 lleva la geometría triangulada con categorías, niveles, materiales y datos de identidad; " +
  "SketchUp, glTF, OBJ y STL llevan solo la forma (y los colores donde el formato los admite). " +
  "Solo el archivo .kor conserva los parámetros editables.";

export const EXPORT_STATUS_INITIAL = "Todavía no se ha solicitado una exportación.";

/** Waits until the browser has painted (the "Preparando exportación…" toast), then a task more. */
const afterPaint = () =>
  new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));

/**
 * @typedef {{id: string, label?: string, short: string, whole?: boolean,
 *   run?: () => unknown, produce?: (objects: object[]) => Promise<unknown>}} ExportFormat
 * `run`: formats that save the whole project themselves (the .kor file) or open a dialog of their
 * own; `produce`: formats that write the chosen objects and save the file themselves.
 */

/**
 * @param {{dialog: object, model?: object, state?: object, toast?: (text: string) => void}} deps
 */
export function createExportDialog({ dialog, model, state, toast = () => {} }) {
  /** @type {Map<string, ExportFormat>} */
  const formats = new Map();
  let status = EXPORT_STATUS_INITIAL;

  function ordered() {
    const known = FORMAT_ORDER.filter(([id]) => formats.has(id)).map(([id, label]) => ({
      ...formats.get(id),
      label,
    }));
    const others = [...formats.values()].filter((f) => !FORMAT_ORDER.some(([id]) => id === f.id));
    return [...known, ...others];
  }

  /** The objects of an export: the selected top-level objects, or every one, on visible layers. */
  function exportObjects(onlySelected) {
    const doc = model.doc;
    // Objects on hidden layers are never exported, not even when they are still selected.
    const hidden = new Set(doc.layers.filter((layer) => layer.visible === false).map((layer) => layer.id));
    const chosen = new Set(state.selection);
    return doc.objects.filter((o) => !hidden.has(o.layer) && (!onlySelected || chosen.has(o.id)));
  }

  function open() {
    const list = ordered();
    if (list.length === 0) throw new Error("No hay formatos de exportación en esta versión.");
    const selected = state ? state.selection.filter((id) => model.doc.objects.some((o) => o.id === id)).length : 0;
    const select = h(
      "select",
      { id: "export-format" },
      ...list.map((format, i) => h("option", { value: format.id, selected: i === 0, textContent: format.label })),
    );
    const only = h("input", { type: "checkbox", id: "export-selected", disabled: selected === 0 });
    dialog.open({
      title: "Guardar como",
      body: [
        h("p", {}, "Elige el formato. El proyecto abierto no cambia al exportar."),
        h("label", { className: "field" }, "Formato ", select),
        h("label", { className: "choice" }, only, " Solo la selección (" + selected + ")"),
        h("p", { className: "hint" }, NOTE),
      ],
      buttons: [
        { label: "Cancelar", action: "dialog-close" },
        { label: "Guardar", action: "dialog-submit" },
      ],
      accept: () => submit(formats.get(select.value), only.checked && !only.disabled),
    });
  }

  async function submit(format, onlySelected) {
    if (!format) throw new Error("Elige un formato.");
    if (format.id === "kor" && onlySelected) {
      throw new Error("KOR guarda el proyecto completo. Desactiva Solo la selección.");
    }
    if (format.run) {
      dialog.close();
      return format.run();
    }
    const objects = exportObjects(onlySelected);
    if (objects.length === 0) throw new Error("No hay objetos para exportar.");
    dialog.close();
    toast("Preparando exportación…");
    await afterPaint();
    return format.produce(objects);
  }

  return {
    /** @param {ExportFormat} format */
    register(format) {
      formats.set(format.id, format);
    },
    open,
    /** Short names of the formats, for menu subtitles. */
    summary() {
      // Two formats may share a short name (the two pictures are both "PNG").
      return [...new Set(ordered().map((f) => f.short))].join(" · ");
    },
    /** The export status line: what was last prepared, confirmed or cancelled. */
    status: () => status,
    setStatus(text) {
      status = text;
    },
  };
}
