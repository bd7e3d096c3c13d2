// Draw order: entities of one space are painted in ascending rank, ties by index. Imported
// background fills sink far below everything else so that walls and texts stay readable on top.

const IMPORTED_HATCH_BASE = -1_000_000_000;

/** Rank of the entity at `index`. */
export function drawRank(entity, index) {
  if (Number.isFinite(entity.cadDrawOrder)) return entity.cadDrawOrder;
  if (entity.importedHatch) return IMPORTED_HATCH_BASE + index;
  return index;
}

/** Indices of `objects` accepted by `keep` (index → boolean), in draw order. */
export function drawOrderIndices(objects, keep = () => true) {
  const idx = [];
  const ranks = [];
  let sorted = true;
  let last = -Infinity;
  for (let i = 0; i < objects.length; i++) {
    if (!keep(i)) continue;
    const r = drawRank(objects[i], i);
    if (r < last) sorted = false;
    last = r;
    idx.push(i);
    ranks.push(r);
  }
  if (sorted) return idx;
  const order = idx.map((_, k) => k);
  order.sort((p, q) => ranks[p] - ranks[q] || idx[p] - idx[q]);
  return order.map((k) => idx[k]);
}

/** Writes cadDrawOrder 0, 1, 2, ... over the given indices in the given order. */
export function renumberDrawOrder(objects, orderedIndices) {
  orderedIndices.forEach((index, rank) => {
    objects[index].cadDrawOrder = rank;
  });
}
