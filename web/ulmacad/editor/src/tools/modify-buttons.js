// Buttons of the selection and modify tools: the MODIFICAR tab, "Acumular selección" in DIBUJO,
// and the floating controls over the stage (the trim bar, "Referencia · R" while rotating with a
// base point, "✓ Finalizar bloque" while a block is edited).
import { closeBlock } from "./select-tool.js";
import { chooseEdges, edgesDone, quickTrim } from "./modify-edit.js";

const MODIFY = [
  ["Mover", "move"],
  ["Copiar", "copy"],
  ["Offset", "offset"],
  ["Rotar", "rotate"],
  ["Simetría", "mirror"],
  ["Escalar", "scale"],
  ["Recortar", "trim"],
  ["Alargar", "extend"],
  ["Empalme", "fillet"],
  ["Chaflán", "chamfer"],
];

const FLOAT_STYLE =
  "position:absolute;z-index:5;display:flex;gap:4px;align-items:center;padding:4px 6px;" +
  "background:rgba(12,24,38,.92);border:1px solid #2d4e6e;border-radius:6px;color:#e8f1fa;font:12px sans-serif";

function floating(doc, stage, id, top) {
  const box = doc.createElement("div");
  box.id = id;
  box.hidden = true;
  box.setAttribute("style", `${FLOAT_STYLE};top:${top}px;left:50%;transform:translateX(-50%)`);
  stage.append(box);
  return box;
}

function floatButton(doc, box, label, id, onClick) {
  const b = doc.createElement("button");
  b.type = "button";
  b.id = id;
  b.textContent = label;
  b.addEventListener("click", onClick);
  box.append(b);
  return b;
}

/**
 * @param {object} session  the command session
 * @param {object} ribbon
 * @param {{stage: HTMLElement, focusCanvas: () => void, openProperties?: () => void}} parts
 */
export function installModifyButtons(session, ribbon, { stage, focusCanvas, openProperties }) {
  const core = session.core;
  const doc = stage.ownerDocument;
  const start = (tool) => () => {
    session.setTool(tool);
    focusCanvas();
  };
  const group = ribbon.group("modificar", "MODIFICAR");
  for (const [label, tool] of MODIFY)
    ribbon.button(group, { label, tool, id: `cad-tool-${tool}`, onClick: start(tool) });
  ribbon.button(group, {
    label: "Explotar",
    tool: "explode",
    id: "cad-tool-explode",
    onClick: () => {
      session.runCommand("X");
      focusCanvas();
    },
  });
  // "Eliminar" stands in the EDITAR group of the same tab (page panels)
  if (openProperties)
    ribbon.button(group, { label: "Propiedades", id: "cad-properties-toggle", onClick: openProperties });

  const draw = ribbon.group("dibujo", "DIBUJO");
  const accumulate = ribbon.button(draw, {
    label: "Acumular selección: OFF",
    id: "cad-multiselect",
    onClick: () => {
      session.state.multiSelectOn = !session.state.multiSelectOn;
      refresh();
      focusCanvas();
    },
  });
  // next to "Seleccionar"
  const selectButton = draw.querySelector("#cad-tool-select");
  if (selectButton) selectButton.after(accumulate);

  const trimBar = floating(doc, stage, "cad-trim-bar", 8);
  const title = doc.createElement("b");
  title.textContent = "RECORTAR";
  trimBar.append(title);
  const trimState = () => session.toolState("trim");
  const act = (fn) => () => {
    fn(session, trimState());
    session.changed();
    focusCanvas();
  };
  floatButton(doc, trimBar, "Rápido", "cad-trim-quick", act(quickTrim));
  floatButton(doc, trimBar, "Elegir bordes", "cad-trim-edges", act(chooseEdges));
  floatButton(doc, trimBar, "Listo ↵", "cad-trim-done", act(edgesDone));
  floatButton(doc, trimBar, "Salir", "cad-trim-exit", () => {
    session.setTool("select");
    focusCanvas();
  });

  const reference = floating(doc, stage, "cad-rotate-reference-bar", 8);
  floatButton(doc, reference, "Referencia · R", "cad-rotate-reference", () => {
    session.runCommand("R");
    focusCanvas();
  });

  const block = floating(doc, stage, "cad-block-bar", 48);
  floatButton(doc, block, "✓ Finalizar bloque", "cad-block-close", () => {
    closeBlock(session);
    session.changed();
    focusCanvas();
  });

  function refresh() {
    accumulate.textContent = `Acumular selección: ${session.state.multiSelectOn ? "ON" : "OFF"}`;
    accumulate.classList.toggle("active", !!session.state.multiSelectOn);
    const tool = session.state.tool;
    trimBar.hidden = tool !== "trim";
    reference.hidden = !(
      tool === "rotate" &&
      session.toolState("rotate").base &&
      session.toolState("rotate").ref === "off"
    );
    block.hidden = !core.selection.editingBlockId;
  }
  session.onChange(refresh);
  core.on("blockedit", refresh);
  refresh();
}
