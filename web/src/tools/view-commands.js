// Views: framing, standard views, projections, the views menu and saved views ("escenas").
import { h } from "../shell/dom.js";
import { PROJECTION_MODES, STANDARD_VIEWS, isOrthoMode, nextViewName } from "./camera-record.js";

export const VIEW_MENU_EXTRA = [
  { label: "Perspectiva", data: { projection: "perspective" } },
  { label: "Perspectiva a dos puntos", data: { projection: "two" } },
  { label: "Isométrica", data: { projection: "iso" } },
  { label: "Paralela", data: { projection: "parallel" } },
  { label: "Gran angular", data: { projection: "wide" } },
];

/** Entries of the views menu, in order. */
export function viewMenuItems(has) {
  const items = [
    ...Object.entries(STANDARD_VIEWS).map(([view, { label }]) => ({ label, data: { view } })),
    "line",
    ...VIEW_MENU_EXTRA,
    "line",
    { label: "Encuadrar modelo", action: "fit" },
    { label: "Guardar escena…", action: "save-view" },
    { label: "Gestos y atajos", data: { panel: "help" } },
    { label: "Luz, sombras y estilos", data: { panel: "view" } },
    { label: "Foto (presentación)", action: "presentation" },
  ];
  return items.filter((item) => item === "line" || !item.action || has(item.action));
}

function viewIndex(doc, value) {
  const index = Number(value);
  if (!Number.isInteger(index) || !doc.views[index]) throw new Error("La escena ya no existe.");
  return index;
}

export function installViewCommands(editor) {
  const { commands, routes, menu, viewport, model, dialog, toast } = editor;
  const rig = viewport.rig;

  function setProjection(mode) {
    if (!Object.hasOwn(PROJECTION_MODES, mode)) throw new Error("Proyección desconocida.");
    if (mode === "iso") rig.applyIso();
    else rig.setMode(mode);
    viewport.requestRender();
    editor.documents.saveLocal();
    toast("Proyección: " + PROJECTION_MODES[mode]);
  }

  commands.register({
    fit: () => viewport.fit(),
    "view-menu": () => menu.open("view-menu", viewMenuItems(commands.has), "right"),
    projection: () => setProjection(isOrthoMode(rig.mode) ? "perspective" : "parallel"),
    "save-view": () =>
      dialog.open({
        title: "Guardar escena",
        body: [
          h("label", { htmlFor: "view-name" }, "Nombre de la escena"),
          h("input", { type: "text", id: "view-name", value: nextViewName(model.doc.views), maxLength: 100 }),
        ],
        accept: () => {
          const name = document.getElementById("view-name").value.trim();
          if (!name) throw new Error("Escribe un nombre.");
          const camera = rig.getCamera();
          editor.mutate("Guardar escena", (doc) => {
            doc.views.push({
              name,
              camera,
              layers: doc.layers.map((l) => ({ id: l.id, visible: l.visible !== false })),
            });
          });
          toast("Escena guardada: " + name);
        },
      }),
  });

  routes.handle("data-view", (name) => {
    menu.close();
    if (!STANDARD_VIEWS[name]) throw new Error("Vista desconocida.");
    viewport.standardView(name);
    editor.documents.saveLocal();
  });
  routes.handle("data-projection", (mode) => {
    menu.close();
    setProjection(mode);
  });
  routes.handle("data-restore-view", (value) => {
    const view = model.doc.views[viewIndex(model.doc, value)];
    if (!rig.setCamera(view.camera)) throw new Error("La cámara de la escena no es válida.");
    viewport.requestRender();
    const stored = new Map((Array.isArray(view.layers) ? view.layers : []).map((l) => [l?.id, l?.visible !== false]));
    const changed = editor.mutate("Restaurar escena", (doc) => {
      for (const layer of doc.layers) if (stored.has(layer.id)) layer.visible = stored.get(layer.id);
    });
    if (!changed) editor.documents.saveLocal(); // the camera still moved
  });
  routes.handle("data-delete-view", (value) => {
    const index = viewIndex(model.doc, value);
    editor.mutate("Borrar escena", (doc) => {
      doc.views.splice(index, 1);
    });
  });
}
