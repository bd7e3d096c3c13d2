// "Guardar como": one dialog listing the formats this build can write. Each format module
// registers itself; the dialog runs the chosen one.
import { h } from "./dom.js";

/**
 * @typedef {{id: string, label: string, short: string, run: () => unknown}} ExportFormat
 */

export function createExportDialog({ dialog }) {
  /** @type {ExportFormat[]} */
  const formats = [];

  function open() {
    if (formats.length === 0) throw new Error("No hay formatos de exportación en esta versión.");
    const choices = formats.map((format, i) =>
      h(
        "label",
        { className: "choice" },
        h("input", { type: "radio", name: "export-format", value: format.id, checked: i === 0 }),
        " ",
        format.label,
      ),
    );
    dialog.open({
      title: "Guardar como",
      body: [h("p", {}, "Elige el formato del archivo."), ...choices],
      buttons: [
        { label: "Cancelar", action: "dialog-close" },
        { label: "Guardar", action: "dialog-submit" },
      ],
      accept: () => {
        const picked = document.querySelector("input[name=export-format]:checked")?.value;
        const format = formats.find((f) => f.id === picked);
        if (!format) throw new Error("Elige un formato.");
        return format.run();
      },
    });
  }

  return {
    /** @param {ExportFormat} format */
    register(format) {
      formats.push(format);
    },
    open,
    /** Short names of the formats, for menu subtitles. */
    summary() {
      return formats.map((f) => f.short).join(" · ");
    },
  };
}
