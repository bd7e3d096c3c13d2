// The ribbon: tabs and the buttons of the registered tools of the current tab.
import { byId, h } from "./dom.js";
import { TABS } from "./state.js";
import { tabTools } from "./ribbon-lists.js";

export function createRibbon({ state, toolbox, events }) {
  const ribbon = byId("ribbon");
  const tabsEl = byId("ribbon-tabs");
  const toolsEl = byId("ribbon-tools");
  const toggle = byId("ribbon-toggle");

  function render() {
    const visibleTabs = Object.keys(TABS).filter((tab) => tabTools(tab, toolbox.has).length > 0);
    tabsEl.replaceChildren(
      ...visibleTabs.map((tab) =>
        h("button", {
          type: "button",
          textContent: TABS[tab],
          dataset: { tab },
          attrs: { role: "tab", "aria-selected": String(tab === state.tab) },
        }),
      ),
    );
    toolsEl.replaceChildren(
      ...tabTools(state.tab, toolbox.has).map(([id, label]) => {
        const tool = toolbox.get(id);
        return h(
          "button",
          {
            type: "button",
            className: "tool-button",
            title: tool.hint,
            dataset: { tool: id },
            attrs: { "aria-pressed": String(state.tool === id) },
          },
          h("span", { className: "icon", attrs: { "aria-hidden": "true" } }, tool.icon || "•"),
          h("span", {}, label),
        );
      }),
    );
    ribbon.classList.toggle("collapsed", state.ribbonCollapsed);
    toggle.textContent = state.ribbonCollapsed ? "Mostrar herramientas ▾" : "Recoger herramientas ▴";
  }

  events.on("tools", render);
  events.on("tool", render);

  return {
    render,
    /** Shows a tab; a collapsed ribbon expands first. */
    showTab(tab) {
      if (!Object.hasOwn(TABS, tab)) return;
      state.ribbonCollapsed = false;
      state.tab = tab;
      render();
      events.emit("tab", tab);
    },
    toggle() {
      state.ribbonCollapsed = !state.ribbonCollapsed;
      render();
    },
  };
}
