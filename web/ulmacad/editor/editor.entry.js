// Core script of the 2D editor page: builds the drawing core, the stage and the page chrome,
// restores the last session and publishes the globals that tool modules use. The page loads it
// first; tool-module scripts follow in the page's fixed order.
import { createCivilApi, createFileCore } from "./src/core/api.js";
import { createCadCore } from "./src/core/core.js";
import { installLayerOps } from "./src/core/layer-ops.js";
import { MODEL_SPACE } from "./src/core/layouts.js";
import { installReplaceOps } from "./src/core/replace-ops.js";
import { loadStoredDrawing } from "./src/core/startup.js";
import { setDefaultTextMeasure } from "./src/render/bounds.js";
import "./src/render/paint-basic.js";
import "./src/render/paint-fill.js";
import "./src/render/paint-text.js";
import { createBrowserEnv } from "./src/ui/browser-env.js";
import { installChrome } from "./src/ui/chrome.js";
import { installKeyboard } from "./src/ui/keyboard.js";
import { installLayersPanel } from "./src/ui/layers-panel.js";
import { installCorePanels } from "./src/ui/panels.js";
import { createRibbon } from "./src/ui/ribbon.js";
import { installBaseTools } from "./src/view/base-tools.js";
import { createCanvasMeasure, createCanvasView } from "./src/view/canvas-view.js";
import { installModulePreviews } from "./src/view/module-previews.js";
import { installNavigation } from "./src/view/navigation.js";
import { installViewOps } from "./src/view/view-ops.js";
import { installCadTools } from "./src/commands/install.js";

// Features built into the core script install here, in this order, each given (core, page).
const FEATURES = [installCadTools];

function start() {
  const $ = (id) => document.getElementById(id);
  const core = createCadCore(createBrowserEnv(window));
  installLayerOps(core);
  installReplaceOps(core);
  loadStoredDrawing(core);
  // Paper sheets are painted by the layout views; until they are on the page the session opens
  // on model space (the stored layout state itself is kept as it was).
  if (core.doc.activeLayout !== MODEL_SPACE && !core.switchSpace) core.doc.activeLayout = MODEL_SPACE;

  const measure = createCanvasMeasure(document);
  setDefaultTextMeasure(measure);
  const stage = createCanvasView(core, {
    stage: $("cad-stage"),
    canvas: $("cad-canvas"),
    overlay: $("cad-overlay"),
    measure,
  });
  installViewOps(core, stage);
  installModulePreviews(core);
  installNavigation(core, { target: $("cad-overlay"), readout: $("cad-coords") });
  core.focusCanvas = () => $("cad-overlay").focus({ preventScroll: true });

  const ribbon = createRibbon($("cad-ribbon"), { onToolButton: () => core.foldRibbonAfterTool?.() });
  installChrome(core);
  installKeyboard(core);
  installBaseTools(core);
  installLayersPanel(core, ribbon);
  installCorePanels(core, ribbon, stage);
  const page = { ribbon, stage, $ };
  for (const install of FEATURES) install(core, page);
  core.on("toolchange", (name) => ribbon.markTool(name));
  ribbon.showTab("dibujo");
  if (ribbon.active !== "dibujo" || $("cad-ribbon").querySelector('[data-tab="dibujo"]').hidden)
    ribbon.showTab("capas");

  window.UlmaCadCivilAPI = createCivilApi(core);
  window.UlmaCadFileCore = createFileCore(core);
  window.UlmaCadAIStreamBusy = false;
  window.UlmaCadDiagnostics = Object.freeze({
    stats: stage.stats,
    flush: () => stage.flush(),
    revision: () => core.revision,
    theme: () => stage.theme,
  });

  core.autosave.start();
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") core.autosave.pageHidden();
  });
  core.setTool("line");
  core.requestRedraw();
  core.preferNewerRecoveryPoint();
}

start();
