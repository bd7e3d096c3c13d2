// Start-up: the drawing, units and layout state stored by the last session. Values that do not
// parse are ignored (an empty drawing, default layouts), never allowed to stop the page.
import { isCadUnit } from "../../../../common/cad-units.js";
import { applyLayoutState, ensurePaperLayout } from "./layouts.js";
import { STORAGE_KEYS, readStored, readStoredJson } from "./storage.js";

/** Loads the stored session into `core.doc`; returns the number of entities restored. */
export function loadStoredDrawing(core) {
  const { storage } = core.env;
  const doc = core.doc;
  const units = readStored(storage, STORAGE_KEYS.units);
  if (isCadUnit(units)) doc.units = units;
  const objects = readStoredJson(storage, STORAGE_KEYS.drawing);
  if (Array.isArray(objects)) doc.objects = objects.filter((e) => e && typeof e === "object" && !Array.isArray(e));
  const layoutText = readStored(storage, STORAGE_KEYS.layoutState);
  if (layoutText !== null) {
    try {
      applyLayoutState(doc, JSON.parse(layoutText));
    } catch (err) {
      console.warn("Configuración de papel omitida:", err.message);
    }
  }
  ensurePaperLayout(doc);
  if (doc.activeLayout !== "Model" && !doc.layouts.some((l) => l.name === doc.activeLayout)) {
    doc.activeLayout = "Model";
  }
  core.markChanged();
  return doc.objects.length;
}
