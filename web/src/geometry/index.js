// Geometry of the 3D editor: pure builders from document records to three.js nodes, and the
// element rules of walls, openings, assemblies and the ready-made BIM elements.
export { buildObjectMesh, OBJECT_TYPES } from "./build.js";
// Faces and profile outlines share the document's contour rule.
export { normaliseProfile as normaliseContour } from "../model/index.js";
export {
  CATALOG,
  BASIC_MATERIALS,
  PANEL_CATEGORIES,
  catalogEntry,
  isCatalogId,
  panelCategory,
  entryOrigin,
  searchCatalog,
  isTextured,
  renderMaterial,
  isHexColour,
  isTexturedMaterial,
  applyFaceMaterials,
  retainMaterials,
  releaseMaterials,
} from "./materials.js";
export { plantParts, entourageMeshes, PLANT_KINDS } from "./plants.js";
export { furnitureBoxes } from "./furniture.js";
export { roofSection, stairStepSpans } from "./solids.js";
export { dimensionLayout, dimensionStyle, dimensionText, labelScale } from "./annotations.js";
export { wallBreaks, wallSolidSpans, wallBodySpecs, wallEdgePositions, openingSpecs, FRAME } from "./wall.js";
export {
  LAYER_FINISHES,
  ASSEMBLY_PRESET_KINDS,
  makeLayer,
  assemblyPreset,
  assemblyPresetLabel,
  layersThickness,
  presetKind,
  layersFromRows,
  applyAssembly,
  layerQuantities,
  layerQuantityText,
} from "./assemblies.js";
export { wallFaceTarget, wallFaceLimits, resizeWallFace } from "./wall-resize.js";
export { wallFromPoints, wallFromLength, openingKindDefaults, openingDraft, newOpening } from "./wall-create.js";
export {
  BIM_CATEGORIES,
  impliedCategory,
  dialogCategory,
  WORKSPACE_DEFAULTS,
  wallTypeParams,
  slabType,
  columnType,
  beamType,
  slabByCorners,
  columnAt,
  beamByPoints,
  beamAt,
  layeredFloorAt,
  STRUCTURAL_KINDS,
  structuralElement,
} from "./bim.js";
export { openingSchedule, openingScheduleCsv, openingScheduleFileName, SCHEDULE_HEADER } from "./schedule.js";
