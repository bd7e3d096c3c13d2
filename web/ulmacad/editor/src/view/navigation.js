// Pointer input of the stage: wheel zoom about the pointer, two-finger pinch, panning with the
// middle button (the tool is kept) or with the left button while the active tool says its drag
// pans the view, the coordinate read-out, and the dispatch of everything else to the core's
// pointer events, where the command session hands them to the active tool.
import { MODEL_SPACE } from "../core/layouts.js";
import { WHEEL_ZOOM_IN, WHEEL_ZOOM_OUT, clampZoom, panBy, toDrawing, zoomAt } from "../core/view-state.js";

/** Read-out text "X … m · Y … m · Z 0.000" (6 decimals above 500 pixels per unit). */
export function coordinateText(point, units, zoom) {
  const d = zoom > 500 ? 6 : 3;
  return `X ${point.x.toFixed(d)} ${units} · Y ${point.y.toFixed(d)} ${units} · Z ${(0).toFixed(3)}`;
}

export function installNavigation(core, { target, readout }) {
  const view = core.view;
  let leftButtonPans = false; // the active tool's `dragPansView`
  core.on("toolchange", (_name, _options, tool) => {
    leftButtonPans = !!(tool && tool.dragPansView);
  });
  const touches = new Map(); // pointerId → {x, y}
  let pinch = null;
  let drag = null; // {id, x, y, temporary}

  const local = (event) => {
    const rect = target.getBoundingClientRect();
    return { sx: event.clientX - rect.left, sy: event.clientY - rect.top };
  };
  const inModel = () => (core.doc.activeLayout || MODEL_SPACE) === MODEL_SPACE;

  function cadEvent(event) {
    const { sx, sy } = local(event);
    const p = toDrawing(view, sx, sy);
    return {
      sx,
      sy,
      x: p.x,
      y: p.y,
      button: event.button,
      buttons: event.buttons,
      shiftKey: event.shiftKey,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
      pointerType: event.pointerType || "mouse",
      detail: event.detail,
      original: event,
    };
  }

  function updateReadout(ev) {
    if (!readout) return;
    const text = coordinateText(ev, core.doc.units, view.zoom);
    const extra = core.readoutText({ x: ev.x, y: ev.y }, core.doc.units);
    readout.textContent = extra ? `${text} ${extra}` : text;
  }

  function startPan(event, temporary) {
    drag = { id: event.pointerId, x: event.clientX, y: event.clientY, temporary };
    target.setPointerCapture?.(event.pointerId);
    if (temporary) core.setStatus("PAN temporal · arrastra con la rueda presionada");
  }

  function pinchState() {
    const [a, b] = [...touches.values()];
    const mid = { sx: (a.sx + b.sx) / 2, sy: (a.sy + b.sy) / 2 };
    return { dist: Math.hypot(a.sx - b.sx, a.sy - b.sy) || 1, mid };
  }

  target.addEventListener("pointerdown", (event) => {
    if (!inModel()) return;
    target.focus({ preventScroll: true });
    if (event.pointerType === "touch") {
      touches.set(event.pointerId, local(event));
      if (touches.size === 2) {
        const s = pinchState();
        pinch = { zoom: view.zoom, dist: s.dist, anchor: toDrawing(view, s.mid.sx, s.mid.sy) };
        drag = null;
        return;
      }
      if (touches.size > 2) return;
    }
    if (event.button === 1) {
      event.preventDefault();
      startPan(event, true);
      return;
    }
    if (event.button === 0 && leftButtonPans) {
      startPan(event, false);
      return;
    }
    core.emit("pointerdown", cadEvent(event));
  });

  target.addEventListener("pointermove", (event) => {
    const ev = cadEvent(event);
    updateReadout(ev);
    if (event.pointerType === "touch" && touches.has(event.pointerId)) {
      touches.set(event.pointerId, local(event));
      if (pinch && touches.size === 2) {
        const s = pinchState();
        view.zoom = clampZoom((pinch.zoom * s.dist) / pinch.dist);
        // keep the drawing point first under the fingers' midpoint under the current midpoint
        view.offset.x = s.mid.sx - view.width / 2 - pinch.anchor.x * view.zoom;
        view.offset.y = s.mid.sy - view.height / 2 + pinch.anchor.y * view.zoom;
        core.emit("viewchange");
        return;
      }
    }
    if (drag && drag.id === event.pointerId) {
      panBy(view, event.clientX - drag.x, event.clientY - drag.y);
      drag.x = event.clientX;
      drag.y = event.clientY;
      core.emit("viewchange");
      return;
    }
    if (!inModel()) return;
    core.emit("pointermove", ev);
  });

  const end = (event) => {
    if (event.pointerType === "touch") {
      touches.delete(event.pointerId);
      if (touches.size < 2) pinch = null;
    }
    if (drag && drag.id === event.pointerId) {
      if (drag.temporary) core.setStatus("PAN finalizado · herramienta anterior conservada");
      drag = null;
      core.emit("viewchange");
      return;
    }
    if (!inModel()) return;
    // a cancelled pointer ends a drag without its release: the tool drops what the drag began
    if (event.type === "pointercancel") core.emit("pointercancel", cadEvent(event));
    else core.emit("pointerup", cadEvent(event));
  };
  target.addEventListener("pointerup", end);
  target.addEventListener("pointercancel", end);

  target.addEventListener("pointerleave", () => core.emit("pointerleave"));

  target.addEventListener(
    "wheel",
    (event) => {
      event.preventDefault();
      if (!inModel() || event.deltaY === 0) return;
      const { sx, sy } = local(event);
      zoomAt(view, sx, sy, event.deltaY < 0 ? WHEEL_ZOOM_IN : WHEEL_ZOOM_OUT);
      core.emit("viewchange");
      core.emit("pointermove", cadEvent(event));
    },
    { passive: false },
  );

  target.addEventListener("dblclick", (event) => {
    if (!inModel()) return;
    core.emit("dblclick", cadEvent(event));
  });

  target.addEventListener("contextmenu", (event) => {
    event.preventDefault();
    core.emit("contextmenu", cadEvent(event));
  });

  // the middle button must not start the browser's autoscroll
  target.addEventListener("mousedown", (event) => {
    if (event.button === 1) event.preventDefault();
  });
}
