// Live-coordination script of the 2D page: publishes the channel's message rules for the frame link.
import { LIVE_PROTOCOL, isLiveMessage } from "../../common/live-message.js";

window.KorvadeloLive71 = Object.assign(window.KorvadeloLive71 || {}, {
  protocol: LIVE_PROTOCOL,
  isLiveMessage,
});
