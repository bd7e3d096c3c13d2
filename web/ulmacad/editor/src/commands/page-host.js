// The session's host in the page: the drawing core seen through the small interface the command
// session needs (see session.js). Everything here forwards to the core.
import { MODEL_SPACE } from "../core/layouts.js";

/** Ribbon tab ids by the label the command table uses. */
const TAB_IDS = { CAPAS: "capas", "CIVIL 3D": "civil3d" };

export function createPageHost(core, page) {
  const layers = core.layers;
  return {
    storage: core.env.storage,
    getObjects: () => core.doc.objects,
    getUnits: () => core.doc.units,
    getPixelsPerUnit: () => core.view.zoom,
    isPaperSpace: () => (core.doc.activeLayout || MODEL_SPACE) !== MODEL_SPACE,
    getCurrentLayer: () => layers.current,
    isLayerHidden: (name) => layers.hiddenLayers.has(name),
    isLayerLocked: (name) => layers.lockedLayers.has(name),
    annotationsHidden: () => Boolean(core.doc.hideModelAnnotations),
    currentStyle: (layer) => core.currentStyle(layer),
    addEntities: (records, status) => core.addEntities(records, status),
    setStatus: (text) => core.setStatus(text),
    getStatus: () => core.status,
    setPrompt: (text) => core.setPrompt(text),
    redraw: () => core.requestOverlay(),
    redrawAll: () => core.requestRedraw(),
    setTheme: (name) => core.setTheme(name),
    askText: (message) => core.askText(message, ""),
    alert: (message) => core.alert(message),
    revision: () => core.revision,
    setTool: (name, options) => core.setTool(name, options),
    undo: () => core.undo(),
    redo: () => core.redo(),
    deleteSelection: () => core.deleteSelection(),
    applySelection: (indices, additive) => core.applySelection(indices, additive),
    clearSelection: () => core.clearSelection(),
    zoomExtents: () => core.zoomExtents(),
    zoomBy: () => core.zoomCommand(),
    regen: () => core.regenerate(),
    setUnits: (units) => core.setUnits(units),
    save: () => core.save(),
    cancelGripDrag: () => core.cancelGripDrag?.(),
    showRibbonTab(label) {
      const id = TAB_IDS[label] || label.toLowerCase();
      return page.ribbon.showTab(id);
    },
    // Typed coordinates are map coordinates while the civil tab is open (topography hooks).
    mapCoordinatesActive: () => page.ribbon.active === TAB_IDS["CIVIL 3D"],
  };
}
