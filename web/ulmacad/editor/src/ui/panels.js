// Ribbon groups of the core: ARCHIVO (new drawing, progress, previous copy), MODIFICAR (delete)
// and VISTA (background, zoom, regenerate, extents, pan).
import { CANVAS_THEMES } from "../render/colors.js";

/** `startTool(name)` switches the command session's tool ("Encuadre"). */
export function installCorePanels(core, ribbon, { theme: initialTheme, startTool }) {
  const { el } = ribbon;
  const project = ribbon.group("archivo", "PROYECTO");
  ribbon.button(project, {
    label: "Nuevo",
    id: "cad-new",
    title: "Dibujo nuevo (Ctrl+N)",
    onClick: () => core.newDrawing(),
  });
  ribbon.button(project, {
    label: "↻ Guardar progreso",
    id: "cad-save-progress",
    onClick: async () => {
      const saved = await core.saveLocal();
      core.setStatus(
        saved ? "Progreso guardado en el navegador" : "Progreso no guardado · comprueba el almacenamiento",
      );
    },
  });
  ribbon.button(project, { label: "Recuperar anterior", id: "cad-recover", onClick: () => core.recoverPrevious() });

  const edit = ribbon.group("modificar", "EDITAR");
  ribbon.button(edit, {
    label: "Eliminar",
    id: "cad-delete",
    title: "Eliminar la selección, o todo el dibujo cuando no hay selección",
    onClick: () => (core.selectedItems().length ? core.deleteSelection() : core.eraseAll()),
  });

  const viewGroup = ribbon.group("vista", "VISTA");
  const theme = ribbon.field(viewGroup, "FONDO", el("select", { id: "cad-theme", title: "Fondo del lienzo" }));
  for (const name of Object.keys(CANVAS_THEMES)) theme.append(el("option", { value: name, text: name.toUpperCase() }));
  theme.value = initialTheme;
  theme.addEventListener("change", () => core.setTheme(theme.value));
  core.on("themechange", (name) => {
    theme.value = name;
  });
  ribbon.button(viewGroup, { label: "＋ Zoom", id: "cad-zoom-in", onClick: () => core.zoomIn() });
  ribbon.button(viewGroup, { label: "－ Zoom", id: "cad-zoom-out", onClick: () => core.zoomOut() });
  ribbon.button(viewGroup, { label: "Regenerar RE", id: "cad-regen", onClick: () => core.regenerate() });
  ribbon.button(viewGroup, { label: "Extensión", id: "cad-extents", onClick: () => core.zoomExtents() });
  ribbon.button(viewGroup, { label: "Encuadre", id: "cad-pan", tool: "pan", onClick: () => startTool("pan") });
}
