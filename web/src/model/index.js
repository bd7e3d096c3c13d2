// Public face of the 3D project document: every other subsystem imports from here.

export { newObjectId, newRecordId } from "./ids.js";
export { deepCopy, jsonCopy, isRecord, isVector3, isColour } from "./json.js";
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
export { PROJECT_OBJECT_TYPES, FURNITURE_KINDS, typeDisplayName, makeObject, objectShell } from "./objects.js";
export { validateOpening, OPENING_FIT_TOLERANCE, OPENING_OVERLAP_TOLERANCE } from "./opening.js";
export { normaliseProfile, signedArea } from "./profile.js";
export { registerValidator, unregisterValidator, hasValidator, runValidator } from "./record-validators.js";
export { splinePoints, arcPoints, curvePoints, normaliseCurve, validateCurve16 } from "./curve16.js";
export {
  FORMAT_MARK,
  FORMAT_VERSION,
  MAX_TOP_LEVEL_OBJECTS,
  MAX_LAYERS,
  newDocument,
  defaultSettings,
  defaultLayer,
  normaliseVisual,
} from "./document.js";
export { validate, validateAdopting } from "./validate.js";
export { MAX_DEPTH, MAX_OPENINGS } from "./validate-object.js";
export { MAX_MESH_NUMBERS } from "./mesh-rules.js";
export { migrateOpeningIds } from "./migration.js";
export { ProjectModel, MAX_UNDO, CREATOR_FIGURE_LABEL } from "./project-model.js";
export { defaultLevels, validateLevels, MAX_LEVELS } from "./levels-rule.js";
export { currentLevels, deriveLevelLink, relinkWalls, isUprightWall } from "./level-link.js";
export { parseLevelsText, formatLevelsText, applyLevels } from "./levels.js";
export { componentSnapshot, propagateComponents, mapParamIds } from "./components.js";
export { CREATOR_FIGURE_NAME, makeCreatorFigure, considerCreatorFigure, restoreCreatorFigure } from "./creator.js";
export {
  COLLABORATION_LIMITS,
  DECISION_STATUSES,
  STROKE_KINDS,
  newCollaboration,
  ensureCollaboration,
  validateCollaboration,
} from "./collaboration/record.js";
export {
  NO_LEVEL,
  elementIndex,
  elementMap,
  comparedProperties,
  elementProperties,
} from "./collaboration/element-index.js";
export {
  MAX_EVENTS,
  MAX_EVENTS_TEXT,
  LARGE_CHANGE_SUMMARY,
  recordChange,
  diffElements,
  trimEvents,
} from "./collaboration/diff.js";
export {
  GUARDED_ORIGINS,
  CHANGE_ORIGINS,
  isGuardedChange,
  protectedIds,
  checkProtection,
} from "./collaboration/protection.js";
export { projectFingerprint, proposalIdentity, requireCurrentProposal } from "./collaboration/fingerprint.js";
export {
  REPEAT_PROPERTIES,
  REPEAT_MODES,
  REPEAT_SCOPES,
  readProperty,
  previewRepeat,
  applyRepeat,
  repeatAppliedMessage,
} from "./collaboration/repeat.js";
export { previewOpening, applyOpening } from "./collaboration/opening-proposal.js";
export { ProposalMemory, MAX_PENDING_PROPOSALS } from "./collaboration/proposal-memory.js";
export { sameJson, captureState, restoreState, stateText, changedObjects } from "./mirror.js";
export {
  PRICE_UNITS,
  PRICE_KINDS,
  PRICE_TEMPLATE,
  PRICE_TEMPLATE_NAME,
  BUDGET_FILE_NAME,
  BUDGET_HEADER,
  UNIT_QUANTITY,
  parsePriceCsv,
  validatePriceBase,
  budgetSettingsOf,
  checkBudgetSettings,
  computeBudget,
  budgetCsv,
  budgetReviewStatus,
} from "./collaboration/prices.js";
