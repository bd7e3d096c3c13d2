// The first-person tool `look` ("Ojito"): tap a point of the model (or enter at the orbit centre)
// and stand there at eye height; drag to look around, walk with W A S D or the arrows.
import * as THREE from "three";
import { parseMeasure } from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { PICK_LAYER } from "../../shell/scene-batches.js";
import { ARROW_STEP, DEFAULT_EYE_HEIGHT, checkEyeHeight } from "../camera-record.js";

export function installFirstPerson(editor) {
  const { toolbox, viewport, state, commands, chrome, model } = editor;
  const rig = viewport.rig;
  const raycaster = new THREE.Raycaster();
  raycaster.layers.set(PICK_LAYER);
  let eyeHeight = DEFAULT_EYE_HEIGHT;
  let placing = true;
  let turning = null;

  const panelEl = h("section", {
    id: "look-panel",
    attrs: { "aria-label": "Ojito" },
    style:
      "position:absolute;right:12px;bottom:12px;z-index:5;max-width:300px;background:#fffffff2;border:1px solid #c6d2e0;" +
      "border-radius:10px;padding:10px 12px;box-shadow:0 4px 18px #0002;font-size:13px",
  });
  panelEl.hidden = true;
  document.getElementById("viewport").append(panelEl);

  const active = () => state.tool === "look";

  function readHeight() {
    const field = document.getElementById("look-height");
    if (!field) return eyeHeight;
    let value;
    try {
      value = parseMeasure(field.value, model.doc.units);
    } catch {
      value = NaN;
    }
    eyeHeight = checkEyeHeight(value);
    return eyeHeight;
  }

  function render() {
    if (!active()) {
      panelEl.hidden = true;
      return;
    }
    panelEl.hidden = false;
    const inside = Boolean(rig.firstPerson);
    const arrow = (label, action) => h("button", { type: "button", dataset: { action }, title: label }, label);
    panelEl.replaceChildren(
      h("strong", {}, inside ? "Ojito · recorrido" : "Ojito · toca un punto del modelo"),
      h(
        "p",
        { className: "note" },
        inside
          ? "Arrastra para mirar. W A S D o flechas para caminar (Mayús: más rápido)."
          : "El ojo se coloca a la altura indicada sobre el punto que toques.",
      ),
      h(
        "div",
        { className: "field" },
        h("label", { htmlFor: "look-height" }, "Altura del ojo"),
        h("input", { type: "text", id: "look-height", value: eyeHeight + " m", attrs: { autocomplete: "off" } }),
      ),
      h(
        "div",
        { className: "row-actions" },
        h("button", { type: "button", dataset: { action: "look-center52" } }, "Entrar al centro"),
        h("button", { type: "button", dataset: { action: "look-place" } }, "Reubicar ojo"),
        h("button", { type: "button", dataset: { action: "look-exit" } }, "Volver al modelo"),
      ),
      inside
        ? h(
            "div",
            { className: "row-actions", id: "look-arrows" },
            arrow("↑ Avanzar", "walk-forward"),
            arrow("↓ Retroceder", "walk-back"),
            arrow("← Izquierda", "walk-left"),
            arrow("→ Derecha", "walk-right"),
          )
        : null,
    );
  }

  function enterAt(point) {
    const height = readHeight();
    rig.enterFirstPerson([point[0], point[1], point[2] + height]);
    placing = false;
    viewport.requestRender();
    chrome.setStatus("Ojito · recorrido");
    render();
  }

  function step(forward, right) {
    if (!rig.firstPerson) throw new Error("Toca primero un punto del modelo para entrar.");
    rig.stepEye(forward, right, ARROW_STEP);
    viewport.requestRender();
  }

  commands.register({
    "look-place": () => {
      if (!active()) toolbox.select("look");
      placing = true;
      chrome.setStatus("Ojito · toca un punto del modelo");
    },
    "look-center52": () => {
      if (!active()) toolbox.select("look");
      if (rig.firstPerson) return; // already inside: the eye stays where it walked to
      enterAt(rig.controls.target.toArray());
    },
    "look-exit": () => {
      rig.leaveFirstPerson();
      toolbox.select("orbit");
      viewport.requestRender();
    },
    "walk-forward": () => step(1, 0),
    "walk-back": () => step(-1, 0),
    "walk-left": () => step(0, -1),
    "walk-right": () => step(0, 1),
  });

  // Dragging turns the eye.
  const canvas = viewport.canvas;
  editor.pointer.claim(() => Boolean(turning?.moved));
  canvas.addEventListener("pointerdown", (event) => {
    if (!active() || !rig.firstPerson || event.button !== 0) return;
    turning = { id: event.pointerId, x: event.clientX, y: event.clientY, moved: false };
  });
  canvas.addEventListener("pointermove", (event) => {
    if (!turning || event.pointerId !== turning.id) return;
    const dx = event.clientX - turning.x;
    const dy = event.clientY - turning.y;
    if (!dx && !dy) return;
    turning.x = event.clientX;
    turning.y = event.clientY;
    turning.moved = true;
    rig.turnEye(dx, dy);
    viewport.requestRender();
  });
  const stopTurning = (event) => {
    if (turning && event.pointerId === turning.id) setTimeout(() => (turning = null), 0);
  };
  canvas.addEventListener("pointerup", stopTurning);
  canvas.addEventListener("pointercancel", stopTurning);

  toolbox.register({
    id: "look",
    label: "Ojito",
    icon: "👁",
    hint: "Toca un punto del modelo para mirar desde ahí. Arrastra para girar; W A S D o flechas para caminar.",
    activate() {
      placing = !rig.firstPerson;
      render();
    },
    deactivate() {
      if (rig.firstPerson) {
        rig.leaveFirstPerson();
        viewport.requestRender();
      }
      placing = true;
      render();
    },
    onClick({ event }) {
      if (!placing && rig.firstPerson) return;
      const rect = canvas.getBoundingClientRect();
      const ndc = new THREE.Vector2(
        ((event.clientX - rect.left) / rect.width) * 2 - 1,
        -((event.clientY - rect.top) / rect.height) * 2 + 1,
      );
      raycaster.setFromCamera(ndc, rig.camera);
      const hit = raycaster
        .intersectObjects(
          viewport.modelRoot.children.filter((r) => r.visible),
          true,
        )
        .find((x) => {
          for (let n = x.object; n; n = n.parent) if (!n.visible) return false;
          return true;
        });
      if (!hit) {
        chrome.setStatus("Toca un punto del modelo o usa «Entrar al centro».");
        return;
      }
      enterAt(hit.point.toArray());
    },
  });
  editor.events.on("tool", render);
}
