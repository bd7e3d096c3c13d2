// Keyboard routing: the editor listens on the whole document before other handlers. A bound
// chord runs its action; any other key goes to the "keydown" listeners (the command line).
// While the focus is in a text field the keys belong to that field, except chords bound with
// `inEmptyField` while the field is empty (undo from an empty command line).
import { chordOf } from "../core/key-chords.js";

function editableTarget(target) {
  if (!target || !target.tagName) return null;
  const tag = target.tagName.toLowerCase();
  if (tag === "textarea" || tag === "select" || target.isContentEditable) return target;
  if (tag === "input" && !["button", "checkbox", "radio", "color", "range"].includes(target.type)) return target;
  return null;
}

/** `isModalOpen()`: while a dialog is open the editor ignores keys other than Escape. */
export function installKeyboard(core, { isModalOpen = () => false, doc = document } = {}) {
  const handleKey = (event) => {
    if (isModalOpen() && event.key !== "Escape") return false;
    const chord = chordOf(event);
    const binding = core.keys.lookup(chord);
    const field = editableTarget(event.target);
    if (binding) {
      if (field && !(binding.inEmptyField && field.value === "")) return false;
      const result = binding.action(event);
      if (result !== false) {
        event.preventDefault();
        return true;
      }
      return false;
    }
    return core.emit("keydown", event, { chord, field });
  };
  doc.addEventListener("keydown", handleKey, true);

  core.keys.bind("Ctrl+Z", () => core.undo(), { inEmptyField: true });
  core.keys.bind("Ctrl+Y", () => core.redo(), { inEmptyField: true });
  core.keys.bind("Ctrl+Shift+Z", () => core.redo(), { inEmptyField: true });
  core.keys.bind("Ctrl+N", () => {
    core.newDrawing();
  });
  core.keys.bind("Delete", () => {
    if (!core.selectedItems().length) return false;
    core.deleteSelection();
  });
}
