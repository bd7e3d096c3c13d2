// Header and status bar: project name and page title, undo/redo buttons, status texts, object
// count, welcome card.
import { byId } from "./dom.js";

export const TITLE_SUFFIX = " · KORVADELO";

export function createChrome({ model, state, events }) {
  const title = byId("project-title");
  const undo = byId("undo-button");
  const redo = byId("redo-button");
  const statusText = byId("status-text");
  const copyStatus = byId("copy-status");
  const count = byId("object-count");
  const welcome = byId("welcome");

  function refresh() {
    const doc = model.doc;
    title.textContent = doc.name;
    document.title = doc.name + TITLE_SUFFIX;
    undo.disabled = model.undoStack.length === 0;
    redo.disabled = model.redoStack.length === 0;
    const last = model.undoStack[model.undoStack.length - 1];
    undo.title = last ? "Deshacer: " + last.label + " (Ctrl+Z)" : "Deshacer (Ctrl+Z)";
    const next = model.redoStack[model.redoStack.length - 1];
    redo.title = next ? "Rehacer: " + next.label + " (Ctrl+Y)" : "Rehacer (Ctrl+Y)";
    count.textContent = doc.objects.length + " objetos";
    welcome.hidden = state.welcomeDismissed;
  }

  for (const name of ["changed", "loaded", "rebuilt"]) events.on(name, refresh);

  return {
    refresh,
    setStatus(text) {
      statusText.textContent = text;
    },
    setCopyStatus(text) {
      copyStatus.textContent = text;
    },
    hideWelcome() {
      state.welcomeDismissed = true;
      welcome.hidden = true;
    },
    /** Replaces the welcome card's content: the view could not start. */
    showStartFailure(heading, text) {
      welcome.classList.add("start-failure");
      welcome.hidden = false;
      welcome.replaceChildren();
      const h2 = document.createElement("h2");
      h2.textContent = heading;
      const p = document.createElement("p");
      p.textContent = text;
      welcome.append(h2, p);
    },
  };
}
