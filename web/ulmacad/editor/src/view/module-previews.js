// Previews that tool modules hand to the core: the MEP tools' pending placement, drawn dashed and
// thin at every redraw and never stored.
import { OVERLAY_ORDER } from "../core/core.js";

export function installModulePreviews(core, win = window) {
  core.addOverlay((ctx) => {
    const mep = win.UlmaCadMep;
    if (!mep || typeof mep.getPreview !== "function") return;
    let list;
    try {
      list = mep.getPreview();
    } catch (err) {
      console.warn("UlmaCadMep.getPreview:", err);
      return;
    }
    if (!Array.isArray(list)) return;
    for (const entity of list) {
      if (entity && typeof entity === "object") core.paintEntity(ctx, entity, { preview: true });
    }
  }, OVERLAY_ORDER.mepPreview);
}
