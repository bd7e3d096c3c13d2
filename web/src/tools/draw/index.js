// The modeller of the 3D view: the drawing input (working plane, point rule, object snap), the
// drawing tools, and the commands that finish a step or take typed measures.
import { installBimDialogs } from "./bim-dialogs.js";
import { createDrawBar } from "./draw-bar.js";
import { createDrawInput } from "./draw-input.js";
import { installCurveEditTool } from "./curve-edit-tool.js";
import { installDrawingTools } from "./drawing-tools.js";
import { installGroupFocus } from "./group-focus.js";
import { installMeshTools } from "./mesh-tools.js";
import { installMoveTool } from "./move-tool.js";
import { installPushPull } from "./push-pull.js";
import { installSelectTools } from "./select-tool.js";

export function installModelling(editor) {
  const input = createDrawInput(editor);
  const bar = createDrawBar(editor, input);
  installSelectTools(editor, input);
  installDrawingTools(editor, input, bar);
  installPushPull(editor, input, bar);
  installMoveTool(editor, input, bar);
  installCurveEditTool(editor, input, bar);
  installGroupFocus(editor);
  installMeshTools(editor, input);
  installBimDialogs(editor);
  editor.commands.register({
    exact: () => {
      const tool = editor.toolbox.current();
      if (!tool?.exact) throw new Error("Elige una herramienta de dibujo.");
      tool.exact();
    },
    finish: () => editor.toolbox.finish(),
  });
  bar.render();
  return { input, bar };
}
