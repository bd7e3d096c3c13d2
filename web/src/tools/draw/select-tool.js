// The selection tool and "Selección por ventana": a click picks the object under the pointer (the
// piece of the group being edited, when one is), Shift, Ctrl or Cmd toggle it; a drag of more
// than 5 px draws a window (with a mouse in `select`, with any pointer in `boxselect`): to the right
// it takes what lies wholly inside, to the left what it touches. A double click on a group enters
// it; the commands group, ungroup and enter-group47 live here too.
import * as THREE from "three";
import { groupObjects, ungroupObjects } from "../../geometry/planar/group-edits.js";
import { dragRectangle, windowSelection } from "../../geometry/planar/window-select.js";
import { newObjectId } from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { isLockedIn, locate } from "../../shell/doc-edits.js";

const WINDOW_SLOP = 5;
export const WINDOW_STATUS = "Ventana azul: selecciona lo que queda dentro";
export const CROSSING_STATUS = "Ventana verde: selecciona lo que toca";

/** The objects one can pick now: the pieces of the group being edited, or the top-level objects. */
export function currentLevelObjects({ state, model }) {
  const id = state.groupStack[state.groupStack.length - 1];
  const group = id ? model.get(id) : null;
  return group?.type === "group" ? group.params.children : model.doc.objects;
}

/** The id at the current level of the object under the pointer, or null. */
export function pickAtLevel(editor, event) {
  const ids = new Set(currentLevelObjects(editor).map((o) => o.id));
  for (const hit of editor.viewport.hitsAt(event)) {
    for (let n = hit.object; n; n = n.parent) if (ids.has(n.userData?.objectId)) return n.userData.objectId;
  }
  return null;
}

export function installSelectTools(editor, input) {
  const { toolbox, viewport, model, state, events, chrome, toast } = editor;
  const host = viewport.canvas.parentElement;
  const box = h("div", { className: "select-window", hidden: true });
  host.append(box);
  let drag = null; // {start: [x, y], rect}

  const levelObjects = () => currentLevelObjects(editor);
  const pickAt = (event) => pickAtLevel(editor, event);

  function click(event) {
    const id = pickAt(event);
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
  }

  const windowTool = (tool, event) => tool === "boxselect" || (tool === "select" && event.pointerType === "mouse");

  // The window is decided before the orbit controls see the press (they listen on the canvas).
  host.addEventListener(
    "pointerdown",
    (event) => {
      if (event.target !== viewport.canvas || event.button !== 0 || !windowTool(state.tool, event)) return;
      if (editor.pointer.isClaimed()) return;
      drag = { start: [event.clientX, event.clientY], rect: null, pointer: event.pointerId };
      viewport.rig.controls.enabled = false;
    },
    { capture: true },
  );
  const endDrag = () => {
    if (!drag) return;
    drag = null;
    box.hidden = true;
    viewport.rig.controls.enabled = true;
  };
  window.addEventListener("pointerup", (event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    const rect = drag.rect;
    endDrag();
    if (rect) editor.guard(() => finishWindow(rect, event));
  });
  window.addEventListener("pointercancel", endDrag);

  function moveWindow(event) {
    if (!drag) return;
    const moved = Math.hypot(event.clientX - drag.start[0], event.clientY - drag.start[1]);
    if (!drag.rect && moved <= WINDOW_SLOP) return;
    const r = viewport.canvas.getBoundingClientRect();
    const a = [drag.start[0] - r.left, drag.start[1] - r.top];
    const b = [event.clientX - r.left, event.clientY - r.top];
    drag.rect = dragRectangle(a, b);
    box.hidden = false;
    box.className = "select-window" + (drag.rect.mode === "crossing" ? " crossing" : "");
    Object.assign(box.style, {
      left: drag.rect.x0 + "px",
      top: drag.rect.y0 + "px",
      width: drag.rect.x1 - drag.rect.x0 + "px",
      height: drag.rect.y1 - drag.rect.y0 + "px",
    });
    chrome.setStatus(drag.rect.mode === "crossing" ? CROSSING_STATUS : WINDOW_STATUS);
  }

  /** Screen candidates of the objects of the current level that are visible and unlocked. */
  function candidates() {
    const c = input.canvasPoint({ clientX: 0, clientY: 0 });
    const m = new THREE.Matrix4().fromArray(input.viewMatrix());
    const project = (v) => {
      const p = v.clone().applyMatrix4(m);
      return p.z < -1 || p.z > 1 ? null : [((p.x + 1) / 2) * c.width, ((1 - p.y) / 2) * c.height];
    };
    const out = [];
    for (const object of levelObjects()) {
      if (object.creator09 || !model.layerVisible(object) || model.isLocked(object)) continue;
      const root = viewport.models.rootOf(object.id) ?? findNode(object.id);
      if (!root || !root.visible) continue;
      root.updateMatrixWorld(true);
      const flat = (object.type === "profile" && Math.abs(object.params.h) <= 1e-7) || object.type === "line";
      if (flat) {
        const points =
          object.type === "line"
            ? object.params.points.map((p) => new THREE.Vector3(...p))
            : object.params.points.map((p) => new THREE.Vector3(p[0], p[1], 0));
        const outline = points.map((p) => project(p.applyMatrix4(root.matrixWorld)));
        if (outline.every(Boolean)) out.push({ id: object.id, outline, closed: object.type === "profile" });
        continue;
      }
      const bounds = new THREE.Box3().setFromObject(root);
      if (bounds.isEmpty()) continue;
      const corners = [];
      for (const x of [bounds.min.x, bounds.max.x])
        for (const y of [bounds.min.y, bounds.max.y])
          for (const z of [bounds.min.z, bounds.max.z]) corners.push(project(new THREE.Vector3(x, y, z)));
      if (!corners.every(Boolean)) continue;
      const xs = corners.map((p) => p[0]);
      const ys = corners.map((p) => p[1]);
      out.push({
        id: object.id,
        box: { x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) },
      });
    }
    return out;
  }

  function findNode(id) {
    let found = null;
    viewport.modelRoot.traverse((n) => {
      if (!found && n.userData?.objectId === id) found = n;
    });
    return found;
  }

  function finishWindow(rect, event) {
    const ids = windowSelection(candidates(), rect);
    const adding = event.shiftKey || event.ctrlKey || event.metaKey;
    editor.setSelection(adding ? [...state.selection, ...ids] : ids);
    chrome.setStatus(ids.length + " objetos seleccionados");
  }

  function enterGroup(id) {
    const group = id ? model.get(id) : null;
    if (group?.type !== "group") throw new Error("Selecciona un grupo.");
    state.groupStack.push(id);
    editor.setSelection([]);
    events.emit("group", state.groupStack);
    chrome.setStatus("Editando grupo «" + group.name + "» · Esc para salir");
    toast("Editando grupo «" + group.name + "». Esc para salir.");
  }

  const selectTool = (id, label, icon, hint) => ({
    id,
    label,
    icon,
    hint,
    onPointerMove: (event) => moveWindow(event),
    onClick: ({ event }) => {
      if (!drag?.rect) click(event);
    },
    onDoubleClick: ({ event }) => {
      const id = pickAt(event);
      const object = id ? model.get(id) : null;
      if (object?.type === "group") enterGroup(id);
    },
    cancel: endDrag,
  });
  toolbox.register(
    selectTool(
      "select",
      "Seleccionar",
      "➚",
      "Toca un objeto para seleccionarlo; Mayús o Ctrl añaden. Arrastra una ventana: a la derecha toma lo que queda dentro, a la izquierda lo que toca. Doble clic entra en un grupo.",
    ),
  );
  toolbox.register(
    selectTool(
      "boxselect",
      "Selección por ventana",
      "⬚",
      "Arrastra una ventana: a la derecha toma lo que queda dentro, a la izquierda lo que toca.",
    ),
  );

  const isLocked = (object) => isLockedIn(model.doc, object);
  function group() {
    const ids = state.selection.filter((id) => model.get(id));
    if (!ids.length) throw new Error("Selecciona los objetos que quieres agrupar.");
    let made = null;
    editor.mutate("Agrupar", (doc) => {
      made = groupObjects(doc, ids, newObjectId, (o) => isLockedIn(doc, o));
    });
    editor.setSelection([made.id]);
    toast("Grupo creado. Doble clic para editar sus piezas.");
  }
  function ungroup() {
    const ids = state.selection.filter((id) => model.get(id));
    if (!ids.length) throw new Error("Selecciona un grupo.");
    let pieces = [];
    editor.mutate("Desagrupar", (doc) => {
      pieces = ungroupObjects(doc, ids, (o) => isLockedIn(doc, o));
    });
    editor.setSelection(pieces);
  }
  editor.commands.register({
    group,
    ungroup,
    "enter-group47": () => {
      const ids = state.selection.filter((id) => model.get(id));
      if (ids.length !== 1) throw new Error("Selecciona un grupo.");
      const found = locate(model.doc.objects, ids[0]);
      if (found && isLocked(found.object)) throw new Error("El objeto o su capa están bloqueados.");
      enterGroup(ids[0]);
    },
  });
  const runAndReturn = (fn) => () => {
    queueMicrotask(() => toolbox.select("select"));
    editor.guard(fn);
  };
  toolbox.register({
    id: "group37",
    label: "Agrupar",
    icon: "◫",
    hint: "Agrupa la selección.",
    activate: runAndReturn(group),
  });
  toolbox.register({
    id: "ungroup37",
    label: "Desagrupar",
    icon: "◪",
    hint: "Separa el grupo seleccionado en sus piezas.",
    activate: runAndReturn(ungroup),
  });
  events.on("escape", endDrag);
}
