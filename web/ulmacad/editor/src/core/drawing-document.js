// The drawing document: the one flat entity list plus units, paper layouts, imported viewport
// records, the active space and the model-annotation flag. The geolocation state is carried
// along for its tool module.
import { DEFAULT_CAD_UNIT } from "../../../../common/cad-units.js";
import { MODEL_SPACE } from "./layouts.js";

export function createDrawingDocument() {
  return {
    objects: [],
    units: DEFAULT_CAD_UNIT,
    layouts: [],
    layoutViewportRecords: [],
    activeLayout: MODEL_SPACE,
    hideModelAnnotations: false,
    geolocation: null,
  };
}
