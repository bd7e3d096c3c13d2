// The two navigation tools and the tool bar's hint: the left mouse button orbits with "orbit" and
// pans with "pan". The selection tool is in tools/draw/select-tool.js.
import { leftButtonFor } from "./camera-rig.js";

export function installNavigationTools(editor) {
  const { toolbox, viewport, events, chrome } = editor;

  events.on("tool", (id) => {
    viewport.rig.setLeftButton(leftButtonFor(id));
    const tool = toolbox.get(id);
    document.getElementById("tool-hint").textContent = tool?.hint ?? "";
    chrome.setStatus(tool ? tool.label : "");
  });

  toolbox.register({
    id: "pan",
    label: "Manito",
    icon: "✥",
    hint: "Arrastra para desplazar la vista. W A S D o flechas para caminar.",
  });
  toolbox.register({
    id: "orbit",
    label: "Orbitar",
    icon: "⟳",
    hint: "Arrastra para girar alrededor del modelo. W A S D o flechas para caminar.",
  });
}
