// The project menu, in its fixed order. Entries whose command is not part of this build are left
// out, so the menu never offers something that does nothing.

const BASE_ITEMS = [
  { label: "Nuevo proyecto", action: "new" },
  {
    label: "Abrir archivo…",
    action: "open",
    subtitle: ".ifc · .kor · .korbim.json · .igz · .obj · .stl · .glb · .dae / ZIP",
  },
  { label: "Guardar / exportar…", action: "save", subtitle: "IFC · SketchUp (DAE) · otros formatos" },
  { label: "Guardar como…", action: "export", subtitle: "KOR · IFC4 Open BIM · DAE · GLB · OBJ · STL · SVG · PNG" },
  { label: "Cantidades BIM…", action: "quantities08", subtitle: "Elementos, materiales y CSV" },
  "line",
  { label: "Casa Miravel · ejemplo", action: "demo" },
  { label: "Recuperar copia anterior", action: "recover" },
  "line",
  { label: "Renombrar proyecto", action: "rename" },
  { label: "Asistente del navegador…", action: "assistant-dialog52", subtitle: "Herramientas BIM en esta pestaña" },
  { label: "Conectar asistente MCP…", action: "live-dialog56", subtitle: "Conexión de la sesión abierta" },
  { label: "Abrir vista vinculada 2D + 3D", action: "coordination-open71", subtitle: "UlmaCAD junto a la vista 3D" },
  {
    label: "Coordinar con UlmaCAD…",
    action: "coordination-files70",
    subtitle: "Cambios de ejes y aberturas por archivo",
  },
  { label: "Ayuda y créditos", action: "help" },
];

const REVISION_ITEMS = [
  { label: "Crear revisión local", action: "checkpoint-save69" },
  { label: "Recuperar revisión local", action: "checkpoint-open69" },
];

/**
 * The menu entries for the commands that exist.
 * @param {(name: string) => boolean} has whether a command is registered
 * @param {{[action: string]: string}} [subtitles] subtitles that differ from the full product's
 *   (the open and save entries name only the formats this build reads and writes)
 */
export function projectMenuItems(has, subtitles = {}) {
  const items = BASE_ITEMS.filter((item) => item === "line" || has(item.action)).map((item) =>
    item !== "line" && subtitles[item.action] !== undefined ? { ...item, subtitle: subtitles[item.action] } : item,
  );
  const actions = items.filter((i) => i !== "line").map((i) => i.action);
  if (actions.includes("new") && actions.includes("recover")) {
    const at = items.findIndex((i) => i !== "line" && i.action === "new") + 1;
    items.splice(at, 0, ...REVISION_ITEMS.filter((item) => has(item.action)));
  }
  // No separator at either end or twice in a row once entries are left out.
  return items.filter((item, i, all) => item !== "line" || (i > 0 && i < all.length - 1 && all[i - 1] !== "line"));
}
