// The collaboration workbench of the 3D editor: the header button "Proyecto · colaborar", the
// panel and its pages, and the operations offered to assistants (`window.app.workbench70`).
import { h } from "../shell/dom.js";
import { createWorkbenchHost } from "./host.js";
import { createWorkbenchPanel } from "./panel.js";
import { renderCostsTab } from "./tab-costs.js";
import { renderDeliveryTab } from "./tab-delivery.js";
import { renderGalleryTab } from "./tab-gallery.js";
import { renderProjectTab } from "./tab-project.js";
import { createRepeatTab } from "./tab-repeat.js";
import { createSketchTab } from "./tab-sketch.js";
import { createAssistantOperations } from "./operations.js";

export function installWorkbench(editor) {
  const host = createWorkbenchHost(editor);
  const env = { host, editor, storage: editor.storage };
  const repeat = createRepeatTab(env);
  const sketch = createSketchTab(env);
  const page = (fn) => (body, ctx) => fn(body, env, ctx);
  const panel = createWorkbenchPanel(editor, {
    project: page(renderProjectTab),
    repeat: page(repeat.render),
    sketch: page(sketch.render),
    gallery: page(renderGalleryTab),
    costs: page(renderCostsTab),
    delivery: page(renderDeliveryTab),
    coordinate: (body) =>
      body.append(
        h("p", {}, "La coordinación con el editor 2D se abre con el botón «Editor 2D» de la cabecera."),
        h("button", { type: "button", textContent: "Abrir editor 2D", onclick: () => host.coordinationUI()?.click() }),
      ),
  });
  env.panel = panel;

  const button = h("button", {
    id: "workbench70-button",
    type: "button",
    textContent: "Proyecto · colaborar",
    title: "Revisiones, decisiones, presupuesto y entrega del proyecto",
    onclick: () => panel.toggle(),
  });
  document.getElementById("coordination-launch71")?.before(button);
  editor.commands.register({ workbench70: () => panel.toggle() });
  // Another project makes the page's pending proposals and sketch meaningless.
  editor.events.on("loaded", () => {
    repeat.reset();
    sketch.reset();
  });

  window.app = window.app ?? {};
  window.app.workbench70 = createAssistantOperations(env, { repeat, sketch });
  host.markReady();
  return panel;
}
