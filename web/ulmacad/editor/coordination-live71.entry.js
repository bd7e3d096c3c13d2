// Live-coordination script of the 2D page: publishes the channel (its message rules and classes)
// and the coordination packet functions that the frame link and the file panel use.
import { LIVE_PROTOCOL, isLiveMessage } from "../../common/live-message.js";
import {
  LiveChannel71,
  LiveCoordinator71,
  applyDelta70,
  cadChanges70,
  createDelta70,
  previewCadDelta70,
  represent70,
  validatePacket70,
} from "../../common/coordination/index.js";

window.KorvadeloLive71 = Object.assign(window.KorvadeloLive71 || {}, {
  protocol: LIVE_PROTOCOL,
  isLiveMessage,
  LiveChannel71,
  LiveCoordinator71,
});

window.UlmaCadCoordinationCore70 = Object.freeze({
  validatePacket70,
  createDelta70,
  applyDelta70,
  represent70,
  previewCadDelta70,
  cadChanges70,
});
