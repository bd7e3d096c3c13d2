// The typed command table of a command session: upper-case word → handler(session, args, text).
// Words of the "fixed" part win over the tool modules' commands; the core part comes after them
// (see actions.js for the whole order). Tools add their words when they join the session; other
// features add rows with `register`.

import { registerLayoutCommands } from "./layout-ui.js";

export function createCommandTable() {
  const fixedTable = new Map();
  const coreTable = new Map();
  const parameterCounts = new Map();
  return {
    /**
     * @param {string[]} words aliases, any case
     * @param {(session:object, args:string[], text:string)=>void} handler
     * @param {{fixed?:boolean, parameters?:number}} [options]  `parameters`: how many words after
     *        the command word it reads (Z E, BG WHITE); typed on the canvas, Space separates them
     */
    register(words, handler, { fixed = false, parameters = 0 } = {}) {
      const table = fixed ? fixedTable : coreTable;
      for (const word of words) {
        const key = String(word).toUpperCase();
        table.set(key, handler);
        parameterCounts.set(key, parameters);
      }
    },
    fixed: (word) => fixedTable.get(word) || null,
    core: (word) => coreTable.get(word) || null,
    /** Number of parameter words the row of `word` reads (0 for words without a row). */
    parameters: (word) => parameterCounts.get(word) || 0,
  };
}

/** The command rows of the editor that are not tool words. */
export function registerEditorCommands(table) {
  const register = table.register;
  registerLayoutCommands(table);
  register(["E", "ERASE", "DELETE"], (s) => s.core.deleteSelection());
  register(["U", "UNDO"], (s) => s.core.undo());
  register(["REDO"], (s) => s.core.redo());
  register(
    ["Z", "ZOOM"],
    (s, args) => {
      const word = (args[0] || "").toUpperCase();
      if (["E", "EXTENTS", "ALL", "A"].includes(word)) s.core.zoomExtents();
      else s.core.zoomCommand();
    },
    { parameters: 1 },
  );

  const aid = (flag) => (s) => s.toggleAid(flag);
  register(["GRID", "F7"], aid("gridOn"));
  register(["ORTHO", "F8"], aid("orthoOn"));
  register(["SNAP", "F9"], aid("snapOn"));
  register(["POLAR", "F10"], aid("polarOn"));
  register(["OSNAP", "F3"], aid("osnapOn"));
  register(["DS", "HP", "DSETTINGS", "DRAFTINGSETTINGS", "SETTINGS", "OS", "OSNAPSETTINGS"], (s) =>
    s.ui.openSettings(),
  );

  register(["LA", "LAYER", "LAYERS"], (s) => {
    s.page.showTab("capas");
    s.setStatus("CAPAS · administra color, grosor y visibilidad");
  });
  register(["C3D"], (s) => s.page.showTab("civil3d"));
  register(["PR", "PROPERTIES"], (s) => s.core.emit("propertiestoggle"));

  register(
    ["BG", "BACKGROUND", "CANVASCOLOR"],
    (s, args) => {
      if (!args[0] || !s.core.setTheme(args[0]))
        s.setStatus("BACKGROUND WHITE | BLACK | DARK | GRAPHITE | SLATE | BLUEGRAY");
    },
    { parameters: 1 },
  );

  register(["SELECTTEXT", "QSELECTTEXT"], (s) => {
    const picked = [];
    s.core.doc.objects.forEach((e, i) => {
      if (e && e.type === "text" && s.isVisible(e) && s.core.isEditable(e)) picked.push(i);
    });
    s.core.applySelection(picked, false);
    s.setStatus(`${picked.length} textos seleccionados · ejecuta ED para cambiar formato en conjunto`);
  });

  // Words that always win, even over a tool module's command of the same name.
  const fixed = { fixed: true };
  register(
    ["RE", "REGEN", "REGENERATE"],
    (s) => {
      s.core.regenerate();
      s.setStatus("REGEN · vista regenerada sin modificar el dibujo");
    },
    fixed,
  );
  register(["F12", "DYNMODE", "DYN"], (s) => s.toggleDynamicInput(), fixed);
  register(["F1", "HELP", "ATAJOS"], (s) => s.ui.openHelp(), fixed);
}
