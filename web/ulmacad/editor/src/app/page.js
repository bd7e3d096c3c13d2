// The 2D editor page: the editor context on the browser's services, the canvas view, the page
// chrome, the command line and its tools, the module bridge and the published globals. The order
// matters in two places: the canvas view measures its stage only after the chrome around it is
// built (a measure taken earlier would be wrong until a later resize notice), and the globals are
// published last, so a tool module loaded after this script finds a complete editor.
import { createCivilApi, createFileCore } from "../core/api.js";
import { loadStoredDrawing } from "../core/startup.js";
import { setDefaultTextMeasure } from "../render/bounds.js";
import "../render/paint-basic.js";
import "../render/paint-fill.js";
import "../render/paint-text.js";
import { createBrowserEnv } from "../ui/browser-env.js";
import { installChrome } from "../ui/page-chrome.js";
import { installKeyboard } from "../ui/keyboard.js";
import { installLayersPanel } from "../ui/layers-panel.js";
import { installCorePanels } from "../ui/panels.js";
import { createRibbon } from "../ui/ribbon.js";
import { createCanvasMeasure, createCanvasView } from "../view/canvas-view.js";
import { installNavigation } from "../view/navigation.js";
import { CommandSession } from "../commands/command-session.js";
import { installCommandLine } from "../commands/command-line.js";
import { installFileUi } from "../commands/file-ui.js";
import { modalOpen } from "../commands/modal.js";
import { EDITOR_TOOLS } from "../tools/drawing-tools.js";
import { installToolButtons } from "../tools/ribbon-buttons.js";
import { installModifyButtons } from "../tools/modify-buttons.js";
import { installHatchControls } from "../tools/hatch-editor.js";
import { installPropertiesPanel } from "../ui/properties-panel.js";
import { installUtilityControls } from "../tools/utility-dialogs.js";
import { createEditorContext } from "./editor-context.js";
import { installModuleBridge } from "./module-bridge.js";

const CIVIL_TAB = "civil3d";

export function startPage(win = window) {
  const doc = win.document;
  const $ = (id) => doc.getElementById(id);
  const measure = createCanvasMeasure(doc);
  setDefaultTextMeasure(measure);
  const { core, stage } = createEditorContext(createBrowserEnv(win), {
    stage: (model) =>
      createCanvasView(model, {
        stage: $("cad-stage"),
        canvas: $("cad-canvas"),
        overlay: $("cad-overlay"),
        measure,
        win,
      }),
  });
  // Paper sheets are painted by the layout views; until they are on the page the editor opens on
  // model space (the stored layout state itself is kept as it was).
  loadStoredDrawing(core, { modelSpace: true });

  const focusCanvas = () => $("cad-overlay").focus({ preventScroll: true });
  let foldRibbonAfterTool = () => {};
  const ribbon = createRibbon($("cad-ribbon"), { onToolButton: () => foldRibbonAfterTool() });
  const bridge = installModuleBridge(core, win, { civilTabActive: () => ribbon.active === CIVIL_TAB });
  const session = new CommandSession(core, { tools: EDITOR_TOOLS, page: { showTab: (id) => ribbon.showTab(id) } });

  installNavigation(core, { target: $("cad-overlay"), readout: $("cad-coords") });
  foldRibbonAfterTool = installChrome(core, { showProgress: bridge.showProgress, doc, win });
  installKeyboard(core, { isModalOpen: modalOpen, doc });
  installLayersPanel(core, ribbon);
  installCorePanels(core, ribbon, { theme: stage.theme, startTool: (name) => session.setTool(name) });
  installCommandLine(core, session, {
    stage: $("cad-stage"),
    overlay: $("cad-overlay"),
    commandField: $("cad-command"),
    runButton: $("cad-run"),
    aids: $("cad-aids"),
    focusCanvas,
  });
  installToolButtons(session, ribbon, focusCanvas);
  const properties = installPropertiesPanel(core, {
    aside: $("cad-properties"),
    layers: () => core.layers.list,
    editText: () => core.emit("textedit", -1),
  });
  core.on("propertiestoggle", () => properties.toggle());
  core.keys.bind("Ctrl+1", () => core.emit("propertiestoggle"));
  installModifyButtons(session, ribbon, {
    stage: $("cad-stage"),
    focusCanvas,
    openProperties: () => core.emit("propertiestoggle"),
  });
  installHatchControls(session, ribbon, { stage: $("cad-stage"), focusCanvas });
  installUtilityControls(session, ribbon, { focusCanvas });
  const fileUi = installFileUi(core, ribbon, { win, focusCanvas, setTool: (name) => session.setTool(name) });
  core.on("toolchange", (name) => ribbon.markTool(name));
  ribbon.showTab("dibujo");
  if (ribbon.active !== "dibujo" || $("cad-ribbon").querySelector('[data-tab="dibujo"]').hidden)
    ribbon.showTab("capas");
  stage.start();

  win.UlmaCadCivilAPI = createCivilApi(
    core,
    {
      active: () => session.state.tool,
      setTool: (name) => session.setTool(name),
      draftPath: () => session.draftPath(),
      draftPoint: () => (session.state.cursor ? { ...session.state.cursor } : null),
      finish: () => session.finishDrawing(),
    },
    focusCanvas,
  );
  win.UlmaCadFileCore = Object.freeze({ ...createFileCore(core), ...fileUi });
  win.UlmaCadDiagnostics = Object.freeze({
    stats: stage.stats,
    flush: () => stage.flush(),
    revision: () => core.revision,
    savePending: () => core.savePending,
    /** Writes the pending save of the drawing now; resolves true once confirmed. */
    saveDrawing: () => core.flushDrawing(),
    /** Selects exactly these entities (tests and benchmarks pick entities without the pick tool). */
    select: (indices) => core.selectExactly(indices),
    loading: () => core.drawingSaver.held,
    theme: () => stage.theme,
  });

  core.autosave.start();
  // Hiding or leaving the page writes what is pending at once (the drawing, and a recovery point);
  // a drawing that could not be written synchronously asks the browser to confirm leaving.
  const leave = (hidden) => {
    const written = core.flushForExit();
    if (hidden) core.autosave.pageHidden();
    else core.autosave.pageLeft();
    return written;
  };
  doc.addEventListener("visibilitychange", () => {
    if (doc.visibilityState === "hidden") leave(true);
  });
  win.addEventListener("pagehide", () => leave(false));
  win.addEventListener("beforeunload", (event) => {
    if (!leave(false)) event.preventDefault();
  });
  session.setTool("line");
  core.requestRedraw();
  core.restoreNewestDrawing();
}
