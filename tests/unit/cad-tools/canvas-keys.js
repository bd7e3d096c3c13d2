// The headless editor behind the page's key routing: keys typed on the canvas (no field focused)
// go through the same routing as in the page, with the command field as a plain value.
import { createDriver } from "./driver.js";
import { installKeyRouting } from "../../../web/ulmacad/editor/src/commands/keyboard-routing.js";
import { chordOf } from "../../../web/ulmacad/editor/src/core/key-chords.js";

/**
 * @param {object} [options]  createDriver options
 * @returns {{d: object, field: {value: string}, press: (key: string, mods?: object) => boolean,
 *            type: (text: string) => void, typeInField: (text: string) => void, focused: number[]}}
 */
export function canvasKeys(options) {
  const d = createDriver(options);
  const field = { value: "" };
  Object.defineProperty(d.session, "commandText", {
    get: () => field.value,
    set: (v) => {
      field.value = v;
    },
  });
  const focused = [];
  installKeyRouting(d.core, d.session, {
    commandField: field,
    panel: { fieldIndex: () => -1, inputs: [], focusField: (i) => focused.push(i) },
    selectAll() {},
    closeMenu() {},
    focusCanvas() {},
  });
  const press = (key, mods = {}) => {
    const event = { key, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods, preventDefault() {} };
    return d.core.emit("keydown", event, { chord: chordOf(event), field: null });
  };
  /** Types text on the canvas: a blank is the Space key, "\t" Tab, "\n" Enter. */
  const type = (text) => {
    for (const k of text) press(k === "\t" ? "Tab" : k === "\n" ? "Enter" : k);
  };
  /** Types text into the command field itself and presses Enter there. */
  const typeInField = (text) => {
    field.value = text;
    const event = { key: "Enter", ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, preventDefault() {} };
    d.core.emit("keydown", event, { chord: chordOf(event), field });
  };
  return { d, field, press, type, typeInField, focused };
}
