// Coordination between the 3D and the 2D editor: packets, their checks and both sides' operations.
export { PACKET_SCHEMA, MAX_PACKET_CHANGES, validatePacket70 } from "./packet.js";
export { represent70 } from "./represent.js";
export { createDelta70, applyDelta70 } from "./delta-3d.js";
export { cadChanges70 } from "./cad-edits.js";
export { previewCadDelta70, updateBaselineStore70, linkedSelectionIds } from "./cad-apply.js";
export { readPacketFile70, exportCadPacket70 } from "./file-route.js";
export { LiveChannel71, linkToken, readLinkFragment, allowedLinkOrigins } from "./live-channel.js";
export { LiveCoordinator71 } from "./live-coordinator.js";
export { createCadEndpoint71 } from "./cad-endpoint.js";
export { createCadCoordination70 } from "./cad-coordination.js";
