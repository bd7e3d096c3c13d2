// Tools of the command session. A tool is a small state machine: it declares what it is (the
// traits below) and keeps its pending input in its own state record, which the session creates
// from `initialState()` and hands to every handler. Handlers react to the same events whether
// they come from the pointer or from the command line.
//
// What a tool is (all optional but `id`):
//   id                   the tool name ("line", "poly", "mep-symbol" …)
//   words                command words that select it ("L", "LINE")
//   initialState()       its pending input (start point, vertices …), dropped whenever the tool is left
//   settings()           values kept while the page is open (polygon sides, offset distance)
//   takesPoints          picks go through snaps, constraints and coordinate entry (default true)
//   worksOnLockedLayer   keeps working while the current layer is locked (default false)
//   isCommand            being active counts as a command in progress (default true; select, pan: false)
//   worksInPaperSpace    may be active while a paper layout is shown (select)
//   dragPansView         a left-button drag pans the view (pan)
//   layer                fixed layer of what it creates ("Cotas"); else the current layer
//   twoPoint             a start point and an end point make the entity (length/angle panel)
//   coordinateEntry      the panel offers absolute, relative and polar coordinates (line, polyline)
//   parallelConstraint   the parallel drawing constraint applies (line, polyline)
//   directDistance       a positive number typed with a rubber band is the distance along it
//                        (line, polyline, measure, the circle's radius)
//
// Handlers, each called as handler(session, state, …):
//   onEnter(s, st, options)        after a switch to the tool
//   onExit(s, st)                  before the tool is left (its pending input is dropped after)
//   leave(s, st, next)             the user switches to the tool `next`: keep what the pending
//                                  input already makes (a polyline of two vertices is finished);
//                                  throw to refuse the switch. Escape and a replaced drawing
//                                  drop the pending input without asking.
//   point(s, st, p, source)        a finished point from a click ("click"), the command line
//                                  ("typed") or the dynamic panel ("dynamic"); throw to refuse it
//   pointerMove(s, st, raw, p)     the pointer moved: raw and processed drawing points
//   pointerDown(s, st, ev)         a left press; true when the tool took it (not a click then)
//   hover(s, st, ev)               every pointer move, before snapping, with the raw event
//                                  (drawing x, y and screen sx, sy): drags of a tool of its own
//   pointerUp(s, st, ev)           the left button released (ev.cancelled: the pointer was
//                                  cancelled, what its drag began is dropped)
//   doubleClick(s, st, ev)         a double click (block editing, text editor)
//   commands()                     command rows of the tool's feature, [[words, handler(s, args,
//                                  text), options]], registered when the tool joins a session
//                                  (typed forms beyond selecting the tool: O 2.5, X, BEDIT)
//   overlay(s, st, ctx, frame)     paints the tool's own marks above the drawing (window, grips,
//                                  previews of several entities)
//   claimEarly(s, st, text, words) typed text before the module commands (true = consumed)
//   claimText(s, st, text, words)  typed text before coordinates and the command table
//   enterEarly(s, st)              first steps of the Enter action (true = handled)
//   enter(s, st)                   the tool's step of the Enter action (true = handled)
//   enterLabel(s, st)              label of the context menu's Enter item, or null
//   finish(s, st)                  finish a multi-point entity (polyline); throws when refused
//   hasPending(st)                 true while the tool holds points (busy, command active)
//   startPoint(st)                 the start point it holds (start mark, tangent, perpendicular)
//   base(s, st)                    base point of the drawing constraints (default: startPoint)
//   anchor(s, st)                  anchor of typed relative points (default: base)
//   draftPath(st)                  points placed so far, for the extension API
//   excluded(s, st)                entities the snap search must skip
//   keepsSnappedPoint(st)          an object snap found is used without constraints
//   complete(s, st, p)             fill a point with values typed in the dynamic panel
//   typedTarget(s, st, text)       the point a command line text of the tool's own stands for
//                                  (the rectangle's sides), null when none yet, undefined when the
//                                  generic point forms apply; shown by the rubber band
//   typedFields(s, st, text)       the text as the two fields of the tool's own panel mode
//   preview(s, st, cursor)         rubber-band record, never stored
//   label(s, st, cursor)           text beside the rubber-band end
//   cursorHint(s, st)              text of the tag beside the cursor
//   prompt(s, st)                  prompt line text, or null for the generic one
//   dynamicMode(s, st)             a panel mode of its own ("rectangle", "offset"), else null;
//                                  for that mode it gives dynamicValues(s, st) → two texts,
//                                  dynamicLocks(s, st, numbers) and acceptDynamic(s, st, texts)

const TRAITS = Object.freeze({
  takesPoints: true,
  worksOnLockedLayer: false,
  isCommand: true,
  worksInPaperSpace: false,
  dragPansView: false,
  layer: null,
  twoPoint: false,
  coordinateEntry: false,
  parallelConstraint: false,
  directDistance: false,
});

const HANDLERS = new Set([
  "initialState",
  "settings",
  "onEnter",
  "onExit",
  "leave",
  "point",
  "pointerMove",
  "pointerDown",
  "hover",
  "pointerUp",
  "doubleClick",
  "overlay",
  "commands",
  "claimEarly",
  "claimText",
  "enterEarly",
  "enter",
  "enterLabel",
  "finish",
  "hasPending",
  "startPoint",
  "base",
  "anchor",
  "draftPath",
  "excluded",
  "keepsSnappedPoint",
  "complete",
  "typedTarget",
  "typedFields",
  "preview",
  "label",
  "cursorHint",
  "prompt",
  "dynamicMode",
  "dynamicValues",
  "dynamicLocks",
  "acceptDynamic",
]);

/** The tool that Enter and Escape leave a command for. */
export const RESTING_TOOL = "select";

const DEFAULTS = Object.freeze({
  initialState: () => ({}),
  settings: () => ({}),
  hasPending: () => false,
  startPoint: () => null,
});

/**
 * A frozen tool definition with its defaults filled in. A member that is neither a trait nor a
 * handler is refused, so a misspelt handler fails where the tool is defined.
 */
export function defineTool(def) {
  if (!def || typeof def.id !== "string" || !def.id) throw new Error("Herramienta sin nombre");
  const tool = { ...TRAITS, ...DEFAULTS, words: [] };
  for (const [key, value] of Object.entries(def)) {
    if (key === "id" || key === "words") continue;
    if (Object.hasOwn(TRAITS, key)) {
      if (key === "layer" ? value !== null && typeof value !== "string" : typeof value !== "boolean")
        throw new Error(`Herramienta ${def.id}: valor no válido de ${key}`);
    } else if (!HANDLERS.has(key) || typeof value !== "function") {
      throw new Error(`Herramienta ${def.id}: miembro desconocido ${key}`);
    }
    tool[key] = value;
  }
  tool.id = def.id;
  tool.words = Object.freeze((def.words || []).map((w) => String(w).toUpperCase()));
  return Object.freeze(tool);
}

/**
 * The session's tools by id. A name nobody defined (a tool module's own tool such as
 * `mep-symbol`) gets a plain definition: it takes points and creates nothing itself, so its clicks
 * reach the module through the point claims.
 */
export function createToolRegistry() {
  const tools = new Map();
  const plain = new Map();
  return {
    add(tool) {
      if (!tool || typeof tool.id !== "string" || !Object.isFrozen(tool))
        throw new Error("Herramienta no declarada con defineTool");
      if (tools.has(tool.id)) throw new Error(`Herramienta repetida: ${tool.id}`);
      tools.set(tool.id, tool);
      return tool;
    },
    get(id) {
      if (tools.has(id)) return tools.get(id);
      if (!plain.has(id)) plain.set(id, defineTool({ id }));
      return plain.get(id);
    },
    has: (id) => tools.has(id),
    all: () => [...tools.values()],
  };
}
