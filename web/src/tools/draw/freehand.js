// "Mano alzada": pressing starts a stroke at the plane point under the pointer; each move of at
// least 4 px on screen adds a point (up to 600); releasing adds the last point and creates the line
// when it has two. A second finger cancels the stroke.
import { freehandLine } from "../../geometry/planar/draw-objects.js";
import { placeObjects } from "./place.js";

const STEP_PX = 4;
const MAX_POINTS = 600;

export function freehandTool(editor, input) {
  let stroke = null; // {points, screen: [x, y]}

  function cancel() {
    if (stroke) editor.viewport.rig.controls.enabled = true;
    stroke = null;
    input.clearPreview();
    input.hideMark();
  }

  function pointAt(event, first) {
    return input.pick(event, "freehand50", {
      pending: first ? [] : [stroke.points[0]],
      constrain: false,
      loose: !first,
    });
  }

  return {
    id: "freehand50",
    label: "Mano alzada",
    icon: "✎",
    hint: "Pulsa y arrastra para trazar a mano alzada en el plano de trabajo.",
    drawing: true,
    activate: cancel,
    deactivate: cancel,
    cancel,
    onMultiTouch: cancel,
    onPointerDown({ event }) {
      const r = pointAt(event, true);
      if (!r.point) {
        editor.toast(r.message);
        return;
      }
      stroke = { points: [r.point], screen: [event.clientX, event.clientY] };
      // A finger drawing the stroke does not also turn the view.
      editor.viewport.rig.controls.enabled = false;
      editor.viewport.canvas.setPointerCapture?.(event.pointerId);
    },
    onPointerMove(event) {
      if (!stroke) {
        input.pick(event, "freehand50");
        return;
      }
      if (Math.hypot(event.clientX - stroke.screen[0], event.clientY - stroke.screen[1]) < STEP_PX) return;
      if (stroke.points.length >= MAX_POINTS) return;
      const r = pointAt(event, false);
      if (!r.point) return;
      stroke.points.push(r.point);
      stroke.screen = [event.clientX, event.clientY];
      input.showPreview([{ points: stroke.points }]);
    },
    onPointerUp({ event }) {
      if (!stroke) return;
      const current = stroke;
      const r = pointAt(event, false);
      const last = current.points[current.points.length - 1];
      if (r.point && current.points.length < MAX_POINTS && Math.hypot(...r.point.map((v, k) => v - last[k])) > 0) {
        current.points.push(r.point);
      }
      cancel();
      if (current.points.length < 2) return;
      placeObjects(editor, [freehandLine(current.points)]);
      editor.toast("Trazo creado en el plano de trabajo.");
    },
  };
}
