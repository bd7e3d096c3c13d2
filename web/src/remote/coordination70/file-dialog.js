// "Coordinar con UlmaCAD": the dialog of the file exchange in the 3D editor. Every action reports
// in the dialog's own status line; a failed one leaves the project as it was.
import { h } from "../../shell/dom.js";
import { failureMessage } from "../../shell/guard.js";

/**
 * @param {{dialog: object, exchange: object}} deps `exchange`: createFileExchange's operations
 * @returns {() => void} opens the dialog
 */
export function createFileDialog({ dialog, exchange }) {
  return function open() {
    const say = (text) => dialog.setStatus(text);
    const run = async (fn) => {
      try {
        say(await fn());
      } catch (err) {
        say(failureMessage(err));
      }
    };
    const ref = exchange.reference();
    const file = h("input", { type: "file", id: "sync-file70", accept: ".json,application/json" });
    const checked = h("p", { className: "note", id: "sync-checked70" });
    const apply = h(
      "button",
      { type: "button", className: "primary", dataset: { work: "sync-apply" } },
      "Aplicar cambios",
    );
    const cancel = h("button", { type: "button", dataset: { work: "sync-cancel" } }, "Cancelar");
    const decision = h("div", { className: "row-actions", hidden: true }, apply, cancel);
    const origin = h("input", { type: "text", id: "origin70", value: ref.origin.join(", ") });
    const north = h("input", { type: "text", id: "north70", value: String(ref.north) });
    const exportButton = h(
      "button",
      { type: "button", dataset: { work: "sync-export" } },
      "Exportar cambios a UlmaCAD",
    );
    const saveRef = h("button", { type: "button", dataset: { work: "sync-reference70" } }, "Guardar referencia");

    const settle = () => {
      decision.hidden = !exchange.hasChecked();
      if (decision.hidden) checked.textContent = "";
    };
    exportButton.addEventListener("click", () => run(() => exchange.exportChanges()));
    file.addEventListener("change", () =>
      run(async () => {
        exchange.cancel();
        settle();
        const chosen = file.files && file.files[0];
        if (!chosen) return "";
        // an oversized file is refused before it is read
        const text = chosen.size > 20000000 ? "" : await chosen.text();
        try {
          checked.textContent = exchange.check(text, chosen.size);
        } finally {
          file.value = "";
          settle();
        }
        return "";
      }),
    );
    apply.addEventListener("click", () =>
      run(() => {
        try {
          return exchange.apply();
        } finally {
          settle();
        }
      }),
    );
    cancel.addEventListener("click", () => {
      exchange.cancel();
      settle();
      say("Importación cancelada.");
    });
    saveRef.addEventListener("click", () => run(() => exchange.saveReference(origin.value, north.value)));

    exchange.cancel();
    dialog.open({
      title: "Coordinar con UlmaCAD",
      body: [
        h("p", {}, "Intercambia por archivo los cambios de muros, aberturas, losas y zonas con el editor 2D."),
        h("div", { className: "row-actions" }, exportButton),
        h("label", { htmlFor: "sync-file70" }, "Importar cambios desde UlmaCAD"),
        file,
        checked,
        decision,
        h("label", { htmlFor: "origin70" }, "Origen XYZ (metros)"),
        origin,
        h("label", { htmlFor: "north70" }, "Norte (grados)"),
        north,
        h("div", { className: "row-actions" }, saveRef),
      ],
      buttons: [{ label: "Cerrar", action: "dialog-close" }],
    });
  };
}
