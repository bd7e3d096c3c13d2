// Keys of the command line and the drawing tools. The core's keyboard routing hands over every key
// that no chord binding took; this decides what it does: Escape cancels, function keys toggle the
// drawing aids, Enter and Space run the Enter action, printable characters typed on the canvas
// go to the command line (or to the dynamic panel's first field when it takes them).
import { dynamicHasInput, dynamicMode, dynamicTakesKeys, typeIntoDynamic } from "./dynamic-input.js";
import { modalOpen } from "./modal.js";

const FUNCTION_KEYS = {
  F1: (s) => s.ui.openHelp(),
  F3: (s) => s.toggleAid("osnapOn"),
  F7: (s) => s.toggleAid("gridOn"),
  F8: (s) => s.toggleAid("orthoOn"),
  F9: (s) => s.toggleAid("snapOn"),
  F10: (s) => s.toggleAid("polarOn"),
  F12: (s) => s.toggleDynamicInput(),
};

/**
 * @param {object} core
 * @param {import("./command-session.js").CommandSession} session
 * @param {{commandField:HTMLInputElement, panel:object, selectAll:()=>void, closeMenu:()=>void,
 *          focusCanvas:()=>void}} parts
 */
export function installKeyRouting(core, session, { commandField, panel, selectAll, closeMenu, focusCanvas }) {
  const consume = (event) => {
    event.preventDefault();
    core.requestOverlay();
    return true;
  };

  core.on("keydown", (event, { chord, field }) => {
    const key = event.key;
    if (key === "Escape") {
      closeMenu();
      session.cancel();
      if (field) field.blur();
      focusCanvas();
      return consume(event);
    }
    if (FUNCTION_KEYS[chord]) {
      FUNCTION_KEYS[chord](session);
      return consume(event);
    }
    if (modalOpen()) return false;

    const dynField = panel.fieldIndex(field);
    if (dynField >= 0) {
      const twoNumbers = ["coordinates", "rectangle"].includes(dynamicMode(session));
      if (key === "Enter") {
        if (dynField === 0 && !panel.inputs[1].closest("label").hidden) panel.focusField(1);
        else panel.accept();
        return consume(event);
      }
      if (key === "Tab" || key === ";" || (key === "," && twoNumbers)) {
        if (!panel.inputs[1].closest("label").hidden) panel.focusField(1 - dynField);
        return consume(event);
      }
      return false;
    }

    if (field === commandField) {
      if (key !== "Enter") return false;
      const text = field.value;
      field.value = "";
      if (text.trim()) session.runCommand(text);
      else session.enter();
      return consume(event);
    }
    if (field) return false;

    if (chord === "Ctrl+A") {
      selectAll();
      return consume(event);
    }
    if (event.ctrlKey || event.altKey || event.metaKey) return false;
    if (key === "Enter") {
      session.enter();
      return consume(event);
    }
    if (key === " ") {
      session.space();
      return consume(event);
    }
    if (key === "Backspace") {
      if (session.commandText) session.commandText = session.commandText.slice(0, -1);
      else if (dynamicHasInput(session)) typeIntoDynamic(session, "Backspace");
      else if (core.selectedItems().length) core.deleteSelection();
      return consume(event);
    }
    if (key === "Tab" && dynamicMode(session)) {
      // With typed values Tab moves between them; otherwise it brings the keyboard into the panel.
      if (dynamicHasInput(session)) typeIntoDynamic(session, "Tab");
      else panel.focusField(0);
      return consume(event);
    }
    if (key.length !== 1) return false;
    const toPanel =
      !session.commandText &&
      dynamicTakesKeys(session) &&
      (/^[0-9.+-]$/.test(key) || ((key === ";" || key === ",") && dynamicHasInput(session)));
    if (toPanel) typeIntoDynamic(session, key);
    else session.commandText += key;
    session.changed();
    return consume(event);
  });
}
