// The one popup menu: a list of command buttons and separators under the header.
import { byId, h } from "./dom.js";

/**
 * An entry runs a command (`action`) or carries another routed attribute (`data`, e.g. {view: "top"}).
 * @typedef {{label: string, action?: string, data?: {[key: string]: string}, subtitle?: string} | "line"} MenuItem
 */

export function createMenu() {
  const el = byId("popup-menu");
  let name = null;
  return {
    /** @param {string} menuName @param {MenuItem[]} items @param {"left"|"right"} side */
    open(menuName, items, side) {
      el.replaceChildren(
        ...items.map((item) =>
          item === "line"
            ? h("hr")
            : h(
                "button",
                { type: "button", dataset: item.data || { action: item.action }, attrs: { role: "menuitem" } },
                h("span", { className: "menu-label" }, item.label),
                item.subtitle ? h("small", {}, item.subtitle) : null,
              ),
        ),
      );
      el.className = side === "right" ? "menu-right" : "menu-left";
      el.hidden = false;
      name = menuName;
    },
    close() {
      el.hidden = true;
      name = null;
    },
    isOpen() {
      return !el.hidden;
    },
    openName() {
      return el.hidden ? null : name;
    },
    contains(node) {
      return el.contains(node);
    },
  };
}
