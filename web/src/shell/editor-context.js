// The editor context: the one object every feature module of the 3D editor receives. start.js
// builds the services (each factory gets what it uses and returns what it makes), assembles the
// context here once and freezes it: a feature plugs in by registering with a service, never by
// adding a member, and a late or misspelled member fails at once instead of being undefined
// somewhere else.
//
// Members:
//   model        the one ProjectModel; read `model.doc`, change it only through `mutate`
//   mutate       (label, change, options) → boolean: the one way to change the document
//   documents    the document road: mutate, undo, redo, openDocument, recoverPrevious,
//                setViewSettings, saveLocal, cancelTransient (document-road.js)
//   scene        rebuild(report), applyDisplay(): the scene kept in step with the document
//   setSelection (ids): selects top-level objects and highlights them
//   viewport     renderer, cameras, scene roots, picking, frame loop (viewport.js)
//   state        shell state (state.js); events: the event hub ("changed", "loaded", "rebuilt",
//                "selection", "tool", "escape", "cancel-transient", …)
//   commands     register({name: fn}) for data-action, keys and menus
//   routes       handle(attribute, fn) for another clickable attribute, enterField(prefix, command)
//   toolbox      register(tool): a tool joins the ribbon tabs that list its id
//   panel        register(id, render): a page of the side panel
//   exports      register(format): a format of the "Guardar como" dialog
//   files        setReader(read, labels): the reader of opened files; openBytes(name, bytes)
//   pointer      claim(test): while test() is true, canvas presses are not clicks for the tool
//   dialog, menu, toast, guard, chrome, ribbon, download, storage: the page's shared pieces

export const CONTEXT_MEMBERS = Object.freeze([
  "model",
  "mutate",
  "documents",
  "scene",
  "setSelection",
  "viewport",
  "state",
  "events",
  "commands",
  "routes",
  "toolbox",
  "panel",
  "exports",
  "files",
  "pointer",
  "dialog",
  "menu",
  "toast",
  "guard",
  "chrome",
  "ribbon",
  "download",
  "storage",
]);

/**
 * The frozen context from exactly the members above; a missing or unknown member is a wiring
 * fault and fails.
 * @param {{[name: string]: unknown}} services
 */
export function assembleContext(services) {
  const missing = CONTEXT_MEMBERS.filter((name) => services[name] === undefined);
  const unknown = Object.keys(services).filter((name) => !CONTEXT_MEMBERS.includes(name));
  if (missing.length || unknown.length) {
    const parts = [];
    if (missing.length) parts.push("falta " + missing.join(", "));
    if (unknown.length) parts.push("sobra " + unknown.join(", "));
    throw new Error("Contexto del editor mal formado: " + parts.join("; ") + ".");
  }
  const context = {};
  for (const name of CONTEXT_MEMBERS) context[name] = services[name];
  return Object.freeze(context);
}
