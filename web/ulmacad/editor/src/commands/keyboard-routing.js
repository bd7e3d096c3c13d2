// Keys of the command line and the drawing tools. The core's keyboard routing hands over every key
// that no chord binding took; this decides what it does: Escape cancels, function keys toggle the
// drawing aids, Enter runs the Enter action, Space too unless a command still collects its
// parameters, and printable characters typed on the canvas go to the command line, the one text
// that the command field shows and the dynamic panel mirrors; so a typed point never splits
// between the panel and the field, and it means the same typed on the canvas or in the field.
import { dynamicHasInput, dynamicMode, setDynamicField } from "./dynamic-input.js";
import { fieldSeparator } from "./typed-target.js";
import { modalOpen } from "./modal.js";

/** A first number still alone on the command line: Tab adds the separator of the panel's second field. */
const FIRST_NUMBER = /^[@#]?[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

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
      const st = session.state;
      if (session.commandText) {
        session.commandText = session.commandText.slice(0, -1);
        session.commandTextChanged();
      } else if (dynamicHasInput(session) && st.dyn.typed[st.dyn.field]) {
        setDynamicField(session, st.dyn.field, st.dyn.values[st.dyn.field].slice(0, -1));
      } else if (core.selectedItems().length) core.deleteSelection();
      return consume(event);
    }
    if (key === "Tab" && dynamicMode(session)) {
      // Tab after a first number types the separator of the second field (5 Tab 3 is 5,3 for a
      // point, 5;3 for the rectangle's sides, 5<3 for a length and an angle); on an empty command
      // line it brings the keyboard into the panel's own fields.
      const text = session.commandText.trim();
      const separator = fieldSeparator(dynamicMode(session));
      if (!text) panel.focusField(0);
      else if (separator && FIRST_NUMBER.test(text)) {
        session.commandText = text + separator;
        session.commandTextChanged();
      }
      return consume(event);
    }
    if (key.length !== 1) return false;
    session.commandText += key;
    session.commandTextChanged();
    return consume(event);
  });
}
