// Quantities of the model: the takeoff, its CSV, closed-mesh volumes and the BIM review.
export { takeoff, parametricVolume, profileNetArea, materialDisplayName, NO_LEVEL } from "./takeoff.js";
export { closedMeshVolume } from "./mesh-volume.js";
export { takeoffCsv, takeoffFileName, TAKEOFF_NOTE } from "./csv.js";
export { bimReview, projectLevelNames, DEFAULT_LEVELS } from "./review.js";
export { projectStats } from "./stats.js";
