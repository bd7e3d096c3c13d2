// Live-coordination script of the 2D page: publishes the channel (its message rules and classes)
// and the coordination packet functions, opens the frame link when the 3D editor handed one, and
// adds the "Coordinar 3D" dialog of the file exchange.
import { LIVE_PROTOCOL, isLiveMessage } from "../../common/live-message.js";
import {
  LiveChannel71,
  LiveCoordinator71,
  applyDelta70,
  cadChanges70,
  createCadCoordination70,
  createDelta70,
  previewCadDelta70,
  represent70,
  validatePacket70,
} from "../../common/coordination/index.js";
import { createBaselineStore } from "./coordination/src/baseline-store.js";
import { startFrameLink } from "./coordination/src/frame-link.js";
import { installCoordinationDialog } from "./coordination/src/file-dialog.js";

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

const api = window.UlmaCadCivilAPI;
if (api) {
  const store = createBaselineStore(window.localStorage);
  const coordination = createCadCoordination70({ api, store });
  window.UlmaCadCoordination70 = Object.freeze({
    baseline: coordination.baseline,
    preview: coordination.preview,
    apply: coordination.apply,
    export: coordination.export,
  });
  installCoordinationDialog({ doc: document, api, coordination });
  window.UlmaCadFrameLink71 = startFrameLink({
    api,
    store,
    loading: () => window.UlmaCadDiagnostics?.loading?.() === true,
  });
}
