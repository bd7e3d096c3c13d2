// Form rows shared by the panel pages.
import { h } from "../dom.js";

/** A labelled row holding one control (or several, laid out in three columns). */
export function fieldRow(label, ...controls) {
  const holder = controls.length > 1 ? h("div", { className: "triple" }, controls) : controls[0];
  return h("div", { className: "field" }, h("label", { htmlFor: controls[0].id }, label), holder);
}

export function textInput(id, value, extra = {}) {
  return h("input", { type: "text", id, value, attrs: { autocomplete: "off", spellcheck: "false" }, ...extra });
}

/** A select of [value, label] pairs. */
export function selectInput(id, options, value) {
  return h(
    "select",
    { id },
    options.map(([v, label]) => h("option", { value: v, selected: v === value }, label)),
  );
}

export function actionButton(label, action, extra = {}) {
  return h("button", { type: "button", textContent: label, dataset: { action }, ...extra });
}
