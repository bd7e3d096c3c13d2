// The two resting tools: `select`, which selection features extend, and `pan`, whose left-button
// drag the stage navigation turns into panning. Being in either counts as no command.
import { defineTool } from "../commands/tool-registry.js";

export const selectTool = defineTool({
  id: "select",
  words: ["V", "SELECT"],
  takesPoints: false,
  worksOnLockedLayer: true,
  isCommand: false,
  worksInPaperSpace: true,
  prompt: () => "SELECCIÓN · dos clics o arrastra · izquierda→derecha: VENTANA · derecha→izquierda: CRUCE",
});

export const panTool = defineTool({
  id: "pan",
  words: ["P", "PAN"],
  takesPoints: false,
  worksOnLockedLayer: true,
  isCommand: false,
  dragPansView: true,
  prompt: () => "PAN · arrastra para desplazar la vista · Esc para salir",
});
