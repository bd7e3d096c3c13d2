// The coordination feature of the 3D editor: the host object of the live link, the linked view
// behind "Abrir 2D + 3D", and the header's "Editor 2D" reusing that view.
import { isQuotaError, saveRevision } from "../../model/storage/index.js";
import { setLinkedFocus } from "./cad-window.js";
import { createFileDialog } from "./file-dialog.js";
import { createFileExchange } from "./file-exchange.js";
import { createCoordinationHost } from "./host.js";
import { createLinkedView } from "./linked-view.js";

export function installCoordination(editor) {
  const { model, mutate, state, dialog, storage, guard, commands } = editor;
  const doc = document;

  // a press on the 3D view (a camera, gizmo or tool drag) holds the link until it is released
  let pressed = false;
  const viewportEl = doc.getElementById("viewport");
  viewportEl.addEventListener("pointerdown", () => (pressed = true));
  for (const kind of ["pointerup", "pointercancel", "blur"]) window.addEventListener(kind, () => (pressed = false));

  const host = createCoordinationHost({
    model,
    mutate,
    state,
    setSelection: editor.setSelection,
    busy: () => dialog.isOpen() || pressed,
    checkpoint: () => {
      try {
        saveRevision(storage, model.doc);
      } catch (err) {
        throw new Error(
          isQuotaError(err)
            ? "Sin espacio para crear la revisión. Exporta el proyecto."
            : "No se pudo crear la revisión local. Exporta el proyecto.",
          { cause: err },
        );
      }
    },
  });
  window.app = window.app || {};
  window.app.coordination71 = host;

  const launch = doc.getElementById("coordination-launch71");
  const view = createLinkedView({
    host,
    launch,
    workspace: doc.getElementById("workspace"),
    onChange: () => editor.viewport.requestRender(),
  });
  setLinkedFocus(() => view.focus());
  const openView = () => guard(() => view.open());
  launch.addEventListener("click", openView);
  const exchange = createFileExchange({
    model,
    mutate,
    host,
    download: (name, text) => editor.download(name, "application/json", text),
  });
  commands.register({
    "coordination-open71": openView,
    "coordination-close71": () => view.close(),
    "coordination-files70": createFileDialog({ dialog, exchange }),
  });
}
