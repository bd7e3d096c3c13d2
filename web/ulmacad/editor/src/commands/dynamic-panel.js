// The dynamic input panel on the stage: mirrors `describeDynamic`, follows the pointer (18 pixels
// below-right, kept 8 pixels inside the stage) and sends what is typed into its fields back to
// the session. While it only follows it is an inert tooltip that never takes a click or a move
// meant for the drawing; once something is typed into it or one of its fields has the focus it
// is pinned where it stands and takes the pointer, so its fields, ✓ and mode can be clicked.
import { el } from "../ui/ribbon.js";
import { clearDynamic } from "./command-state.js";
import { acceptDynamic, setDynamicField } from "./dynamic-input.js";

const OFFSET = 18;
const MARGIN = 8;
const MODES = [
  ["absolute", "Absoluta"],
  ["relative", "Relativa"],
  ["polar", "Polar"],
];

export function createDynamicPanel(core, session, stage, focusCanvas) {
  const inputs = [0, 1].map((i) =>
    el("input", { type: "text", id: `cad-dyn-${i + 1}`, autocomplete: "off", inputmode: "decimal" }),
  );
  const labels = [0, 1].map(() => el("span"));
  const boxes = [0, 1].map((i) => el("label", {}, [labels[i], inputs[i]]));
  const ok = el("button", { type: "button", id: "cad-dyn-ok", title: "Fijar (Enter)", text: "✓" });
  const mode = el("select", { id: "cad-dyn-mode", title: "Entrada de coordenadas" });
  for (const [value, text] of MODES) mode.append(el("option", { value, text }));
  const hint = el("div", { className: "cad-dyn-hint" });
  const panel = el("div", { className: "cad-dyn", id: "cad-dyn", hidden: "" }, [
    el("div", { className: "cad-dyn-row" }, [...boxes, ok, mode]),
    hint,
  ]);
  stage.append(panel);
  let pointer = null;

  const run = (fn) => {
    try {
      fn();
    } catch (err) {
      session.setStatus(err.message);
    }
    session.changed();
  };

  inputs.forEach((input, i) => {
    input.addEventListener("input", () => setDynamicField(session, i, input.value));
    input.addEventListener("focus", () => {
      session.state.dyn.field = i;
      update();
    });
    input.addEventListener("blur", () => setTimeout(update));
  });
  ok.addEventListener("click", () => run(() => acceptDynamic(session)));
  mode.addEventListener("change", () => {
    session.state.lineCoordinateMode = mode.value;
    clearDynamic(session.state);
    session.changed();
    focusCanvas();
  });

  function update() {
    const info = session.dynamic();
    if (!info || !pointer) {
      panel.hidden = true;
      panel.classList.remove("pinned");
      return;
    }
    const wasHidden = panel.hidden;
    panel.hidden = false;
    const pinned = info.typed.some(Boolean) || panel.contains(document.activeElement);
    panel.classList.toggle("pinned", pinned);
    info.labels.forEach((label, i) => {
      boxes[i].hidden = label === null;
      labels[i].textContent = label || "";
      if (document.activeElement !== inputs[i]) inputs[i].value = info.values[i];
      inputs[i].classList.toggle("typed", info.typed[i]);
      inputs[i].classList.toggle("current", info.field === i);
    });
    mode.hidden = !session.tool().coordinateEntry;
    mode.value = session.state.lineCoordinateMode;
    hint.textContent = info.hint;
    hint.hidden = !info.hint;
    if (pinned && !wasHidden) return;
    const w = panel.offsetWidth;
    const h = panel.offsetHeight;
    const x = Math.max(MARGIN, Math.min(pointer.sx + OFFSET, core.view.width - w - MARGIN));
    const y = Math.max(MARGIN, Math.min(pointer.sy + OFFSET, core.view.height - h - MARGIN));
    panel.style.left = `${x}px`;
    panel.style.top = `${y}px`;
  }

  return {
    update,
    setPointer(ev) {
      pointer = ev ? { sx: ev.sx, sy: ev.sy } : null;
      update();
    },
    inputs,
    /** The field index when `target` is one of the panel's inputs, else −1. */
    fieldIndex: (target) => inputs.indexOf(target),
    focusField(i) {
      inputs[i].focus({ preventScroll: true });
      inputs[i].select();
    },
    accept: () => run(() => acceptDynamic(session)),
    contains: (target) => panel.contains(target),
  };
}
