// Tool definitions by name. A tool is a small state machine over the session's shared state
// (`start`, `poly`, `arcPoints`, …) and reacts to the same events whether they come from the
// pointer or from the command line. Every member is optional:
//
//   points       the tool takes points: snap feedback, constraints and coordinate entry apply
//   drawing      the tool creates entities: refused while the current layer is locked
//   activate(s, options)        after a switch to the tool
//   point(s, p, source)         a point from a click ("click"), the command line ("typed") or the
//                               dynamic panel ("dynamic"); throw an Error to refuse it
//   claimEarly(s, text, words)  typed text before the module commands (true = consumed)
//   claimText(s, text, words)   typed text before coordinates and the command table
//   enterEarly(s)               first steps of the Enter action (true = handled)
//   finish(s)                   finish a multi-point entity (polyline)
//   complete(s, p)              fill a point with values typed in the dynamic panel
//   preview(s, cursor)          rubber-band record, never stored
//   label(s, cursor)            text beside the rubber-band end
//   prompt(s)                   prompt line text, or null for the generic one
//   base(s)                     base point of the constraints and of typed relative points
//   excluded(s)                 entities the snap search must skip
//
// Tools of other features (selection, modify, hatch, furniture, module tools) register here too.

const tools = new Map();

export function defineTool(def) {
  if (!def || typeof def.name !== "string" || !def.name) throw new Error("Herramienta sin nombre");
  tools.set(def.name, def);
  return def;
}

/** The tool's definition; names the core does not define (module tools) get an empty one. */
export function getTool(name) {
  return tools.get(name) || { name };
}

export function hasTool(name) {
  return tools.has(name);
}

defineTool({
  name: "select",
  prompt: () => "SELECCIÓN · dos clics o arrastra · izquierda→derecha: VENTANA · derecha→izquierda: CRUCE",
});
defineTool({ name: "pan" });
