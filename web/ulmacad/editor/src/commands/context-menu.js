// The context menu of the canvas ("ULMACAD · MENÚ CONTEXTUAL"). It opens at the pointer, stays
// 8 pixels inside the window, and closes on any pointer press outside it.
import { el } from "../ui/ribbon.js";

/** The row of the command table that toggles the properties panel, once a feature adds it. */
const PROPERTIES_WORD = "PROPERTIES";

const MARGIN = 8;

export function createContextMenu(core, session, actions) {
  let menu = null;

  function close() {
    if (!menu) return;
    menu.remove();
    menu = null;
    document.removeEventListener("pointerdown", outside, true);
  }

  function outside(event) {
    if (menu && !menu.contains(event.target)) close();
  }

  function item(label, { hint = "", enabled = true, run }) {
    const b = el("button", { type: "button", role: "menuitem" }, [
      el("span", { text: label }),
      el("small", { text: hint }),
    ]);
    b.disabled = !enabled;
    b.addEventListener("click", () => {
      close();
      run();
    });
    return b;
  }

  function open(clientX, clientY) {
    close();
    const st = session.state;
    const enter = session.enterMenuItem();
    const hasSelection = core.selectedItems().length > 0;
    const properties = session.commands.core(PROPERTIES_WORD);
    menu = el("div", { className: "cad-menu", role: "menu", id: "cad-context-menu" }, [
      el("div", { className: "cad-menu-title", text: "ULMACAD · MENÚ CONTEXTUAL" }),
      item(enter.label, { hint: "Enter", enabled: enter.enabled, run: () => session.enter() }),
      item("Repetir último comando", {
        hint: st.lastCommand,
        enabled: Boolean(st.lastCommand),
        run: () => session.repeatLast(),
      }),
      el("hr"),
      item("Salir del comando · Seleccionar", { hint: "Esc", run: () => session.cancel() }),
      item("Configurar clic derecho", { run: () => session.ui.openSettings() }),
      item("Deshacer", { hint: "Ctrl+Z", enabled: core.history.undo.length > 0, run: () => core.undo() }),
      item("Rehacer", { hint: "Ctrl+Y", enabled: core.history.redo.length > 0, run: () => core.redo() }),
      el("hr"),
      item("Eliminar selección", { hint: "Supr", enabled: hasSelection, run: () => core.deleteSelection() }),
      item("Seleccionar todo", { hint: "Ctrl+A", run: () => actions.selectAll() }),
      item("Propiedades", {
        hint: "Ctrl+1",
        enabled: properties !== null,
        run: () => properties(session, [], PROPERTIES_WORD),
      }),
      item("Encuadrar dibujo", { hint: "Z E", run: () => core.zoomExtents() }),
      item("Activar encuadre", { hint: "PAN", run: () => session.setTool("pan") }),
    ]);
    document.body.append(menu);
    const w = menu.offsetWidth;
    const h = menu.offsetHeight;
    const x = Math.max(MARGIN, Math.min(clientX, window.innerWidth - w - MARGIN));
    const y = Math.max(MARGIN, Math.min(clientY, window.innerHeight - h - MARGIN));
    menu.style.left = `${x}px`;
    menu.style.top = `${y}px`;
    document.addEventListener("pointerdown", outside, true);
  }

  return {
    open,
    close,
    get isOpen() {
      return menu !== null;
    },
  };
}
