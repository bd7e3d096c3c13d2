// "Proyecto y colaboración" (`workbench70`): a floating panel with one page per tab and one
// status line where every button reports its success or its failure.
import { h } from "../shell/dom.js";
import { installPanelStyle } from "./style.js";
import { runWithStatus } from "./status-run.js";

export const WORKBENCH_TABS = Object.freeze([
  ["project", "Proyecto"],
  ["repeat", "Repetir"],
  ["sketch", "Croquis"],
  ["gallery", "Presentación"],
  ["costs", "Costos"],
  ["delivery", "Entrega"],
  ["coordinate", "Coordinar"],
]);

/**
 * @param {object} editor the editor context
 * @param {Record<string, (body: HTMLElement, ctx: object) => void>} pages one drawing function per tab
 */
export function createWorkbenchPanel(editor, pages) {
  installPanelStyle();
  const root = h("aside", {
    id: "workbench70",
    className: "floating-panel",
    hidden: true,
    attrs: { "aria-label": "Proyecto y colaboración" },
  });
  const tabs = h("div", { className: "fp-tabs", attrs: { role: "tablist" } });
  const body = h("div", { id: "workbench70-body" });
  const status = h("p", { id: "workbench70-status", className: "fp-status", attrs: { role: "status" } });
  const close = h("button", { type: "button", title: "Cerrar", textContent: "×", onclick: () => hide() });
  root.append(h("header", {}, h("h2", {}, "Proyecto y colaboración"), close), tabs, body, status);
  document.getElementById("viewport").append(root);
  let current = "project";
  const openListeners = [];

  function setStatus(text, kind = "ok") {
    status.textContent = text;
    status.dataset.kind = kind;
  }

  /** Runs a button's work: its failure goes to the status line, the document stays as it was. */
  const run = (fn) => runWithStatus(fn, setStatus);

  const ctx = { setStatus, run, render: () => render(true) };

  function render(force = false) {
    if (root.hidden) return;
    tabs.replaceChildren(
      ...WORKBENCH_TABS.map(([id, label]) =>
        h("button", {
          type: "button",
          textContent: label,
          dataset: { workbenchTab: id },
          attrs: { role: "tab", "aria-selected": String(id === current) },
          onclick: () => {
            current = id;
            render(true);
          },
        }),
      ),
    );
    // A redraw while the user types in a field of the page would lose the text.
    const focused = document.activeElement;
    if (!force && focused && body.contains(focused) && focused.matches("input, select, textarea")) return;
    body.replaceChildren();
    body.dataset.tab = current;
    pages[current]?.(body, ctx);
  }

  function show(tab = current) {
    current = tab;
    root.hidden = false;
    openListeners.forEach((fn) => fn());
    render(true);
  }

  function hide() {
    if (root.hidden) return false;
    root.hidden = true;
    return true;
  }

  for (const name of ["changed", "loaded", "selection"]) editor.events.on(name, () => render());

  return {
    root,
    show,
    hide,
    toggle: () => (root.hidden ? show() : hide()),
    isOpen: () => !root.hidden,
    setStatus,
    run,
    render,
    onOpen: (fn) => openListeners.push(fn),
    get tab() {
      return current;
    },
  };
}
