// Editing a smooth curve's control points (`edit-curve16`, with one curve selected): the controls
// show as handles; dragging one moves it (on the horizontal plane through it, or onto an object
// snap), previewed live and committed on release as one change "Editar curva"; a chosen control
// can also take typed X;Y;Z coordinates, and controls can be added after it or removed (3 to 64).
import * as THREE from "three";
import {
  CURVE_EDIT_LABEL,
  insertControl,
  moveControl,
  NO_CONTROL,
  NOT_A_CURVE,
  removeControl,
  splineOf,
  withArc,
  worldControls,
} from "../../geometry/planar/curve-edit.js";
import { rayGround } from "../../geometry/planar/working-plane.js";
import { parseMeasure } from "../../model/index.js";
import { isLockedIn, locate } from "../../shell/doc-edits.js";
import { h } from "../../shell/dom.js";
import { openMeasureDialog } from "./measure-dialog.js";

const HANDLE_COLOUR = 0x185be8;
const CHOSEN_COLOUR = 0xf0a020;

/** The points of a line in world coordinates. */
function worldPoints(line) {
  const m = new THREE.Matrix4().compose(
    new THREE.Vector3(...line.pos),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(...line.rot, "XYZ")),
    new THREE.Vector3(...line.scale),
  );
  return line.params.points.map((p) => new THREE.Vector3(...p).applyMatrix4(m).toArray());
}

export function installCurveEditTool(editor, input, bar) {
  const { viewport, model, state, events, toolbox, chrome } = editor;

  const field = h("input", {
    type: "text",
    id: "curve-point",
    placeholder: "X;Y;Z",
    attrs: { autocomplete: "off", "aria-label": "Coordenadas del punto de control" },
  });
  const which = h("span", { id: "curve-which" });
  const applyButton = h("button", { type: "button", id: "curve-apply" }, "Aplicar");
  const addButton = h("button", { type: "button", id: "curve-add" }, "Añadir punto");
  const removeButton = h("button", { type: "button", id: "curve-remove" }, "Quitar punto");
  const doneButton = h("button", { type: "button", id: "curve-done" }, "Listo");
  const controls = h(
    "span",
    { id: "curve-controls", hidden: true },
    which,
    " ",
    field,
    applyButton,
    addButton,
    removeButton,
    doneButton,
  );
  bar.extra.append(controls);

  const handles = new THREE.Group();
  handles.name = "puntos-de-control";
  handles.renderOrder = 21;
  viewport.overlayRoot.add(handles);

  let curveId = null;
  let chosen = null; // index of the chosen control
  let drag = null; // {index, line (the edited preview) | null}

  const current = () => (curveId ? model.get(curveId) : null);

  function clearHandles() {
    for (const child of handles.children) {
      child.geometry.dispose();
      child.material.dispose();
    }
    handles.clear();
  }

  function pointsNode(points, colour, size) {
    const geometry = new THREE.BufferGeometry().setFromPoints(points.map((p) => new THREE.Vector3(...p)));
    const material = new THREE.PointsMaterial({ color: colour, size, sizeAttenuation: false, depthTest: false });
    const node = new THREE.Points(geometry, material);
    node.renderOrder = 21;
    return node;
  }

  /** Handles of a line's controls, the chosen one highlighted. */
  function showHandles(line) {
    clearHandles();
    if (!line) return;
    const world = worldControls(line);
    handles.add(pointsNode(world, HANDLE_COLOUR, 11));
    if (chosen !== null && world[chosen]) handles.add(pointsNode([world[chosen]], CHOSEN_COLOUR, 15));
    which.textContent = chosen === null ? "Arrastra o elige un punto" : `Punto ${chosen + 1} de ${world.length}`;
    viewport.requestRender();
  }

  function refresh() {
    const line = current();
    if (!line || line.params?.curve16?.kind !== "spline") {
      if (state.tool === "curve-edit") toolbox.select("select");
      return;
    }
    if (chosen !== null && chosen >= line.params.curve16.controls.length) chosen = null;
    showHandles(line);
  }

  /** Replaces the curve (the edited one unless told) by its edit in one change "Editar curva". */
  function commit(edit, id = curveId) {
    editor.mutate(CURVE_EDIT_LABEL, (doc) => {
      const found = locate(doc.objects, id);
      if (!found) throw new Error("El objeto ya no existe.");
      if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
      found.list[found.index] = edit(found.object);
    });
  }

  /** The control whose handle is under the pointer, or null. */
  function handleAt(event) {
    const line = current();
    if (!line) return null;
    const { x, y, radius } = input.pointerView(event);
    let best = null;
    worldControls(line).forEach((p, i) => {
      const s = input.projectToCanvas(p);
      if (!s) return;
      const d = Math.hypot(s[0] - x, s[1] - y);
      if (d <= radius && (!best || d < best.d)) best = { i, d };
    });
    return best ? best.i : null;
  }

  /** Where a dragged control goes: an object snap, else the horizontal plane through it. */
  function dragPoint(event, index) {
    const snap = input.objectSnap(event);
    if (snap) {
      input.showSnap(event, snap);
      return snap.point;
    }
    input.hideMark();
    return rayGround(input.rayOf(event), worldControls(current())[index][2]);
  }

  function endDrag() {
    drag = null;
    viewport.rig.controls.enabled = true;
    input.clearPreview();
    input.hideMark();
  }

  function typed() {
    if (chosen === null) throw new Error(NO_CONTROL);
    const parts = field.value.split(";");
    if (parts.length !== 3 || parts.some((p) => !p.trim())) throw new Error("Usa tres valores: X;Y;Z.");
    const point = parts.map((p) => parseMeasure(p, model.doc.units));
    const index = chosen;
    commit((line) => moveControl(line, index, point));
    field.value = "";
  }

  const wire = (button, fn) => button.addEventListener("click", () => editor.guard(fn));
  wire(applyButton, typed);
  wire(addButton, () => {
    if (chosen === null) throw new Error(NO_CONTROL);
    const index = chosen;
    commit((line) => insertControl(line, index));
    chosen = Math.min(index, splineOf(current()).controls.length - 3) + 1;
    refresh();
  });
  wire(removeButton, () => {
    if (chosen === null) throw new Error(NO_CONTROL);
    const index = chosen;
    commit((line) => removeControl(line, index));
    chosen = null;
    refresh();
  });
  wire(doneButton, () => toolbox.select("select"));
  field.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    event.stopPropagation();
    editor.guard(typed);
  });

  const tool = {
    id: "curve-edit",
    label: "Editar curva",
    icon: "§",
    hint: "Arrastra un punto de control, o tócalo y escribe X;Y;Z. Añade o quita puntos (3 a 64).",
    drawBar: true,
    activate() {
      controls.hidden = false;
      chosen = null;
      refresh();
    },
    deactivate() {
      endDrag();
      clearHandles();
      controls.hidden = true;
      curveId = null;
      viewport.requestRender();
    },
    cancel() {
      if (drag) {
        endDrag();
        refresh();
      }
    },
    onPointerDown({ event }) {
      const index = handleAt(event);
      if (index === null) return;
      chosen = index;
      drag = { index, line: null };
      viewport.rig.controls.enabled = false;
      viewport.canvas.setPointerCapture?.(event.pointerId);
      const world = worldControls(current())[index];
      field.value = world.map((v) => String(Math.round(v * 1e5) / 1e5)).join(";");
      showHandles(current());
    },
    onPointerMove(event, { pressed }) {
      if (!drag || !pressed) return;
      const point = dragPoint(event, drag.index);
      if (!point) return;
      try {
        drag.line = moveControl(current(), drag.index, point);
      } catch {
        return; // a point the curve refuses (on its neighbour) keeps the last good preview
      }
      input.showPreview([{ points: worldPoints(drag.line) }, { points: worldControls(drag.line), colour: 0x9db8f5 }]);
    },
    onPointerUp({ dragged }) {
      if (!drag) return;
      const { index, line } = drag;
      endDrag();
      if (!dragged || !line) return;
      const point = worldControls(line)[index];
      commit((object) => moveControl(object, index, point));
    },
    onMultiTouch() {
      if (drag) endDrag();
    },
    finish() {
      toolbox.select("select");
    },
  };
  toolbox.register(tool);

  /** An arc's values in a dialog; accepting replaces them in one change "Editar curva". */
  function editArc(line) {
    if (model.isLocked(line)) throw new Error("El objeto o su capa están bloqueados.");
    const arc = line.params.curve16;
    const id = line.id;
    openMeasureDialog(editor, {
      title: "Editar arco",
      fields: [
        { id: "radius", label: "Radio", value: arc.radius, kind: "signed" },
        { id: "start", label: "Inicio (°)", value: arc.start, kind: "number" },
        { id: "angle", label: "Ángulo (°)", value: arc.angle, kind: "number" },
        { id: "segments", label: "Segmentos", value: arc.segments, kind: "number" },
      ],
      // The arc is named here: the control-point editor keeps its own curve.
      accept: (values) => commit((object) => withArc(object, values), id),
    });
  }

  editor.commands.register({
    "edit-curve16": () => {
      const line = state.selection.length === 1 ? model.get(state.selection[0]) : null;
      if (line?.type === "line" && line.params.curve16?.kind === "arc") {
        editArc(line);
        return;
      }
      splineOf(line); // fails with its message when the selection is not one smooth curve
      if (model.isLocked(line)) throw new Error("El objeto o su capa están bloqueados.");
      curveId = line.id;
      toolbox.select("curve-edit");
      chrome.setStatus(tool.hint);
    },
  });
  events.on("rebuilt", () => {
    if (state.tool === "curve-edit") refresh();
  });
  events.on("cancel-transient", () => {
    if (drag) endDrag();
  });
  return { tool, NOT_A_CURVE };
}
