// Ribbon buttons of the drawing tools (DIBUJO, ANOTAR) and of the drafting settings
// (CONFIGURACIÓN). Buttons do not change the last typed command.
import { installFurniturePanel } from "./furniture-tool.js";
import { polylineTool } from "./polyline.js";

const DRAW = [
  ["Seleccionar", "select"],
  ["Línea", "line"],
  ["Polilínea", "poly"],
  ["Rectángulo", "rect"],
  ["Círculo", "circle"],
  ["Arco", "arc"],
  ["Elipse", "ellipse"],
  ["Medir", "measure"],
  ["Polígono", "polygon"],
];

const ANNOTATE = [
  ["Cota lineal", "dim"],
  ["Texto", "text"],
  ["Cota alineada", "dimaligned"],
  ["Directriz", "leader"],
];

export function installToolButtons(session, ribbon, focusCanvas) {
  const start = (tool) => () => {
    session.setTool(tool);
    focusCanvas();
  };
  installFurniturePanel(session, ribbon, focusCanvas);
  const draw = ribbon.group("dibujo", "DIBUJO");
  for (const [label, tool] of DRAW) {
    ribbon.button(draw, { label, tool, id: `cad-tool-${tool}`, onClick: start(tool) });
    if (tool === "poly") {
      const finish = ribbon.button(draw, {
        label: "Finalizar",
        id: "cad-poly-finish",
        title: "Terminar la polilínea (Enter)",
        onClick: () => {
          session.finishDrawing();
          focusCanvas();
        },
      });
      const refresh = () => {
        const n = session.state.tool === polylineTool.id ? session.toolState().points.length : 0;
        finish.hidden = n === 0;
        finish.disabled = n < 2;
      };
      session.onChange(refresh);
      refresh();
    }
  }
  const annotate = ribbon.group("anotar", "ANOTAR");
  for (const [label, tool] of ANNOTATE)
    ribbon.button(annotate, { label, tool, id: `cad-tool-${tool}`, onClick: start(tool) });

  const settings = ribbon.group("configuracion", "DIBUJO DE PRECISIÓN");
  for (const [label, id] of [
    ["⚙ Drafting Settings · HP", "cad-settings"],
    ["Unidades", "cad-units"],
    ["OSNAP · Referencias", "cad-osnap-settings"],
    ["⚙ DRAFTING", "cad-drafting"],
  ]) {
    ribbon.button(settings, { label, id, onClick: () => session.ui.openSettings() });
  }
  ribbon.button(settings, { label: "⌨ Atajos CAD", id: "cad-shortcuts", onClick: () => session.ui.openHelp() });
}
