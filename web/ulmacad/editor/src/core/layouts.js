// Paper layout records as far as the drawing document needs them: the default sheet that always
// exists, and the layout state stored beside the drawing. Painting sheets lives with the views.

export const MODEL_SPACE = "Model";
export const DEFAULT_LAYOUT_NAME = "Presentación 1";

/** The default sheet: A3 landscape, 10 mm margin, fitted view, colour, title block. */
export function createDefaultLayout(name = DEFAULT_LAYOUT_NAME) {
  return {
    name,
    paperWidth: 420,
    paperHeight: 297,
    margin: 10,
    source: "new",
    viewportFit: "all",
    plotScale: "fit",
    plotStyle: "color",
    sheetTemplate: true,
    projectName: "PROYECTO",
    sheetTitle: "PLANO GENERAL",
    sheetNumber: "01",
    revision: "00",
    hideModelText: false,
  };
}

/** Only paper layouts: records with a name other than 'Model'. */
export function paperLayouts(layouts) {
  return (Array.isArray(layouts) ? layouts : []).filter(
    (l) => l && typeof l === "object" && typeof l.name === "string" && l.name !== "" && l.name !== MODEL_SPACE,
  );
}

/** Makes sure one paper layout exists; true when it had to add the default one. */
export function ensurePaperLayout(doc) {
  doc.layouts = paperLayouts(doc.layouts);
  if (doc.layouts.length) return false;
  doc.layouts.push(createDefaultLayout());
  return true;
}

/** The active space when it names an existing layout, else model space. */
export function validActiveLayout(doc, name) {
  if (name === MODEL_SPACE) return MODEL_SPACE;
  return doc.layouts.some((l) => l.name === name) ? name : MODEL_SPACE;
}

/** The stored layout state record. */
export function layoutStateRecord(doc) {
  return {
    layouts: paperLayouts(doc.layouts),
    viewports: Array.isArray(doc.layoutViewportRecords) ? doc.layoutViewportRecords : [],
    activeLayout: doc.activeLayout || MODEL_SPACE,
    hideModelAnnotations: !!doc.hideModelAnnotations,
  };
}

/** Applies a stored layout state (already parsed) to the document; throws on a broken record. */
export function applyLayoutState(doc, state) {
  if (!state || typeof state !== "object" || Array.isArray(state)) throw new Error("registro no válido");
  if (Array.isArray(state.layouts)) doc.layouts = paperLayouts(state.layouts);
  if (Array.isArray(state.viewports)) doc.layoutViewportRecords = state.viewports;
  if (typeof state.activeLayout === "string") doc.activeLayout = validActiveLayout(doc, state.activeLayout);
  if (typeof state.hideModelAnnotations === "boolean") doc.hideModelAnnotations = state.hideModelAnnotations;
}
