// A headless 2D editor for tests of tools and commands: an in-memory drawing behind the same host
// interface the page provides, and a driver that feeds pointer moves, clicks, typed words, Enter
// and Escape into a real CadSession. No DOM.
import { CadSession } from "./session.js";

/** In-memory host: entity list, layers, one undo step per change, status and prompt lines. */
export function createMemoryHost({ objects = [], units = "m", pixelsPerUnit = 35, paper = false } = {}) {
  const store = new Map();
  const host = {
    objects,
    units,
    pixelsPerUnit,
    paper,
    currentLayer: "General",
    hidden: new Set(),
    locked: new Set(),
    annotationsOff: false,
    status: "UlmaCAD · Motor geométrico alfa",
    prompt: "",
    undoSteps: 0,
    selection: [],
    answers: [],
    alerts: [],
    redraws: 0,
    rev: 0,
    storage: {
      getItem: (k) => (store.has(k) ? store.get(k) : null),
      setItem: (k, v) => store.set(k, String(v)),
      removeItem: (k) => store.delete(k),
    },
    getObjects: () => host.objects,
    getUnits: () => host.units,
    getPixelsPerUnit: () => host.pixelsPerUnit,
    isPaperSpace: () => host.paper,
    getCurrentLayer: () => host.currentLayer,
    isLayerHidden: (name) => host.hidden.has(name),
    isLayerLocked: (name) => host.locked.has(name),
    annotationsHidden: () => host.annotationsOff,
    currentStyle: (layer) => ({ layer, color: "#dce8f5", lineweight: 0.25, linetype: "CONTINUOUS" }),
    addEntities(records, status) {
      host.undoSteps++;
      const first = host.objects.length;
      host.objects.push(...records);
      host.selection = records.map((_, k) => first + k);
      host.status = status || host.status;
      host.rev++;
      return true;
    },
    applySelection(indices) {
      host.selection = [...indices];
    },
    clearSelection() {
      host.selection = [];
    },
    setStatus(text) {
      host.status = text;
    },
    getStatus: () => host.status,
    setPrompt(text) {
      host.prompt = text;
    },
    redraw() {
      host.redraws++;
    },
    askText() {
      return host.answers.length ? host.answers.shift() : null;
    },
    alert(message) {
      host.alerts.push(message);
    },
    revision: () => host.rev,
  };
  return host;
}

/**
 * Driver over a session: `run` takes a script of steps, each a word (typed and run), "ENTER",
 * "ESC", [x, y] (move there and click), or { move: [x, y] }.
 */
export function createDriver(options = {}) {
  const host = createMemoryHost(options);
  const session = new CadSession(host);
  if (options.prefs) Object.assign(session.prefs, options.prefs);
  const driver = {
    host,
    session,
    get status() {
      return host.status;
    },
    get objects() {
      return host.objects;
    },
    get state() {
      return session.state;
    },
    move(x, y) {
      session.pointerMove({ x, y });
      return driver;
    },
    click(x, y) {
      session.pointerMove({ x, y });
      session.click({ x, y });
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
    answer(...texts) {
      host.answers.push(...texts);
      return driver;
    },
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
