// Clicks on rows of the layers panel and on material swatches.
import { h } from "./dom.js";
import { editableObjects, locate, requireLayer } from "./doc-edits.js";

export function installLayerRoutes(editor) {
  const { routes, state, model, dialog, events } = editor;

  routes.handle("data-object-select", (id) => {
    if (!model.get(id)) return;
    if (state.multiSelect) {
      const set = new Set(state.selection);
      if (set.has(id)) set.delete(id);
      else set.add(id);
      editor.setSelection([...set]);
    } else {
      editor.setSelection([id]);
    }
  });

  routes.handle("data-object-visible", (id) =>
    editor.mutate("Mostrar u ocultar objeto", (doc) => {
      const found = locate(doc.objects, id);
      if (!found) throw new Error("El objeto ya no existe.");
      found.object.visible = found.object.visible === false;
    }),
  );

  routes.handle("data-layer-active", (id) => {
    requireLayer(model.doc, id);
    state.activeLayer = id;
    events.emit("layer");
  });

  routes.handle("data-layer-visible", (id) =>
    editor.mutate("Mostrar u ocultar capa", (doc) => {
      const layer = requireLayer(doc, id);
      layer.visible = layer.visible === false;
    }),
  );

  routes.handle("data-layer-lock", (id) =>
    editor.mutate("Bloquear capa", (doc) => {
      const layer = requireLayer(doc, id);
      layer.locked = layer.locked !== true;
    }),
  );

  routes.handle("data-layer-rename", (id) => {
    const layer = requireLayer(model.doc, id);
    dialog.open({
      title: "Renombrar capa",
      body: [
        h("label", { htmlFor: "layer-rename-name" }, "Nombre de la capa"),
        h("input", { type: "text", id: "layer-rename-name", value: layer.name, maxLength: 100 }),
      ],
      accept: () => {
        const name = document.getElementById("layer-rename-name").value.trim();
        if (!name) throw new Error("Escribe un nombre.");
        editor.mutate("Renombrar capa", (doc) => {
          requireLayer(doc, id).name = name.slice(0, 100);
        });
      },
    });
  });

  routes.handle("data-remove-opening", (openingId) => {
    const wallId = state.selection.find((id) => model.get(id)?.type === "wall");
    if (!wallId) throw new Error("Selecciona un muro.");
    editor.mutate("Borrar abertura", (doc) => {
      const found = locate(doc.objects, wallId);
      if (!found) throw new Error("El objeto ya no existe.");
      const [wall] = editableObjects(doc, [wallId]);
      const before = wall.params.openings.length;
      wall.params.openings = wall.params.openings.filter((o) => o.id !== openingId);
      if (wall.params.openings.length === before) throw new Error("La abertura ya no existe.");
    });
  });

  routes.handle("data-material", (id) => {
    state.paintMaterial = id;
    if (editor.toolbox.has("paint")) editor.toolbox.select("paint");
    if (window.innerWidth <= 800) editor.panel.close();
    events.emit("paint-material", id);
    editor.panel.render();
  });
}
