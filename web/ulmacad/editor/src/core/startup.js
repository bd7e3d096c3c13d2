// Start-up: the drawing, units and layout state stored by the last session. Values that do not
// parse are ignored (an empty drawing, default layouts), never allowed to stop the page.
import { isCadUnit } from "../../../../common/cad-units.js";
import { createDrawingDocument } from "./drawing-document.js";
import { isRecord } from "./entity-records.js";
import { MODEL_SPACE, applyLayoutState, ensurePaperLayout } from "./layouts.js";
import { STORAGE_KEYS, readStored, readStoredJson } from "./storage.js";

/** The drawing document stored by the last session (a fresh one where nothing usable is stored). */
export function readStoredDrawing(storage) {
  const doc = createDrawingDocument();
  const units = readStored(storage, STORAGE_KEYS.units);
  if (isCadUnit(units)) doc.units = units;
  const objects = readStoredJson(storage, STORAGE_KEYS.drawing);
  if (Array.isArray(objects)) doc.objects = objects.filter(isRecord);
  const layoutText = readStored(storage, STORAGE_KEYS.layoutState);
  if (layoutText !== null) {
    try {
      applyLayoutState(doc, JSON.parse(layoutText));
    } catch (err) {
      console.warn("Configuración de papel omitida:", err.message);
    }
  }
  ensurePaperLayout(doc);
  if (doc.activeLayout !== MODEL_SPACE && !doc.layouts.some((l) => l.name === doc.activeLayout)) {
    doc.activeLayout = MODEL_SPACE;
  }
  return doc;
}

/**
 * Loads the stored session into the core; returns the number of entities restored.
 * `modelSpace`: open on model space whatever the stored state says (the stored state is kept).
 */
export function loadStoredDrawing(core, { modelSpace = false } = {}) {
  const doc = readStoredDrawing(core.env.storage);
  if (modelSpace) doc.activeLayout = MODEL_SPACE;
  return core.load(doc);
}
