// The hooks that tool modules publish as page globals, turned into registrations with the editor
// context. Modules load after the core script, so every registration looks its global up when it
// is used. A module's failure is logged and never stops the editor, except a click point a module
// refuses, whose message the command line shows.
//
//   UlmaCadMep          onToolChanged, placeAt, hasRoute/commitRoute, getPreview
//   UlmaCadGeolocation  draw/isVisible (map below the grid), formatCoordinate, clear (new drawing)
//   UlmaCadCivilTopo    toModel/fromModel while the civil tab is open
//   UlmaCadCivilCommands  typed commands of the modules
//   UlmaCadSaveUI       updateProgress (time of a recovery point)
//   UlmaCadAIStreamBusy published: true while an animated insertion runs
import { OVERLAY_ORDER, UNDERLAY_ORDER } from "../core/core.js";

const method = (owner, name) => (owner && typeof owner[name] === "function" ? owner[name].bind(owner) : null);

function guarded(label, fn, fallback) {
  try {
    return fn();
  } catch (err) {
    console.warn(`${label}:`, err);
    return fallback;
  }
}

/**
 * @param {object} core  the editor context
 * @param {Window} win
 * @param {{civilTabActive: () => boolean}} page
 * @returns {{showProgress: (time: number) => boolean}}
 */
export function installModuleBridge(core, win, { civilTabActive }) {
  const mep = () => win.UlmaCadMep;
  const geo = () => win.UlmaCadGeolocation;
  const topo = () => win.UlmaCadCivilTopo;

  core.addToolListener((name) => {
    const changed = method(mep(), "onToolChanged");
    if (changed) guarded("UlmaCadMep.onToolChanged", () => changed(name));
  });
  core.addPointClaim((point) => {
    const place = method(mep(), "placeAt");
    return !!(place && place(point));
  });
  core.addRouteOwner({
    owns: () => !!method(mep(), "hasRoute")?.(),
    commit: (points) => !!method(mep(), "commitRoute")?.(points),
  });
  core.addOverlay((ctx) => {
    const preview = method(mep(), "getPreview");
    if (!preview) return;
    const list = guarded("UlmaCadMep.getPreview", preview, null);
    if (!Array.isArray(list)) return;
    for (const entity of list) {
      if (entity && typeof entity === "object") core.paintEntity(ctx, entity, { preview: true });
    }
  }, OVERLAY_ORDER.mepPreview);

  // The basemap is painted below the grid; a visible map dims the grid.
  core.addUnderlay((ctx, frame) => {
    const draw = method(geo(), "draw");
    if (!draw) return false;
    return guarded(
      "UlmaCadGeolocation.draw",
      () => {
        draw(ctx, {
          world: frame.toDrawing,
          screen: frame.toScreen,
          width: core.view.width,
          height: core.view.height,
          units: core.doc.units,
        });
        return !!method(geo(), "isVisible")?.();
      },
      false,
    );
  }, UNDERLAY_ORDER.map);
  core.addReadoutText((point, units) => {
    const format = method(geo(), "formatCoordinate");
    return format ? guarded("UlmaCadGeolocation.formatCoordinate", () => format(point, units), "") : "";
  });
  core.on("newdrawing", () => {
    const clear = method(geo(), "clear");
    if (clear) guarded("UlmaCadGeolocation.clear", clear);
  });

  core.addMapCoordinates({
    active: () => civilTabActive() && !!topo(),
    toModel: (east, north) => method(topo(), "toModel")?.(east, north) ?? null,
    fromModel: (point) => method(topo(), "fromModel")?.(point) ?? null,
  });

  core.addCommandSource(() => win.UlmaCadCivilCommands);

  win.UlmaCadAIStreamBusy = false;
  core.on("insertionbusy", (busy) => {
    win.UlmaCadAIStreamBusy = !!busy;
  });

  return {
    showProgress(time) {
      const update = method(win.UlmaCadSaveUI, "updateProgress");
      if (!update) return false;
      update(time);
      return true;
    },
  };
}
