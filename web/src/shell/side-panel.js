// The side panel and its pages. Each page module registers a render function; the panel redraws
// the shown page after every change, selection or open.
import { byId, h } from "./dom.js";
import { PANELS } from "./state.js";

export function createSidePanel({ state, events }) {
  const panel = byId("side-panel");
  const tabs = byId("panel-tabs");
  const body = byId("panel-body");
  /** @type {Map<string, (body: HTMLElement) => void>} */
  const pages = new Map();

  function render() {
    panel.hidden = !state.panelOpen;
    if (!state.panelOpen) return;
    tabs.replaceChildren(
      ...Object.keys(PANELS)
        .filter((id) => pages.has(id))
        .map((id) =>
          h("button", {
            type: "button",
            textContent: PANELS[id],
            dataset: { panel: id },
            attrs: { role: "tab", "aria-selected": String(id === state.panel) },
          }),
        ),
    );
    // Keep what the user is typing: a redraw while a field of the page has the focus would lose it.
    const focused = document.activeElement;
    const typing = focused && body.contains(focused) && focused.matches("input, select, textarea");
    if (typing && body.dataset.page === state.panel) return;
    body.dataset.page = state.panel;
    body.replaceChildren();
    pages.get(state.panel)?.(body);
  }

  for (const name of ["changed", "loaded", "selection", "panel", "layer", "dialog-closed"]) events.on(name, render);

  return {
    /** @param {string} id one of the panel ids @param {(body: HTMLElement) => void} renderPage */
    register(id, renderPage) {
      pages.set(id, renderPage);
    },
    open(id = state.panel) {
      if (pages.has(id)) state.panel = id;
      state.panelOpen = true;
      render();
      events.emit("panel-opened", state.panel);
    },
    close() {
      if (!state.panelOpen) return false;
      state.panelOpen = false;
      render();
      return true;
    },
    isOpen: () => state.panelOpen,
    /** Redraws the shown page even when a field has the focus (after applying its values). */
    refresh() {
      body.dataset.page = "";
      render();
    },
    render,
  };
}
