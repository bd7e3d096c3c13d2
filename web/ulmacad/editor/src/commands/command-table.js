// The typed command table: upper-case word → handler(session, args, text). Words of the "fixed"
// table win over the tool modules' `UlmaCadCivilCommands`; the core table comes after them (see
// run-command.js for the whole order). Other features add their rows with `registerCommand`.

const fixedTable = new Map();
const coreTable = new Map();

/**
 * @param {string[]} words aliases, any case
 * @param {(session:object, args:string[], text:string)=>void} handler
 * @param {{fixed?:boolean}} [options]
 */
export function registerCommand(words, handler, { fixed = false } = {}) {
  const table = fixed ? fixedTable : coreTable;
  for (const word of words) table.set(word.toUpperCase(), handler);
}

export function fixedCommand(word) {
  return fixedTable.get(word) || null;
}

export function coreCommand(word) {
  return coreTable.get(word) || null;
}

const tool = (name) => (s) => s.setTool(name);

registerCommand(["L", "LINE"], tool("line"));
registerCommand(["PL", "PLINE", "POLYLINE"], tool("poly"));
registerCommand(["REC", "RECT", "RECTANG", "RECTANGLE"], tool("rect"));
registerCommand(["C", "CIRCLE"], tool("circle"));
registerCommand(["A", "ARC"], tool("arc"));
registerCommand(["EL", "ELLIPSE"], tool("ellipse"));
registerCommand(["POL", "POLYGON"], tool("polygon"));
registerCommand(["DI", "DIST", "DISTANCE"], tool("measure"));
registerCommand(["T", "TEXT", "MTEXT"], tool("text"));
registerCommand(["LEADER", "QLEADER"], tool("leader"));
registerCommand(["D", "DIM", "DLI", "DIMLINEAR"], tool("dim"));
registerCommand(["DAL", "DIMALIGNED"], tool("dimaligned"));
registerCommand(["P", "PAN"], tool("pan"));
registerCommand(["V", "SELECT"], tool("select"));

registerCommand(["E", "ERASE", "DELETE"], (s) => s.host.deleteSelection?.());
registerCommand(["U", "UNDO"], (s) => s.host.undo?.());
registerCommand(["REDO"], (s) => s.host.redo?.());
registerCommand(["Z", "ZOOM"], (s, args) => {
  const word = (args[0] || "").toUpperCase();
  if (["E", "EXTENTS", "ALL", "A"].includes(word)) s.host.zoomExtents?.();
  else s.host.zoomBy?.(1.25);
});

const aid = (flag) => (s) => s.toggleAid(flag);
registerCommand(["GRID", "F7"], aid("gridOn"));
registerCommand(["ORTHO", "F8"], aid("orthoOn"));
registerCommand(["SNAP", "F9"], aid("snapOn"));
registerCommand(["POLAR", "F10"], aid("polarOn"));
registerCommand(["OSNAP", "F3"], aid("osnapOn"));
registerCommand(["DS", "HP", "DSETTINGS", "DRAFTINGSETTINGS", "SETTINGS", "OS", "OSNAPSETTINGS"], (s) =>
  s.ui.openSettings(),
);

registerCommand(["LA", "LAYER", "LAYERS"], (s) => {
  s.host.showRibbonTab?.("CAPAS");
  s.setStatus("CAPAS · administra color, grosor y visibilidad");
});
registerCommand(["C3D"], (s) => s.host.showRibbonTab?.("CIVIL 3D"));

registerCommand(["BG", "BACKGROUND", "CANVASCOLOR"], (s, args) => {
  if (!args[0] || !s.host.setTheme?.(args[0]))
    s.setStatus("BACKGROUND WHITE | BLACK | DARK | GRAPHITE | SLATE | BLUEGRAY");
});

registerCommand(["SELECTTEXT", "QSELECTTEXT"], (s) => {
  const objects = s.host.getObjects();
  const picked = [];
  objects.forEach((e, i) => {
    if (e && e.type === "text" && s.isVisible(e) && !s.isLayerLocked(e.layer)) picked.push(i);
  });
  s.host.applySelection?.(picked, false);
  s.setStatus(`${picked.length} textos seleccionados · ejecuta ED para cambiar formato en conjunto`);
});

// Words that always win, even over a tool module's command of the same name.
registerCommand(
  ["RE", "REGEN", "REGENERATE"],
  (s) => {
    s.host.regen?.();
    s.setStatus("REGEN · vista regenerada sin modificar el dibujo");
  },
  { fixed: true },
);
registerCommand(["F12", "DYNMODE", "DYN"], (s) => s.toggleDynamicInput(), { fixed: true });
registerCommand(["F1", "HELP", "ATAJOS"], (s) => s.ui.openHelp(), { fixed: true });
