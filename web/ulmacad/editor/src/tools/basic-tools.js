// The resting tool `pan`, whose left-button drag the stage navigation turns into panning. Being
// in it counts as no command (the other resting tool, `select`, is in select-tool.js).
import { defineTool } from "../commands/tool-registry.js";

export const panTool = defineTool({
  id: "pan",
  words: ["P", "PAN"],
  takesPoints: false,
  worksOnLockedLayer: true,
  isCommand: false,
  dragPansView: true,
  prompt: () => "PAN · arrastra para desplazar la vista · Esc para salir",
});
