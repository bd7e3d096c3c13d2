// Editing the control points of a smooth curve (a `line` with a `curve16` spline): moving one to a
// world point, inserting one after another, removing one. Each edit gives a new line whose points
// are sampled again from the record, checked by the same rule as the document (3–64 controls,
// consecutive controls apart), so a refused edit leaves the line as it was. Pure.
import * as THREE from "three";
import { curvePoints, normaliseCurve } from "../../model/index.js";

export const CURVE_EDIT_LABEL = "Editar curva";
export const NOT_A_CURVE = "Selecciona una sola curva suave para editar sus puntos de control.";
export const NO_CONTROL = "Elige un punto de control.";

/** The line's frame: local → world. */
function frameOf(line) {
  return new THREE.Matrix4().compose(
    new THREE.Vector3(...(line.pos ?? [0, 0, 0])),
    new THREE.Quaternion().setFromEuler(new THREE.Euler(...(line.rot ?? [0, 0, 0]), "XYZ")),
    new THREE.Vector3(...(line.scale ?? [1, 1, 1])),
  );
}

/** The line's spline record, or a failure when it is not an editable smooth curve. */
export function splineOf(line) {
  const record = line?.type === "line" ? line.params?.curve16 : null;
  if (record?.kind !== "spline") throw new Error(NOT_A_CURVE);
  return record;
}

/** A copy of an arc line with new arc values (radius, start, angle, segments), sampled again and checked. */
export function withArc(line, values) {
  const record = line?.type === "line" ? line.params?.curve16 : null;
  if (record?.kind !== "arc") throw new Error("Selecciona un arco.");
  const next = normaliseCurve({ ...record, ...values });
  const copy = structuredClone(line);
  copy.params.curve16 = next;
  copy.params.points = curvePoints(next);
  return copy;
}

/** The control points in world coordinates. */
export function worldControls(line) {
  const m = frameOf(line);
  return splineOf(line).controls.map((p) => new THREE.Vector3(...p).applyMatrix4(m).toArray());
}

/** A copy of the line with these controls (in its own frame), sampled again and checked. */
export function withControls(line, controls) {
  const record = normaliseCurve({ ...splineOf(line), controls });
  const copy = structuredClone(line);
  copy.params.curve16 = record;
  copy.params.points = curvePoints(record);
  return copy;
}

function requireIndex(line, index) {
  const controls = splineOf(line).controls;
  if (!Number.isInteger(index) || index < 0 || index >= controls.length) throw new Error(NO_CONTROL);
  return controls;
}

/** Control `index` moved to a world point. */
export function moveControl(line, index, worldPoint) {
  const controls = requireIndex(line, index).map((p) => p.slice());
  const m = frameOf(line);
  if (Math.abs(m.determinant()) < 1e-12) throw new Error("La escala de la curva no permite editar sus puntos.");
  const local = new THREE.Vector3(...worldPoint).applyMatrix4(m.invert());
  controls[index] = local.toArray();
  return withControls(line, controls);
}

/** A new control halfway to the next one (before the last one when `index` is the last). */
export function insertControl(line, index) {
  const controls = requireIndex(line, index).map((p) => p.slice());
  const at = Math.min(index, controls.length - 2);
  const mid = controls[at].map((v, k) => (v + controls[at + 1][k]) / 2);
  controls.splice(at + 1, 0, mid);
  return withControls(line, controls);
}

/** The curve without control `index`. */
export function removeControl(line, index) {
  const controls = requireIndex(line, index).map((p) => p.slice());
  controls.splice(index, 1);
  return withControls(line, controls);
}
