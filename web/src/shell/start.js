// Start-up of the 3D editor, in its fixed order: ribbon tools, model and shell state, the 3D view
// (or the WebGL 2 failure text), event wiring, first tab and tool, restore of the last session,
// first rebuild and the frame loop, first-start mark.
//
// Feature modules get the editor context in an `install…(editor)` call listed below and plug in
// through it, so the shell does not grow with every feature:
//   editor.registerCommands({name: fn})   commands for data-action, keys and menus
//   editor.routes.handle(attr, fn)        another clickable attribute (see click-routes.js)
//   editor.toolbox.register(tool)         a tool; it joins the ribbon tabs that list its id
//   editor.panel.register(id, render)     a page of the side panel
//   editor.exports.register(format)       a format of the "Guardar como" dialog
//   editor.setFileReader(read, labels)    the reader of opened files (the import dispatcher)
//   editor.mutate(label, change)          the one way to change the document
//   editor.events.on(name, fn)            "changed", "loaded", "rebuilt", "selection", "tool", "escape", …
import { ProjectModel, newDocument } from "../model/index.js";
import { ONBOARDED_KEY, createCopyKeeper, createDownloader, createRescueStore } from "../model/storage/index.js";
import { installGizmo } from "../tools/gizmo.js";
import { installNavigationTools } from "../tools/navigation-tools.js";
import { installViewCommands } from "../tools/view-commands.js";
import { createChrome } from "./chrome.js";
import { createCommandTable } from "./commands.js";
import { createDialog } from "./dialog.js";
import { byId } from "./dom.js";
import { installEditCommands } from "./edit-commands.js";
import { createEvents } from "./events.js";
import { createExportDialog } from "./export-dialog.js";
import { createGuard } from "./guard.js";
import { installHostBridge } from "./host-bridge.js";
import { installLayerRoutes } from "./layer-routes.js";
import { installLifecycle, restoreSession } from "./lifecycle.js";
import { createMenu } from "./menu.js";
import { installOpenFile } from "./open-file.js";
import { installHelpPanel } from "./panels/help.js";
import { installLayersPanel } from "./panels/layers.js";
import { installMaterialsPanel } from "./panels/materials.js";
import { installPropertiesPanel } from "./panels/properties.js";
import { installViewPanel } from "./panels/view.js";
import { wirePointer } from "./pointer.js";
import { installProjectCommands } from "./project-commands.js";
import { createRibbon } from "./ribbon.js";
import { createRoutes } from "./routes.js";
import { installSceneSync } from "./scene-sync.js";
import { scaleFigurePieces } from "./scale-figure.js";
import { createSession } from "./session.js";
import { installShellRoutes } from "./shell-routes.js";
import { createSidePanel } from "./side-panel.js";
import { createState } from "./state.js";
import { createToast } from "./toast.js";
import { createToolbox } from "./toolbox.js";
import { createViewport } from "./viewport.js";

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

  // 2. The one ProjectModel and the shell state.
  const creatorPieces = scaleFigurePieces;
  const model = new ProjectModel(newDocument());
  const chrome = createChrome({ model, state, events });

  // 3–6. Scene, renderer, cameras, lights and guides.
  const viewport = createViewport(byId("viewport"));
  if (!viewport) {
    chrome.showStartFailure(WEBGL_FAILURE_TITLE, WEBGL_FAILURE_TEXT);
    return null;
  }

  const commands = createCommandTable();
  const menu = createMenu();
  const dialog = createDialog({
    onOpen: () => editor.routes.releaseKeys(),
    onClose: () => events.emit("dialog-closed"),
  });
  const editor = {
    model,
    state,
    events,
    storage,
    toast,
    guard,
    commands,
    menu,
    dialog,
    chrome,
    toolbox,
    viewport,
    creatorPieces,
    download: createDownloader({ win: window, toast }),
    exports: createExportDialog({ dialog }),
  };
  editor.ribbon = createRibbon({ state, toolbox, events });
  editor.panel = createSidePanel({ state, events });
  editor.routes = createRoutes(editor);
  installSceneSync(editor);
  editor.session = createSession({
    model,
    state,
    storage,
    events,
    rebuild: () => editor.rebuild(),
    getCamera: () => viewport.rig.getCamera(),
    showView: (camera) => {
      if (!camera || !viewport.rig.setCamera(camera)) viewport.fit();
      viewport.requestRender();
    },
    toast,
    setCopyStatus: (text) => chrome.setCopyStatus(text),
    confirmReplace: (proceed) => editor.confirmReplace(proceed),
    keeper: createCopyKeeper(storage, { rescue: createRescueStore(window.indexedDB) }),
  });
  editor.mutate = (label, change, options) => editor.session.mutate(label, change, options);
  editor.registerCommands = (entries) => commands.register(entries);

  // 7. Event wiring, panels and features.
  installNavigationTools(editor);
  installShellRoutes(editor);
  installProjectCommands(editor);
  installOpenFile(editor);
  installEditCommands(editor);
  installLayerRoutes(editor);
  installViewCommands(editor);
  installGizmo(editor);
  installPropertiesPanel(editor);
  installLayersPanel(editor);
  installMaterialsPanel(editor);
  installViewPanel(editor);
  installHelpPanel(editor);
  installHostBridge(editor);
  installLifecycle(editor);
  wirePointer(editor);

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
