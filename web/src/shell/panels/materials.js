// "Materiales": the paint material, painting the selection and a custom colour.
import { BASIC_MATERIALS } from "../../geometry/index.js";
import { h } from "../dom.js";
import { actionButton } from "./fields.js";

export function installMaterialsPanel(editor) {
  const { panel, state } = editor;
  panel.register("materials", (body) => {
    body.append(
      h("h3", {}, "Materiales"),
      h(
        "div",
        { className: "swatches" },
        BASIC_MATERIALS.map((m) =>
          h(
            "button",
            {
              type: "button",
              dataset: { material: m.id },
              attrs: { "aria-pressed": String(state.paintMaterial === m.id) },
            },
            h("span", { className: "swatch", style: `background:${m.color}` }),
            m.name,
          ),
        ),
      ),
      h("div", { className: "row-actions" }, actionButton("Pintar selección", "paint-selection")),
      h("h3", {}, "Color propio"),
      h(
        "div",
        { className: "row-actions" },
        h("input", { type: "color", id: "custom-colour", value: "#c8a27a", title: "Color" }),
        actionButton("Aplicar color", "custom-color"),
      ),
    );
  });
}
