// Geometry of the 3D editor: pure builders from document records to three.js nodes.
export { buildObjectMesh, OBJECT_TYPES } from "./build.js";
export { normaliseContour } from "./contour.js";
export { BASIC_MATERIALS, catalogEntry, renderMaterial, isHexColour } from "./materials.js";
export { plantParts, PLANT_KINDS } from "./plants.js";
export { FURNITURE_SIZES } from "./furniture.js";
