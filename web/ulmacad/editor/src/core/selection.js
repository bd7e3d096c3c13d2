// Selection of the open page: `selected` is the primary index (−1 for none) and `selectedSet`
// the further indices. Indices are positions in `objects`, valid only until the list changes.
import { entityLayer } from "./layer-state.js";

/** `editingBlockId`: the group being edited, whose members are picked one by one. */
export function createSelection() {
  return { selected: -1, selectedSet: new Set(), editingBlockId: null };
}

/** Ascending union of the primary and further indices that exist in a list of `count` entities. */
export function selectedItems(selection, count) {
  const all = new Set(selection.selectedSet);
  if (selection.selected >= 0) all.add(selection.selected);
  return [...all].filter((i) => Number.isInteger(i) && i >= 0 && i < count).sort((a, b) => a - b);
}

export function clearSelection(selection) {
  selection.selected = -1;
  selection.selectedSet.clear();
}

/**
 * Sets the selection to `indices` (added to the current one when `additive`), widening it to the
 * visible, unlocked members of every group touched, except the group being edited.
 */
export function applySelection(selection, objects, indices, additive = false, options = {}) {
  const { hiddenLayers = new Set(), lockedLayers = new Set(), editingBlockId = null } = options;
  const result = new Set(additive ? selectedItems(selection, objects.length) : []);
  const groups = new Set();
  for (const index of indices || []) {
    if (!Number.isInteger(index) || index < 0 || index >= objects.length) continue;
    result.add(index);
    const groupId = objects[index].groupId;
    if (typeof groupId === "string" && groupId !== "" && groupId !== editingBlockId) groups.add(groupId);
  }
  if (groups.size) {
    objects.forEach((entity, i) => {
      if (!groups.has(entity.groupId)) return;
      const layer = entityLayer(entity);
      if (!hiddenLayers.has(layer) && !lockedLayers.has(layer)) result.add(i);
    });
  }
  selection.selectedSet = result;
  let highest = -1;
  for (const i of result) if (i > highest) highest = i;
  selection.selected = highest;
  return selectedItems(selection, objects.length);
}

/** A fresh group id: "bloque-" + time in base 36 + "-" + 8 random base-36 characters. */
export function newGroupId(now = Date.now(), random = Math.random) {
  let tail = "";
  while (tail.length < 8) tail += Math.floor(random() * 36).toString(36);
  return `bloque-${now.toString(36)}-${tail}`;
}
