// The ribbon: a row of tabs over the groups of the active tab (exactly one tab's groups show).
// Features add groups and controls to a tab; a tab without groups stays hidden, so no tab ever
// opens onto nothing. Tool modules may append tabs of their own after the built-in ones.

function el(tag, props = {}, children = []) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (value === undefined || value === null) continue;
    if (key === "className") node.className = value;
    else if (key === "text") node.textContent = value;
    else if (key === "dataset") Object.assign(node.dataset, value);
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

export function createRibbon(root, { onToolButton } = {}) {
  const tabsRow = root.querySelector(".cad-tabs");
  const panels = root.querySelector(".cad-panels");
  let active = null;

  const tabButton = (id) => tabsRow.querySelector(`[data-tab="${id}"]`);
  const panel = (id) => panels.querySelector(`[data-panel="${id}"]`);

  function refresh() {
    for (const button of tabsRow.querySelectorAll("[data-tab]")) {
      const p = panel(button.dataset.tab);
      button.hidden = !p || p.childElementCount === 0;
      const selected = button.dataset.tab === active;
      button.setAttribute("aria-selected", String(selected));
      if (p) p.hidden = !selected;
    }
  }

  function showTab(id) {
    if (!panel(id)) return false;
    active = id;
    refresh();
    return true;
  }

  /** Appends a tab (module tabs such as "CIVIL 3D"); returns its id. */
  function addTab(id, label) {
    if (!tabButton(id)) {
      const spacer = tabsRow.querySelector(".cad-tabs-spacer");
      tabsRow.insertBefore(el("button", { type: "button", role: "tab", dataset: { tab: id }, text: label }), spacer);
      panels.append(el("section", { className: "cad-panel", role: "tabpanel", dataset: { panel: id } }));
    }
    refresh();
    return id;
  }

  /** A titled group of a tab; returns the element that holds its controls. */
  function group(tabId, title) {
    const p = panel(tabId);
    if (!p) throw new Error(`Pestaña desconocida: ${tabId}`);
    let g = [...p.children].find((c) => c.dataset.group === title);
    if (!g) {
      g = el("div", { className: "cad-group", dataset: { group: title } }, [
        el("div", { className: "cad-group-items" }),
        el("div", { className: "cad-group-title", text: title }),
      ]);
      p.append(g);
      refresh();
    }
    return g.querySelector(".cad-group-items");
  }

  /** A button in a group; `tool` marks buttons highlighted while that tool is active. */
  function button(container, { label, title, id, tool, onClick }) {
    const b = el("button", { type: "button", id, title, dataset: tool ? { tool } : {}, text: label });
    b.addEventListener("click", (event) => {
      onClick(event);
      if (tool && onToolButton) onToolButton(tool);
    });
    container.append(b);
    return b;
  }

  /** A labelled control (select, input) appended to a group. */
  function field(container, label, control) {
    const wrap = el("label", { className: "cad-field" }, label ? [label, control] : [control]);
    container.append(wrap);
    return control;
  }

  tabsRow.addEventListener("click", (event) => {
    const b = event.target.closest("[data-tab]");
    if (b) showTab(b.dataset.tab);
  });

  /** Highlights the buttons whose tool is active. */
  function markTool(name) {
    for (const b of root.querySelectorAll("[data-tool]")) b.classList.toggle("active", b.dataset.tool === name);
  }

  return {
    el,
    showTab,
    addTab,
    group,
    button,
    field,
    refresh,
    markTool,
    get active() {
      return active;
    },
  };
}

export { el };
