// What a change did to the entity list, worked out from the identity of the records before and
// after it, so that caches kept per index (painting boxes, styles) follow the records instead of
// being rebuilt: records before `start` stayed where they were; the stretch [start, oldEnd) of the
// old list became [start, newEnd) of the new one, where `from[k]` tells the old index of the record
// at start + k (−1 for a record that is new there); records at or past `oldEnd` moved by
// newEnd − oldEnd. Identity says nothing of a record changed in place: `touched` lists the indices
// (of the new list) that may have been, and `whole` says that anything may have changed. `before`
// keeps the old list's references (the list itself is usually changed in place).

/**
 * @param {object[]} before  the list's records before the change (a copy of the references)
 * @param {object[]} after   the list after it
 * @param {Iterable<number>} [touched]  indices of the new list whose records may have changed in place
 * @param {Iterable<number>} [touchedBefore]  the same, as indices of the old list
 */
export function listChange(before, after, touched = [], touchedBefore = []) {
  const n0 = before.length;
  const n1 = after.length;
  let start = 0;
  while (start < n0 && start < n1 && before[start] === after[start]) start++;
  let tail = 0;
  while (tail < n0 - start && tail < n1 - start && before[n0 - 1 - tail] === after[n1 - 1 - tail]) tail++;
  const oldEnd = n0 - tail;
  const newEnd = n1 - tail;
  const from = new Int32Array(newEnd - start).fill(-1);
  if (oldEnd > start && newEnd > start) {
    const at = new Map();
    for (let i = start; i < oldEnd; i++) if (!at.has(before[i])) at.set(before[i], i);
    for (let k = 0; k < from.length; k++) {
      const i = at.get(after[start + k]);
      if (i !== undefined) {
        from[k] = i;
        at.delete(after[start + k]); // one old record feeds one new place
      }
    }
  }
  const change = { before, start, oldEnd, newEnd, from, touched: null, whole: false };
  const all = [...touched];
  for (const i of touchedBefore) if (Number.isInteger(i) && i >= 0 && i < n0) all.push(mapIndex(change, i));
  const inList = [...new Set(all)].filter((i) => Number.isInteger(i) && i >= 0 && i < n1);
  change.touched = Int32Array.from(inList.sort((a, b) => a - b));
  return change;
}

/** A change about which nothing is known: every record may differ. */
export function wholeChange(before, after) {
  return {
    before,
    start: 0,
    oldEnd: before.length,
    newEnd: after.length,
    from: new Int32Array(after.length).fill(-1),
    touched: new Int32Array(0),
    whole: true,
  };
}

/** New index of the record that stood at `oldIndex`, or −1 when it left the list. */
export function mapIndex(change, oldIndex) {
  if (oldIndex < change.start) return oldIndex;
  if (oldIndex >= change.oldEnd) return oldIndex + change.newEnd - change.oldEnd;
  const k = change.from.indexOf(oldIndex);
  return k < 0 ? -1 : change.start + k;
}

/** Old indices of the stretch that no record of the new list comes from. */
export function removedIndices(change) {
  const kept = new Set(change.from);
  const out = [];
  for (let i = change.start; i < change.oldEnd; i++) if (!kept.has(i)) out.push(i);
  return out;
}
