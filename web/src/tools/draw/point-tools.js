// The drawing tools that collect points: each is a small state machine, idle (no pending point) →
// collecting points (the preview follows the pointer) → created (the object is placed, pending
// points are cleared). The driver feeds clicks, moves, Enter ("finish") and typed measures
// ("Medidas exactas") into the tool's spec; the specs only say what the points make.
import { polygonClick } from "../../geometry/planar/point-rule.js";
import { fromPlane, toPlane, fixedPlane } from "../../geometry/planar/working-plane.js";
import { activeLevel, placeObjects } from "./place.js";

/**
 * A tool spec:
 *   id, label, hint, icon
 *   count: points that complete the tool (two-point tools), or `open` for tools ended by Enter
 *   min: points an open tool needs to finish; max: most points it takes (with its message)
 *   closes: a click near the first vertex finishes (polygon)
 *   make(points, ctx): the new objects, or null when the tool did its work itself
 *   preview(points, live, ctx): preview lines while collecting
 *   exact(points, ctx): opens the dialog of "Medidas exactas"
 *   after: "select" to return to the selection tool once created
 * ctx: {plane, editor, input, level}
 */
export function createPointTool(editor, input, spec) {
  const { state, toast } = editor;
  let live = null; // the point under the pointer while collecting

  const ctx = () => ({ plane: input.plane || fixedPlane("xy"), editor, input, level: activeLevel(editor.model.doc) });

  function reset() {
    live = null;
    input.clearPreview();
    input.hideMark();
    stepHint();
  }

  /** The hint of the next step, for tools that say one per point. */
  function stepHint() {
    if (!spec.stepHints) return;
    const text = spec.stepHints[Math.min(state.pendingPoints.length, spec.stepHints.length - 1)];
    const el = typeof document !== "undefined" ? document.getElementById("tool-hint") : null;
    if (el) el.textContent = text;
  }

  function refreshPreview() {
    stepHint();
    const pending = state.pendingPoints;
    if (!pending.length || !spec.preview) {
      input.clearPreview();
      return;
    }
    input.showPreview(spec.preview(pending, live, ctx()));
  }

  /** Makes and places the objects from `points`. */
  function complete(points) {
    commit(spec.make(points, ctx()));
  }

  /** Places what the tool made (objects, or a record saying how) and starts the tool again. */
  function commit(made) {
    if (made) {
      const list = Array.isArray(made.objects) ? made.objects : [made.object ?? made];
      placeObjects(editor, list, { keepMaterial: made.keepMaterial, label: made.label, split: made.split });
      if (made.toast) toast(made.toast);
      if (made.openProperties) editor.panel.open("properties");
    }
    state.pendingPoints = [];
    reset();
    input.resetPlane();
    if (spec.after === "select") editor.toolbox.select("select");
  }

  function addPoint(point) {
    const pending = state.pendingPoints;
    if (spec.closes && polygonClick(pending, point) === "close") {
      complete(pending.slice());
      return;
    }
    if (spec.max && pending.length >= spec.max) throw new Error(spec.maxMessage);
    if (spec.accept) spec.accept(pending, point, ctx());
    pending.push(point);
    if (spec.count && pending.length >= spec.count) {
      try {
        complete(pending.slice());
      } catch (err) {
        pending.pop(); // the failing point can be clicked again
        refreshPreview();
        throw err;
      }
      return;
    }
    refreshPreview();
  }

  return {
    id: spec.id,
    label: spec.label,
    hint: spec.hint,
    icon: spec.icon,
    drawing: true,
    finishLabel: spec.finishLabel,
    exactAvailable: Boolean(spec.exact),
    activate() {
      input.resetPlane();
      reset();
    },
    deactivate: reset,
    cancel() {
      state.pendingPoints = [];
      reset();
      input.resetPlane();
    },
    onPointerMove(event) {
      const r = input.pick(event, spec.id);
      live = r.point;
      if (state.pendingPoints.length) refreshPreview();
    },
    onClick({ event }) {
      const r = input.pick(event, spec.id, { commit: true });
      if (!r.point) {
        toast(r.message);
        return;
      }
      addPoint(r.point);
    },
    /** Places a shape typed in "Medidas exactas" like a drawn one. */
    placeMade(object) {
      commit(object);
    },
    /** Typed points (tests and remote tools): the same road as a click. */
    typedPoint(point) {
      addPoint(point.slice(0, 3));
    },
    finish() {
      const pending = state.pendingPoints;
      if (spec.count) {
        // A two-point tool with a previewed second point is completed with it.
        if (pending.length === spec.count - 1 && live) addPoint(live);
        return;
      }
      if (pending.length >= (spec.min ?? 2)) complete(pending.slice());
      else if (spec.tooFew) toast(spec.tooFew);
    },
    exact() {
      if (!state.pendingPoints.length) {
        toast("Toca primero el punto de inicio.");
        return;
      }
      if (!spec.exact) throw new Error("Esta herramienta no admite medidas exactas.");
      spec.exact(state.pendingPoints.slice(), ctx(), (points) => {
        for (const p of points) addPoint(p);
      });
    },
    reset,
  };
}

/** The point at distance `length` from `a` in the plane, at `angle` degrees from its u axis. */
export function pointAtLength(plane, a, length, angleDegrees) {
  const t = (angleDegrees * Math.PI) / 180;
  const frame = { ...plane, origin: a };
  return fromPlane(frame, [length * Math.cos(t), length * Math.sin(t)]);
}

/** The angle (degrees) of the segment a → b in the plane, 0 when they coincide. */
export function angleInPlane(plane, a, b) {
  if (!b) return 0;
  const [u, v] = toPlane({ ...plane, origin: a }, b);
  if (Math.hypot(u, v) < 1e-12) return 0;
  return (Math.atan2(v, u) * 180) / Math.PI;
}
