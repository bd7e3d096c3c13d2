// Public face of the 3D project document: every other subsystem imports from here.

export { newObjectId, newRecordId } from "./ids.js";
export { deepCopy, isRecord, isVector3, isColour } from "./json.js";
export {
  MAX_MEASURE,
  UNIT_FACTORS,
  PRINT_FACTORS,
  DOCUMENT_UNITS,
  normaliseUnit,
  requireMeasure,
  parseMeasure,
  formatLength,
  formatMeasureField,
  parseNumberField,
} from "./measure.js";
export { OBJECT_TYPES, FURNITURE_KINDS, typeDisplayName, makeObject } from "./objects.js";
export { validateOpening, OPENING_FIT_TOLERANCE, OPENING_OVERLAP_TOLERANCE } from "./opening.js";
export { normaliseProfile, signedArea } from "./profile.js";
export { registerValidator, unregisterValidator, hasValidator, runValidator } from "./registry.js";
