// The selection tool and the two navigation tools. The left mouse button orbits with "select" and
// "orbit" and pans with "pan"; a click (no drag) with "select" picks the object under the pointer.
import { leftButtonFor } from "./camera-rig.js";

export function installNavigationTools(editor) {
  const { toolbox, viewport, state, events, chrome } = editor;

  events.on("tool", (id) => {
    viewport.rig.setLeftButton(leftButtonFor(id));
    const tool = toolbox.get(id);
    document.getElementById("tool-hint").textContent = tool?.hint ?? "";
    chrome.setStatus(tool ? tool.label : "");
  });

  toolbox.register({
    id: "select",
    label: "Seleccionar",
    icon: "➚",
    hint: "Toca un objeto para seleccionarlo; arrastra para orbitar. Mayús o Ctrl añaden a la selección.",
    onClick({ event, pick }) {
      const id = pick();
      const adding = event.shiftKey || event.ctrlKey || event.metaKey || state.multiSelect;
      if (adding) {
        if (!id) return;
        const set = new Set(state.selection);
        if (set.has(id)) set.delete(id);
        else set.add(id);
        editor.setSelection([...set]);
      } else {
        editor.setSelection(id ? [id] : []);
      }
    },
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
