// Undo and redo: stacks of whole copies of the entity list (units, layouts and viewports are not
// part of a step). A step is a frozen record {label, records}: `records` holds frozen copies of the
// entities; a record unchanged since the step before shares that step's copy, so a 100-step
// history of a large drawing costs memory only for what changed.
//
// `history.current` holds the frozen copies in step with the live list as of the last capture, or
// null once the owner has reported a change (`markStale`). Capturing the state before a change
// then costs a copy of one array of references instead of a comparison of every record, and the
// comparison itself (`syncCopies`) runs after the change is on screen. Restoring hands out fresh,
// mutable copies only of the records that differ from the live ones.
import { sameJson } from "./entity-records.js";

export const UNDO_LIMIT = 100;

export function deepFreeze(value) {
  if (value && typeof value === "object") {
    Object.freeze(value);
    for (const key in value) deepFreeze(value[key]);
  }
  return value;
}

export function createHistory(limit = UNDO_LIMIT) {
  return { undo: [], redo: [], limit, copies: new WeakMap(), current: null };
}

/** The live list may have changed: the copies in `current` no longer describe it. */
export function markStale(history) {
  history.current = null;
}

/**
 * Brings `history.current` in step with `objects`: a record unchanged since its last copy keeps
 * it, any other gets a new frozen copy. Returns the indices of the records copied afresh, which
 * `history.onFresh` also hears (painting caches keyed by index follow them).
 */
export function syncCopies(history, objects) {
  const copies = new Array(objects.length);
  const fresh = [];
  for (let i = 0; i < objects.length; i++) {
    const live = objects[i];
    let copy = live && typeof live === "object" ? history.copies.get(live) : undefined;
    if (!copy || !sameJson(live, copy)) {
      copy = deepFreeze(JSON.parse(JSON.stringify(live)));
      if (live && typeof live === "object") history.copies.set(live, copy);
      fresh.push(i);
    }
    copies[i] = copy;
  }
  history.current = Object.freeze(copies);
  if (fresh.length && typeof history.onFresh === "function") history.onFresh(fresh);
  return fresh;
}

/** The copies of the live list, compared afresh only when a change was reported since. */
export function currentCopies(history, objects) {
  if (!history.current || history.current.length !== objects.length) syncCopies(history, objects);
  return history.current;
}

/**
 * A frozen step for `objects`, sharing the copies of records unchanged since the last step.
 * `label` names the change the step takes back ("Línea creada", "Dibujo nuevo").
 */
export function captureStep(history, objects, label = "") {
  return Object.freeze({ label: String(label), records: currentCopies(history, objects) });
}

/**
 * Mutable records for a step, remembered so the next capture can share its copies again. With
 * `live` (the list that `history.current` describes, unchanged since), a record whose copy both
 * lists share is handed back as it is; the others are copied. Without it every record is copied
 * (a failed change may have altered any live record).
 */
export function restoreStep(history, { records: step }, live = null) {
  const shared = new Map();
  const current = history.current;
  if (live && current && current.length === live.length) {
    // the lists usually differ in one stretch: match the ends by identity, map the middle
    let head = 0;
    while (head < step.length && head < current.length && step[head] === current[head]) head++;
    let tail = 0;
    while (
      tail < step.length - head &&
      tail < current.length - head &&
      step[step.length - 1 - tail] === current[current.length - 1 - tail]
    )
      tail++;
    const objects = new Array(step.length);
    const used = new Set();
    for (let i = 0; i < head; i++) objects[i] = live[i];
    for (let i = 0; i < tail; i++) objects[step.length - 1 - i] = live[live.length - 1 - i];
    for (let k = head; k < current.length - tail; k++) if (!shared.has(current[k])) shared.set(current[k], live[k]);
    for (let i = head; i < step.length - tail; i++) {
      const record = shared.get(step[i]);
      objects[i] = record && !used.has(record) ? record : fresh(history, step[i]);
      if (record) used.add(record);
    }
    history.current = step;
    return objects;
  }
  const objects = JSON.parse(JSON.stringify(step));
  objects.forEach((record, i) => {
    if (record && typeof record === "object") history.copies.set(record, step[i]);
  });
  history.current = step;
  return objects;
}

function fresh(history, copy) {
  const record = JSON.parse(JSON.stringify(copy));
  if (record && typeof record === "object") history.copies.set(record, copy);
  return record;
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
  return restoreStep(history, step, objects);
}

/** Mirror image of undoStep. */
export function redoStep(history, objects) {
  if (!history.redo.length) return null;
  const step = history.redo.pop();
  history.undo.push(captureStep(history, objects, step.label));
  return restoreStep(history, step, objects);
}
