// Shell state: what the page is doing. None of it is stored in the document.

export const TABS = Object.freeze({
  draw: "Dibujar",
  cad: "Planos",
  build: "BIM",
  edit: "Editar",
  civil: "Vías",
});

export const PANELS = Object.freeze({
  properties: "Propiedades",
  layers: "Objetos y capas",
  materials: "Materiales",
  bim: "Espacio BIM",
  view: "Vista y escenas",
  library: "Biblioteca",
  help: "Ayuda",
});

export function createState() {
  return {
    tool: "select",
    tab: "draw",
    panel: "properties",
    panelOpen: false,
    ribbonCollapsed: false,
    selection: [],
    multiSelect: false,
    activeLayer: "base",
    paintMaterial: "white",
    groupStack: [],
    pendingPoints: [],
    presentation: false,
    welcomeDismissed: false,
    display: { grid: true, edges: true, wireframe: false, xray: false, shadows: true },
    ortho: { enabled: false, axis: "auto" },
    renderNeeded: true,
  };
}
