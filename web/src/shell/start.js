// Start-up of the 3D editor, in its fixed order: ribbon tools, model and shell state, the 3D view
// (or the WebGL 2 failure text), event wiring, first tab and tool, restore of the last session,
// first rebuild and the frame loop, first-start mark.
//
// This is the one place where the editor is put together: the services are made here, each from
// what it uses, the frozen editor context is assembled from them (editor-context.js lists its
// members), and then every feature module gets the context in its `install…(editor)` call and
// plugs in by registering commands, routes, tools, panels and formats with it.
import { ProjectModel, newDocument } from "../model/index.js";
import {
  ONBOARDED_KEY,
  createCopyKeeper,
  createDownloader,
  createRescueStore,
  idleDefer,
} from "../model/storage/index.js";
import { createCameraRig } from "../tools/camera-rig.js";
import { installGizmo } from "../tools/gizmo.js";
import { installModelling } from "../tools/draw/index.js";
import { installNavigationTools } from "../tools/navigation-tools.js";
import { installPaintTool } from "../tools/paint/paint-tool.js";
import { installSectionTool } from "../tools/section/section-tool.js";
import { installSheetTools } from "../tools/section/sheet-tools.js";
import { installFirstPerson } from "../tools/views/first-person.js";
import { installViewCommands } from "../tools/view-commands.js";
import { installViewPanel } from "../tools/view-panel.js";
import { createChrome } from "./chrome.js";
import { createCommandTable } from "./commands.js";
import { createDialog } from "./dialog.js";
import { createDocumentRoad } from "./document-road.js";
import { byId } from "./dom.js";
import { installEditCommands } from "./edit-commands.js";
import { assembleContext } from "./editor-context.js";
import { createEvents } from "../../common/event-hub.js";
import { createExportDialog } from "./export-dialog.js";
import { createGuard } from "./guard.js";
import { installHostBridge } from "./host-bridge.js";
import { installLayerRoutes } from "./layer-routes.js";
import { installLifecycle, restoreSession } from "./lifecycle.js";
import { createMenu } from "./menu.js";
import { createFileOpener, installOpenFile } from "./open-file.js";
import { installHelpPanel } from "./panels/help.js";
import { installLayersPanel } from "./panels/layers.js";
import { installMaterialsPanel } from "./panels/materials.js";
import { installPropertiesPanel } from "./panels/properties.js";
import { createPointer } from "./pointer.js";
import { createReplaceGuard, installProjectCommands } from "./project-commands.js";
import { createRibbon } from "./ribbon.js";
import { installQuantitiesDialog } from "./quantities-dialog.js";
import { createRoutes } from "./routes.js";
import { createSceneSync } from "./scene-sync.js";
import { scaleFigurePieces } from "./scale-figure.js";
import { createShellKeys, installShellRoutes } from "./shell-routes.js";
import { createSidePanel } from "./side-panel.js";
import { createState } from "./state.js";
import { createToast } from "./toast.js";
import { createToolbox } from "./toolbox.js";
import { createViewport } from "./viewport.js";
import { installInterchange } from "../interchange/install.js";
import { installWorkbench } from "../workbench/install.js";
import { installReviews } from "../review/install.js";
import { installCoordination } from "../remote/coordination70/install.js";
import { installCatalog } from "../tools/catalog/index.js";

/** Feature modules, installed in this order once the context exists. */
const FEATURES = [
  installNavigationTools,
  installShellRoutes,
  installProjectCommands,
  installOpenFile,
  installInterchange,
  installEditCommands,
  installLayerRoutes,
  installViewCommands,
  installGizmo,
  installSectionTool,
  installSheetTools,
  installFirstPerson,
  installModelling,
  installCatalog,
  installPropertiesPanel,
  installLayersPanel,
  installMaterialsPanel,
  installPaintTool,
  installQuantitiesDialog,
  installViewPanel,
  installHelpPanel,
  installHostBridge,
  installWorkbench,
  installReviews,
  installCoordination,
  installLifecycle,
];

export const WEBGL_FAILURE_TITLE = "El visor 3D no pudo iniciar";
export const WEBGL_FAILURE_TEXT =
  "Necesitas WebGL 2. Actualiza tu navegador en PC o Android System WebView en el celular, activa la aceleración gráfica y vuelve a abrir KORVADELO.";

/** Starts the editor on the page; returns the editor context (null when the 3D view cannot start). */
export function startShell({ storage = window.localStorage } = {}) {
  const events = createEvents();
  const state = createState();
  const toast = createToast();
  const guard = createGuard(toast);

  // 1. Tools of the ribbon.
  const toolbox = createToolbox({ state, events });

  // 2. The one ProjectModel (which gives every project its scale figure once) and the shell state.
  const model = new ProjectModel(newDocument(), { creatorPieces: scaleFigurePieces });
  const chrome = createChrome({ model, state, events });

  // 3–6. Scene, renderer, cameras, lights and guides.
  const viewport = createViewport(byId("viewport"), { createRig: createCameraRig });
  if (!viewport) {
    chrome.showStartFailure(WEBGL_FAILURE_TITLE, WEBGL_FAILURE_TEXT);
    return null;
  }

  // 7. The services, then the context, then the features that plug into it.
  const commands = createCommandTable();
  const menu = createMenu();
  const dialog = createDialog({
    onOpen: () => events.emit("dialog-opened"),
    onClose: () => events.emit("dialog-closed"),
  });
  const download = createDownloader({ win: window, toast });
  const scene = createSceneSync({ model, state, events, viewport });
  const databaseStore = createRescueStore(window.indexedDB);
  const documents = createDocumentRoad({
    model,
    state,
    storage,
    events,
    rebuild: scene.rebuild,
    getCamera: () => viewport.rig.getCamera(),
    showView: (camera) => {
      if (!camera || !viewport.rig.setCamera(camera)) viewport.fit();
      viewport.requestRender();
    },
    toast,
    setCopyStatus: (text) => chrome.setCopyStatus(text),
    confirmReplace: createReplaceGuard({ dialog, model, download }),
    keeper: createCopyKeeper(storage, { rescue: databaseStore, large: databaseStore }),
    defer: idleDefer(window),
  });
  const routes = createRoutes({
    commands,
    menu,
    guard,
    dialog,
    state,
    events,
    toolbox,
    viewport,
    keys: createShellKeys({ dialog, menu, events, toolbox, state, chrome, storage, toast, scene }),
  });
  const editor = assembleContext({
    model,
    mutate: documents.mutate,
    documents,
    scene,
    setSelection: scene.setSelection,
    viewport,
    state,
    events,
    commands,
    routes,
    toolbox,
    panel: createSidePanel({ state, events }),
    exports: createExportDialog({ dialog, model, state, toast }),
    files: createFileOpener({ documents, guard }),
    pointer: createPointer({ viewport, toolbox, guard }),
    dialog,
    menu,
    toast,
    guard,
    chrome,
    ribbon: createRibbon({ state, toolbox, events }),
    download,
    storage,
  });
  for (const install of FEATURES) install(editor);

  // 8. First tab and the selection tool.
  editor.ribbon.showTab(state.tab);
  toolbox.select("select");

  // 9. Restore the last session, 10. first rebuild and frame loop.
  restoreSession(editor);
  viewport.start();

  // 11. First-start mark.
  try {
    if (storage.getItem(ONBOARDED_KEY) === null) storage.setItem(ONBOARDED_KEY, "1");
  } catch (err) {
    console.warn(err);
  }
  window.korvadelo = editor; // for the console, the benchmark and the browser tests
  return editor;
}
