// The review feature of the 3D editor: the header button "Correcciones", its panel, the host
// interface `window.app.correcciones81` and the panel's own interface `window.KORCorrecciones81`.
import { h } from "../shell/dom.js";
import { createReviewHost } from "./host.js";
import { createReviewPanel } from "./panel.js";

export function installReviews(editor) {
  const host = createReviewHost(editor);
  const panel = createReviewPanel(editor, host);
  const button = h("button", {
    id: "correcciones81-button",
    type: "button",
    textContent: "Correcciones",
    title: "Congela una vista y marca correcciones sobre ella",
    onclick: () => panel.toggle(),
  });
  document.getElementById("coordination-launch71")?.before(button);
  editor.commands.register({ correcciones81: () => panel.toggle() });
  window.app = window.app ?? {};
  window.app.correcciones81 = host;
  window.KORCorrecciones81 = {
    getState: panel.getState,
    openView: panel.openView,
    show: panel.show,
    close: panel.close,
  };
  return panel;
}
