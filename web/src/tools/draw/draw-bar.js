// The drawing bar over the 3D view while a drawing tool is chosen: "Plano de dibujo", the ortho
// button, the object-snap kinds, and the tool's own steps ("Medidas exactas", "Cerrar perfil",
// "Terminar recorrido"…). Its buttons run commands of the command table like any other button.
import { h } from "../../shell/dom.js";

const PLANE_OPTIONS = [
  ["auto", "Automático"],
  ["xy", "XY"],
  ["xz", "XZ"],
  ["yz", "YZ"],
];

export function createDrawBar(editor, input) {
  const { toolbox, state, events } = editor;
  const host = editor.viewport.canvas.parentElement;
  const planeSelect = h(
    "select",
    { id: "draw-plane", title: "Plano de dibujo" },
    PLANE_OPTIONS.map(([value, label]) => h("option", { value }, label)),
  );
  const ortho = h("button", { type: "button", id: "draw-ortho", title: "Orto: un eje a la vez (F8)" });
  const endpoint = h("input", { type: "checkbox", id: "snap-endpoint" });
  const midpoint = h("input", { type: "checkbox", id: "snap-midpoint" });
  const exact = h("button", { type: "button", id: "draw-exact", dataset: { action: "exact" } }, "Medidas exactas");
  const finish = h("button", { type: "button", id: "draw-finish", dataset: { action: "finish" } });
  const extra = h("span", { id: "draw-extra" });
  const bar = h(
    "div",
    { id: "draw-bar", hidden: true },
    h("label", { htmlFor: "draw-plane" }, "Plano de dibujo"),
    planeSelect,
    ortho,
    h("label", {}, endpoint, " Punto final"),
    h("label", {}, midpoint, " Punto medio"),
    exact,
    finish,
    extra,
  );
  host.append(bar);

  planeSelect.addEventListener("change", () => editor.guard(() => input.setChoice(planeSelect.value)));
  // The button toggles ortho the way F8 does (the shell's key handler owns the preference).
  ortho.addEventListener("click", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "F8" })));
  const snapChanged = () => input.setSnapOptions({ endpoint: endpoint.checked, midpoint: midpoint.checked });
  endpoint.addEventListener("change", snapChanged);
  midpoint.addEventListener("change", snapChanged);

  function render() {
    const tool = toolbox.current();
    const shown = Boolean(tool?.drawing || tool?.drawBar);
    bar.hidden = !shown;
    if (!shown) return;
    planeSelect.value = input.choice;
    ortho.textContent = state.ortho.enabled ? "Orto ON" : "Orto OFF";
    ortho.classList.toggle("on", state.ortho.enabled);
    const snaps = input.snapOptions;
    endpoint.checked = snaps.endpoint;
    midpoint.checked = snaps.midpoint;
    exact.hidden = !tool.exactAvailable;
    finish.hidden = !tool.finishLabel;
    finish.textContent = tool.finishLabel || "";
  }

  for (const name of ["tool", "ortho", "draw-plane"]) events.on(name, render);
  return {
    render,
    /** The holder of a tool's own controls (the push-pull distance). */
    extra,
  };
}

/**
 * A tool's group in the drawing bar: a readout, a typed-value field, an apply button and "Listo",
 * hidden until the tool shows it. Returns the parts the tool updates.
 */
export function toolBarControls(
  bar,
  { id, readoutId, fieldId, placeholder, label, applyAction, applyLabel, doneAction },
) {
  const readout = h("span", { id: readoutId });
  const field = h("input", {
    type: "text",
    id: fieldId,
    placeholder,
    attrs: { autocomplete: "off", "aria-label": label },
  });
  const apply = h("button", { type: "button", dataset: { action: applyAction } }, applyLabel);
  const done = h("button", { type: "button", dataset: { action: doneAction } }, "Listo");
  const controls = h("span", { id, hidden: true }, readout, " ", field, apply, done);
  bar.extra.append(controls);
  return { readout, field, controls };
}
