// A headless 2D editor for tests of tools and commands: the real editor context on test doubles
// for storage and canvas, the real command session with the editor's tools, and the module bridge
// on a stand-in window. The driver feeds pointer moves, clicks, typed words, Enter and Escape into
// the session as the page does, so every entity passes through the core's transaction, undo
// history and local save.
import { createCivilApi } from "../../../web/ulmacad/editor/src/core/api.js";
import { createDefaultLayout } from "../../../web/ulmacad/editor/src/core/layouts.js";
import { loadStoredDrawing } from "../../../web/ulmacad/editor/src/core/startup.js";
import { CommandSession } from "../../../web/ulmacad/editor/src/commands/command-session.js";
import { EDITOR_TOOLS } from "../../../web/ulmacad/editor/src/tools/drawing-tools.js";
import { installModuleBridge } from "../../../web/ulmacad/editor/src/app/module-bridge.js";
import { memoryStorage, testCore } from "../cad/helpers.js";

export const START_STATUS = "UlmaCAD · Motor geométrico alfa";

/**
 * @param {object} [options]
 * @param {object[]} [options.objects]   drawing stored before the editor starts
 * @param {string} [options.units]
 * @param {number} [options.pixelsPerUnit]
 * @param {boolean} [options.paper]     open on the paper layout
 * @param {object} [options.prefs]      drafting preferences to set
 * @param {object} [options.win]        stand-in window holding the globals of tool modules
 * @param {object} [options.storage]
 */
export function createDriver({
  objects = [],
  units = "m",
  pixelsPerUnit = 35,
  paper = false,
  prefs,
  win = {},
  storage = memoryStorage(),
} = {}) {
  const answers = [];
  storage.setItem("ulmacad-drawing", JSON.stringify(objects));
  storage.setItem("ulmacad-units", units);
  if (paper) {
    const sheet = createDefaultLayout();
    storage.setItem("ulmacad-layout-state", JSON.stringify({ layouts: [sheet], activeLayout: sheet.name }));
  }
  const t = testCore({ storage, prompt: () => (answers.length ? answers.shift() : null) });
  const { core } = t;
  loadStoredDrawing(core);
  core.view.zoom = pixelsPerUnit;
  const page = { civilTab: false, tabs: [] };
  installModuleBridge(core, win, { civilTabActive: () => page.civilTab });
  const session = new CommandSession(core, {
    tools: EDITOR_TOOLS,
    page: {
      showTab: (id) => {
        page.tabs.push(id);
        return true;
      },
    },
  });
  if (prefs) Object.assign(session.prefs, prefs);
  session.setTool("line");
  core.setStatus(START_STATUS);

  const driver = {
    ...t,
    session,
    page,
    win,
    /** The status line once the pending save has been written (saves wait for a pause). */
    get status() {
      core.flushDrawing();
      return core.status;
    },
    get objects() {
      return core.doc.objects;
    },
    /** The command session's state (active tool, cursor, typed values). */
    get state() {
      return session.state;
    },
    /** The active tool's own state. */
    get tool() {
      return session.toolState();
    },
    /** Entities stored in local storage by the last save. */
    stored() {
      core.flushDrawing();
      return JSON.parse(storage.getItem("ulmacad-drawing"));
    },
    /** The extension API over this editor. */
    api() {
      return createCivilApi(core, {
        active: () => session.state.tool,
        setTool: (name) => session.setTool(name),
        draftPath: () => session.draftPath(),
        draftPoint: () => (session.state.cursor ? { ...session.state.cursor } : null),
        finish: () => session.finishDrawing(),
      });
    },
    move(x, y) {
      session.pointerMove({ x, y });
      return driver;
    },
    click(x, y) {
      session.pointerMove({ x, y });
      session.pointerDown({ x, y, button: 0 });
      return driver;
    },
    type(text) {
      session.runCommand(text);
      return driver;
    },
    enter() {
      session.enter();
      return driver;
    },
    esc() {
      session.cancel();
      return driver;
    },
    /** Answers of the next text prompts (null: cancelled). */
    answer(...texts) {
      answers.push(...texts);
      return driver;
    },
    /** A script of steps: a word (typed and run), "ENTER", "ESC", [x, y] (move there and click), or { move: [x, y] }. */
    run(steps) {
      for (const step of steps) {
        if (Array.isArray(step)) driver.click(step[0], step[1]);
        else if (step && step.move) driver.move(step.move[0], step.move[1]);
        else if (step === "ENTER") driver.enter();
        else if (step === "ESC") driver.esc();
        else driver.type(step);
      }
      return driver;
    },
  };
  return driver;
}
