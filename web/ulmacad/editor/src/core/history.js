// Undo and redo: stacks of whole copies of the entity list (units, layouts and viewports are not
// part of a step). A step keeps frozen copies of the records; a record unchanged since the step
// before shares that step's copy, so a 100-step history of a large drawing costs memory only for
// what changed. Restoring always hands out fresh, mutable copies.
import { sameJson } from "./entity-records.js";

export const UNDO_LIMIT = 100;

function deepFreeze(value) {
  if (value && typeof value === "object") {
    Object.freeze(value);
    for (const key in value) deepFreeze(value[key]);
  }
  return value;
}

export function createHistory(limit = UNDO_LIMIT) {
  return { undo: [], redo: [], limit, copies: new WeakMap() };
}

/**
 * A frozen step for `objects`, sharing the copies of records unchanged since the last step.
 * `label` names the change the step takes back ("Línea creada", "Dibujo nuevo").
 */
export function captureStep(history, objects, label = "") {
  const step = new Array(objects.length);
  for (let i = 0; i < objects.length; i++) {
    const live = objects[i];
    let copy = live && typeof live === "object" ? history.copies.get(live) : undefined;
    if (!copy || !sameJson(live, copy)) {
      copy = deepFreeze(JSON.parse(JSON.stringify(live)));
      if (live && typeof live === "object") history.copies.set(live, copy);
    }
    step[i] = copy;
  }
  Object.defineProperty(step, "label", { value: String(label) });
  return Object.freeze(step);
}

/** Mutable copies of a step's records, remembered so the next capture can share them again. */
export function restoreStep(history, step) {
  const objects = JSON.parse(JSON.stringify(step));
  objects.forEach((live, i) => {
    if (live && typeof live === "object") history.copies.set(live, step[i]);
  });
  return objects;
}

function pushTrimmed(stack, step, limit) {
  stack.push(step);
  if (stack.length > limit) stack.splice(0, stack.length - limit);
}

/** Pushes a captured step on undo, drops the oldest beyond the limit, empties redo. */
export function pushStep(history, step) {
  pushTrimmed(history.undo, step, history.limit);
  history.redo.length = 0;
}

/** Pops the newest undo step into a new entity list, pushing the current one on redo; null when empty. */
export function undoStep(history, objects) {
  if (!history.undo.length) return null;
  const step = history.undo.pop();
  history.redo.push(captureStep(history, objects, step.label));
  return restoreStep(history, step);
}

/** Mirror image of undoStep. */
export function redoStep(history, objects) {
  if (!history.redo.length) return null;
  const step = history.redo.pop();
  history.undo.push(captureStep(history, objects, step.label));
  return restoreStep(history, step);
}
