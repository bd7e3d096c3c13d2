// The move tool (`move`, key M): a click takes a reference point on the selection (or picks the
// object under the pointer when nothing is selected); the selection then follows the pointer,
// drawn live without recording, and a second click puts it down in one change "Mover". Instead of
// the second click a displacement can be typed: "X;Y;Z" or one distance along the direction the
// pointer gave. Escape, another tool, a second finger or losing the window focus put it back.
import * as THREE from "three";
import {
  freeDisplacement,
  localDisplacement,
  movableObjects,
  moveObjects,
  parseMoveText,
} from "../../geometry/planar/move.js";
import { rayGround } from "../../geometry/planar/working-plane.js";
import { formatLength } from "../../model/index.js";
import { toolBarControls } from "./draw-bar.js";
import { pickAtLevel } from "./select-tool.js";

export const MOVE_LABEL = "Mover";
export const MOVE_STATUS = "Mueve y toca el destino, o escribe X;Y;Z o una distancia y pulsa Enter.";
export const NOTHING_TO_MOVE = "Toca el objeto que quieres mover o selecciónalo antes.";

/** The id of the top-level object holding the object with `id`. */
function topIdOf(objects, id) {
  const holds = (o) => o.id === id || (o.type === "group" && (o.params.children || []).some(holds));
  return objects.find(holds)?.id ?? null;
}

export function installMoveTool(editor, input, bar) {
  const { viewport, model, state, events, toolbox, chrome } = editor;

  const { readout, field, controls } = toolBarControls(bar, {
    id: "move-controls",
    readoutId: "move-readout",
    fieldId: "move-text",
    placeholder: "X;Y;Z o distancia",
    label: "Desplazamiento",
    applyAction: "move-exact37",
    applyLabel: "Mover",
    doneAction: "move-done16",
  });

  /** The running move: null, or {ids, ref, delta, direction, nodes}. */
  let run = null;

  function showReadout() {
    if (!run) {
      readout.textContent = "Toca un punto de referencia";
      return;
    }
    const units = model.doc.units;
    readout.textContent = "Δ " + run.delta.map((c, i) => "XYZ"[i] + " " + formatLength(c, units)).join(" · ");
  }

  /** The nodes drawn for the moving objects, each with its starting position. */
  function previewNodes(ids) {
    const tops = [...new Set(ids.map((id) => topIdOf(model.doc.objects, id)).filter(Boolean))];
    viewport.models.setLive(tops);
    const nodes = [];
    for (const found of movableObjects(model.doc, ids)) {
      const top = viewport.models.rootOf(topIdOf(model.doc.objects, found.object.id));
      let node = null;
      top?.traverse((n) => {
        if (!node && n.userData?.objectId === found.object.id) node = n;
      });
      if (node) nodes.push({ node, start: node.position.clone(), parents: found.parents });
    }
    viewport.shadowsChanged();
    return nodes;
  }

  function showDelta() {
    for (const { node, start, parents } of run.nodes) {
      const local = parents.length ? localDisplacement(parents, run.delta) : run.delta;
      node.position.copy(start).add(new THREE.Vector3(...local));
    }
    const end = run.ref.map((c, i) => c + run.delta[i]);
    input.showPreview([{ points: [run.ref, end] }]);
    showReadout();
    viewport.shadowsChanged();
  }

  function endPreview() {
    if (!run) return;
    for (const { node, start } of run.nodes) node.position.copy(start);
    viewport.models.setLive([]);
    input.clearPreview();
    input.hideMark();
    viewport.shadowsChanged();
  }

  /** The point under the pointer: an object snap, else a model face, else the ground at `elevation`. */
  function pointAt(event, elevation, { faces }) {
    const snap = input.objectSnap(event);
    if (snap) {
      input.showSnap(event, snap);
      return { point: snap.point, snapped: true };
    }
    input.hideMark();
    const face = faces ? input.faceUnder(event) : null;
    if (face) return { point: face.point, snapped: false };
    const point = rayGround(input.rayOf(event), elevation);
    return point ? { point, snapped: false } : null;
  }

  function begin(event) {
    let ids = state.selection.slice();
    if (!ids.length) {
      const id = pickAtLevel(editor, event);
      if (!id) throw new Error(NOTHING_TO_MOVE);
      ids = [id];
      editor.setSelection(ids);
    }
    movableObjects(model.doc, ids); // a locked or vanished object refuses before anything moves
    const found = pointAt(event, Number(model.doc.settings.elevation) || 0, { faces: true });
    if (!found) throw new Error("Cambia a una vista isométrica o superior para dibujar en el plano.");
    run = { ids, ref: found.point, delta: [0, 0, 0], direction: null, nodes: [] };
    run.nodes = previewNodes(ids);
    input.invalidateSegments();
    chrome.setStatus(MOVE_STATUS);
    showDelta();
  }

  function follow(event) {
    const found = pointAt(event, run.ref[2], { faces: false });
    if (!found) return;
    const settings = model.doc.settings;
    const delta = freeDisplacement(run.ref, found.point, {
      snap: settings.snap !== false,
      grid: settings.grid,
      ortho: state.ortho,
      snapped: found.snapped,
    });
    if (delta.every((c, i) => c === run.delta[i])) return;
    run.delta = delta;
    if (delta.some((c) => c !== 0)) run.direction = delta;
    showDelta();
  }

  /** Puts the selection down at a displacement: one change "Mover" (nothing for a zero move). */
  function commit(delta) {
    const current = run;
    endPreview();
    run = null;
    chrome.setStatus(toolbox.current()?.label ?? "");
    showReadout();
    if (delta.every((c) => Math.abs(c) < 1e-9)) return;
    editor.mutate(MOVE_LABEL, (doc) => moveObjects(doc, current.ids, delta));
    editor.setSelection(current.ids);
  }

  function cancel() {
    endPreview();
    run = null;
    showReadout();
  }

  function applyTyped() {
    const delta = parseMoveText(field.value, {
      units: model.doc.units,
      hasReference: Boolean(run),
      direction: run?.direction ?? null,
      ortho: state.ortho.enabled,
    });
    commit(delta);
    field.value = "";
    field.blur(); // back to the view: keys are tool keys again
  }

  function finish() {
    if (run && run.delta.some((c) => c !== 0)) commit(run.delta);
    else {
      cancel();
      toolbox.select("select");
    }
  }

  const tool = {
    id: "move",
    label: "Mover",
    icon: "✥",
    hint: "Toca un punto de la selección, mueve y toca el destino; o escribe X;Y;Z o una distancia y pulsa Enter.",
    drawBar: true,
    activate() {
      cancel();
      controls.hidden = false;
    },
    deactivate() {
      cancel();
      controls.hidden = true;
    },
    cancel,
    onClick({ event }) {
      if (run) {
        follow(event);
        commit(run.delta);
      } else begin(event);
    },
    onPointerMove(event) {
      if (run) follow(event);
    },
    onMultiTouch: cancel,
    finish,
    typedKey(text) {
      field.value = "";
      field.focus();
      setTimeout(() => {
        if (field.value === "") field.value = text;
      }, 0);
    },
  };
  toolbox.register(tool);

  editor.commands.register({
    "move-exact37": applyTyped,
    "move-done16": finish,
  });
  editor.routes.enterField("move-", "move-exact37");
  events.on("cancel-transient", () => {
    if (run) cancel();
  });
  window.addEventListener("blur", () => {
    if (run) cancel();
  });
  /** A running move, for the readiness of the assistant and the tests. */
  return {
    tool,
    get running() {
      return Boolean(run);
    },
  };
}
