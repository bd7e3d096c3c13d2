// Routes and actions of the shell itself: tools, tabs, panels, Escape and ortho.
import { ORTHO_KEY } from "../model/storage/index.js";

/**
 * The two keys the shell answers itself: Escape (back to the selection tool with nothing
 * selected, whatever was going on) and F8 (ortho on or off, kept as a preference).
 * @returns {{escape: () => void, ortho: () => void}}
 */
export function createShellKeys({ dialog, menu, events, toolbox, state, chrome, storage, toast, scene }) {
  try {
    const stored = JSON.parse(storage.getItem(ORTHO_KEY) || "null");
    if (stored && typeof stored === "object") {
      state.ortho.enabled = stored.enabled === true;
      if (["auto", "x", "y", "z"].includes(stored.axis)) state.ortho.axis = stored.axis;
    }
  } catch {
    // An unreadable preference keeps the default.
  }

  return {
    escape() {
      dialog.close();
      menu.close();
      events.emit("escape");
      toolbox.cancel();
      state.groupStack = [];
      toolbox.select("select");
      scene.setSelection([]);
      const focused = document.activeElement;
      if (focused && focused !== document.body && typeof focused.blur === "function") focused.blur();
      chrome.setStatus("Acción cancelada · selección liberada");
    },
    ortho() {
      state.ortho.enabled = !state.ortho.enabled;
      try {
        storage.setItem(ORTHO_KEY, JSON.stringify(state.ortho));
      } catch (err) {
        console.warn(err);
      }
      events.emit("ortho", state.ortho);
      toast(state.ortho.enabled ? "Orto activado · un eje a la vez" : "Orto desactivado");
    },
  };
}

export function installShellRoutes(editor) {
  const { routes, toolbox, ribbon, panel, menu } = editor;

  routes.handle("data-nav", (id) => {
    menu.close();
    toolbox.select(id);
  });
  routes.handle("data-tool", (id) => {
    menu.close();
    toolbox.select(id);
  });
  routes.handle("data-tab", (tab) => {
    menu.close();
    ribbon.showTab(tab);
    if (tab === "cad") {
      editor.viewport.standardView("top");
      toolbox.select("select");
    }
  });
  routes.handle("data-panel", (id) => {
    menu.close();
    panel.open(id);
  });
}
