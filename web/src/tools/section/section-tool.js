// The cut-plane tool `section05` ("Sección" / "Corte interactivo"): tap a face to place the plane,
// then drag the plane or its yellow handle; the floating panel holds the buttons. Outside the tool
// the panel only reports the cut and offers to edit, hide or remove it.
import * as THREE from "three";
import { parseMeasure } from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { PICK_LAYER } from "../../shell/scene-batches.js";
import { cutOnFace, dragDistance, handleSize, invertCut, offsetCut } from "./cut-record.js";
import { createSectionView } from "./section-view.js";

export const TOOL_ID = "section05";
const STEP_PLACE = "1. Toca una cara";
const STEP_DRAG = "2. Arrastra el plano o el tirador amarillo";
const HINT_PLACE = "El plano se orienta solo sobre la cara que toques.";
const HINT_DRAG = "El corte sigue tu mano. Puedes entrar o salir del modelo.";
const HANDLE_COLOUR = 0xffcf23;
const PLANE_COLOUR = 0x185be8;

function isShown(node) {
  for (let n = node; n; n = n.parent) if (!n.visible) return false;
  return true;
}

/** The plane's helper: a translucent square and the yellow handle at the origin. */
function makeHelper() {
  const group = new THREE.Group();
  group.name = "plano de corte";
  group.userData.sectionOverlay = true;
  const square = new THREE.Mesh(
    new THREE.PlaneGeometry(1, 1),
    new THREE.MeshBasicMaterial({
      color: PLANE_COLOUR,
      transparent: true,
      opacity: 0.14,
      side: THREE.DoubleSide,
      depthWrite: false,
    }),
  );
  square.name = "plano";
  const border = new THREE.LineSegments(
    new THREE.EdgesGeometry(new THREE.PlaneGeometry(1, 1)),
    new THREE.LineBasicMaterial({ color: PLANE_COLOUR, transparent: true, opacity: 0.7 }),
  );
  const handle = new THREE.Mesh(
    new THREE.SphereGeometry(1, 20, 12),
    new THREE.MeshBasicMaterial({ color: HANDLE_COLOUR, depthTest: false }),
  );
  handle.name = "tirador";
  handle.renderOrder = 12;
  group.add(square, border, handle);
  group.visible = false;
  return { group, square, handle };
}

export function installSectionTool(editor) {
  const { toolbox, viewport, model, state, events, chrome } = editor;
  const view = createSectionView(editor);
  const helper = makeHelper();
  const hover = makeHelper();
  hover.handle.visible = false;
  viewport.overlayRoot.add(helper.group, hover.group);
  const raycaster = new THREE.Raycaster();
  raycaster.layers.set(PICK_LAYER);
  let placing = true; // step 1 while the tool is on
  let drag = null;

  const panelEl = h("section", {
    id: "section05-panel",
    attrs: { "aria-label": "Corte interactivo" },
    style:
      "position:absolute;left:12px;bottom:12px;z-index:5;max-width:330px;background:#fffffff2;border:1px solid #c6d2e0;" +
      "border-radius:10px;padding:10px 12px;box-shadow:0 4px 18px #0002;font-size:13px",
  });
  panelEl.hidden = true;
  document.getElementById("viewport").append(panelEl);

  const active = () => state.tool === TOOL_ID;

  function ndcOf(event) {
    const rect = viewport.canvas.getBoundingClientRect();
    return new THREE.Vector2(
      ((event.clientX - rect.left) / rect.width) * 2 - 1,
      -((event.clientY - rect.top) / rect.height) * 2 + 1,
    );
  }

  /** The model face under the pointer that is not clipped away: point and outward normal. */
  function faceAt(event) {
    raycaster.setFromCamera(ndcOf(event), viewport.rig.camera);
    const hits = raycaster.intersectObjects(
      viewport.modelRoot.children.filter((r) => r.visible),
      true,
    );
    const cut = view.cut;
    for (const hit of hits) {
      if (!hit.face || !hit.object.isMesh || !isShown(hit.object)) continue;
      if (cut && cut.enabled) {
        const d = [0, 1, 2].reduce((s, i) => s + cut.normal[i] * (hit.point.getComponent(i) - cut.origin[i]), 0);
        if (d > 1e-6) continue; // clipped away: not what the user sees
      }
      const normal = hit.face.normal
        .clone()
        .applyMatrix3(new THREE.Matrix3().getNormalMatrix(hit.object.matrixWorld))
        .normalize();
      return { point: hit.point.toArray(), normal: normal.toArray() };
    }
    return null;
  }

  function modelSize() {
    const box = viewport.models.visibleBox();
    if (!box) return handleSize(0);
    return handleSize(Math.hypot(...box.max.map((v, i) => v - box.min[i])));
  }

  function placeHelper(target, normal, origin, withHandle) {
    const size = modelSize();
    target.square.scale.set(size, size, 1);
    target.group.children[1].scale.set(size, size, 1);
    target.group.position.set(...origin);
    target.group.quaternion.setFromUnitVectors(new THREE.Vector3(0, 0, 1), new THREE.Vector3(...normal));
    target.handle.scale.setScalar(Math.max(0.06, size * 0.018));
    target.handle.visible = withHandle;
    target.group.visible = true;
    viewport.requestRender();
  }

  function showHelper() {
    const cut = view.cut;
    if (active() && !placing && cut) placeHelper(helper, cut.normal, cut.origin, true);
    else helper.group.visible = false;
    viewport.requestRender();
  }

  function gridStep() {
    const s = model.doc.settings;
    return s.snap && Number.isFinite(s.grid) && s.grid > 0 ? s.grid : 0.1;
  }

  function button(label, action, extra = {}) {
    return h("button", { type: "button", dataset: { action: "section05-" + action }, ...extra }, label);
  }

  function renderPanel() {
    const cut = view.cut;
    if (!active()) {
      panelEl.hidden = !cut;
      if (!cut) return;
      panelEl.replaceChildren(
        h("strong", {}, cut.enabled ? "Corte activo" : "Corte oculto"),
        h(
          "div",
          { className: "row-actions" },
          button("Editar corte", "edit"),
          button(cut.enabled ? "Ocultar" : "Mostrar", "toggle"),
          button("Quitar", "remove"),
        ),
      );
      return;
    }
    panelEl.hidden = false;
    const step = placing || !cut ? STEP_PLACE : STEP_DRAG;
    const rows = [
      h("strong", { id: "section05-title" }, "Sección · " + step),
      h("p", { className: "note" }, placing || !cut ? HINT_PLACE : HINT_DRAG),
    ];
    if (cut && !placing) {
      rows.push(
        h(
          "div",
          { className: "row-actions" },
          button("Cambiar cara", "place"),
          button("Invertir lado", "flip"),
          button(cut.enabled ? "Ocultar" : "Mostrar", "toggle"),
          button("Quitar", "remove"),
        ),
        h(
          "div",
          { className: "row-actions" },
          button("Entrar " + gridStep() + " m", "inside", { title: "Mueve el corte hacia dentro del modelo" }),
          button("Salir " + gridStep() + " m", "outside", { title: "Mueve el corte hacia fuera del modelo" }),
        ),
        h(
          "div",
          { className: "field" },
          h("label", { htmlFor: "section05-offset" }, "Desplazar el corte (+ sale, − entra)"),
          h("input", { type: "text", id: "section05-offset", value: "0 m", attrs: { autocomplete: "off" } }),
        ),
        h("div", { className: "row-actions" }, button("Mover exacto", "offset")),
      );
    } else if (cut) {
      rows.push(h("div", { className: "row-actions" }, button("Volver al corte", "keep"), button("Quitar", "remove")));
    }
    panelEl.replaceChildren(...rows);
  }

  view.onChange(() => {
    renderPanel();
    showHelper();
  });

  function moveBy(distance) {
    view.set(offsetCut(view.cut, distance));
  }

  const actions = {
    place() {
      placing = true;
      renderPanel();
      showHelper();
    },
    keep() {
      placing = false;
      renderPanel();
      showHelper();
    },
    edit: () => toolbox.select(TOOL_ID),
    flip() {
      if (!view.cut) throw new Error("Coloca primero el plano sobre una cara.");
      view.set(invertCut(view.cut));
    },
    toggle() {
      if (!view.cut) throw new Error("Coloca primero el plano sobre una cara.");
      view.set({ ...view.cut, enabled: !view.cut.enabled });
    },
    remove() {
      view.set(null);
      placing = true;
      renderPanel();
      showHelper();
    },
    inside: () => moveBy(-gridStep()),
    outside: () => moveBy(gridStep()),
    offset() {
      if (!view.cut) throw new Error("Coloca primero el plano sobre una cara.");
      const field = document.getElementById("section05-offset");
      let metres;
      try {
        metres = parseMeasure(field.value, model.doc.units);
      } catch {
        throw new Error("La distancia del corte está fuera de rango.");
      }
      moveBy(metres);
    },
  };
  editor.commands.register(Object.fromEntries(Object.entries(actions).map(([name, fn]) => ["section05-" + name, fn])));
  // Enter in the offset field moves the cut, like its button.
  panelEl.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || event.target?.id !== "section05-offset") return;
    event.preventDefault();
    event.stopPropagation();
    editor.guard(() => actions.offset());
  });

  // Dragging the plane or its handle.
  function hitsHelper(event) {
    if (!helper.group.visible) return false;
    raycaster.setFromCamera(ndcOf(event), viewport.rig.camera);
    raycaster.layers.enableAll();
    const hit = raycaster.intersectObjects([helper.square, helper.handle], false).length > 0;
    raycaster.layers.set(PICK_LAYER);
    return hit;
  }

  /** Screen image (pixels) of one metre along the cut's normal at its origin. */
  function normalOnScreen(cut) {
    const rect = viewport.canvas.getBoundingClientRect();
    const camera = viewport.rig.camera;
    const a = new THREE.Vector3(...cut.origin).project(camera);
    const b = new THREE.Vector3(...cut.origin.map((c, i) => c + cut.normal[i])).project(camera);
    return [((b.x - a.x) / 2) * rect.width, (-(b.y - a.y) / 2) * rect.height];
  }

  editor.pointer.claim(() => drag !== null);
  viewport.canvas.addEventListener(
    "pointerdown",
    (event) => {
      if (drag) {
        // A second finger ends the drag where it started.
        cancelDrag();
        return;
      }
      if (!active() || placing || event.button !== 0 || !view.cut || !hitsHelper(event)) return;
      drag = {
        id: event.pointerId,
        x: event.clientX,
        y: event.clientY,
        start: view.cut,
        screen: normalOnScreen(view.cut),
      };
      view.setDragging(true);
      viewport.canvas.setPointerCapture?.(event.pointerId);
      event.preventDefault();
      event.stopImmediatePropagation();
    },
    { capture: true },
  );
  viewport.canvas.addEventListener("pointermove", (event) => {
    if (!drag || event.pointerId !== drag.id) return;
    const snap = model.doc.settings.snap ? gridStep() : 0;
    const d = dragDistance([event.clientX - drag.x, event.clientY - drag.y], drag.screen, snap);
    editor.guard(() => view.set(offsetCut(drag.start, d)));
  });
  const endDrag = (event) => {
    if (!drag || event.pointerId !== drag.id) return;
    drag = null;
    view.setDragging(false);
  };
  viewport.canvas.addEventListener("pointerup", endDrag);
  viewport.canvas.addEventListener("pointercancel", endDrag);

  function cancelDrag() {
    if (!drag) return;
    const start = drag.start;
    drag = null;
    view.setDragging(false);
    view.set(start);
  }
  events.on("escape", cancelDrag);

  toolbox.register({
    id: TOOL_ID,
    label: "Corte interactivo",
    icon: "✂",
    hint: HINT_PLACE,
    activate() {
      placing = !view.cut;
      renderPanel();
      showHelper();
      chrome.setStatus("Sección · " + (placing ? STEP_PLACE : STEP_DRAG));
    },
    deactivate() {
      cancelDrag();
      hover.group.visible = false;
      placing = true;
      renderPanel();
      showHelper();
    },
    cancel() {
      hover.group.visible = false;
    },
    onPointerMove(event) {
      if (!placing || drag) {
        hover.group.visible = false;
        return;
      }
      const face = faceAt(event);
      if (face) placeHelper(hover, face.normal, face.point, false);
      else if (hover.group.visible) {
        hover.group.visible = false;
        viewport.requestRender();
      }
    },
    onClick({ event }) {
      if (!placing) return;
      const face = faceAt(event);
      if (!face) {
        chrome.setStatus("Toca una cara del modelo para colocar el corte.");
        return;
      }
      hover.group.visible = false;
      placing = false;
      view.set(cutOnFace(face.normal, face.point));
      chrome.setStatus("Sección · " + STEP_DRAG);
    },
  });

  events.on("loaded", () => {
    placing = active() ? !view.cut : true;
    renderPanel();
    showHelper();
  });
  window.addEventListener("pagehide", () => view.flush());
  return view;
}
