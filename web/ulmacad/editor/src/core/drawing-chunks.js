// The stored form of a large drawing: the entity list cut into chunks of consecutive records, each
// kept as JSON text under a key of its own. A chunk's key and text never change; a save writes the
// chunks whose records changed and a manifest listing the keys in order, so it costs in proportion
// to what changed, not to the size of the drawing.
//
// Chunks are recognised by the identity of the frozen record copies of the undo history: a record
// that did not change keeps its copy, so a chunk whose copies all stand in the same order is reused
// as it is. Runs of changed records become new chunks; a short new run is merged into a
// neighbouring chunk, so that a drawing grown one entity at a time does not splinter.

export const CHUNK_RECORDS = 256;

/** JSON text of records, without the brackets of the array. */
export const recordsText = (records) => JSON.stringify(records).slice(1, -1);

/**
 * @param {object} [options]
 * @param {number} [options.size]  records per chunk at most
 * @param {() => string} [options.newKey]  a key never used before
 */
export function createChunker({ size = CHUNK_RECORDS, newKey } = {}) {
  const prefix = `c${Date.now().toString(36)}-`;
  let counter = 0;
  const makeKey = newKey || (() => `${prefix}${(counter++).toString(36)}`);
  /** The chunks of the last plan: {key, copies, text}. */
  let chunks = [];

  function fresh(copies) {
    return { key: makeKey(), copies, text: recordsText(copies), fresh: true };
  }

  /**
   * Cuts `copies` (frozen records in list order) into chunks, reusing those of the last plan.
   * Returns the new chunk list; `fresh` marks the chunks made by this call.
   */
  function plan(copies) {
    const byFirst = new Map();
    for (const c of chunks) if (c.copies.length) byFirst.set(c.copies[0], c);
    const matches = (c, at) => {
      if (at + c.copies.length > copies.length) return false;
      for (let k = 0; k < c.copies.length; k++) if (copies[at + k] !== c.copies[k]) return false;
      return true;
    };
    const reusedAt = (at) => {
      const c = byFirst.get(copies[at]);
      return c && matches(c, at) ? c : null;
    };
    // segments: reused chunks and runs of records that belong to none
    const segments = [];
    let i = 0;
    while (i < copies.length) {
      const c = reusedAt(i);
      if (c) {
        segments.push({ chunk: c });
        i += c.copies.length;
        continue;
      }
      const start = i++;
      while (i < copies.length && !reusedAt(i)) i++;
      segments.push({ run: copies.slice(start, i) });
    }
    // a run short enough joins the chunk before or after it (that chunk is written again)
    const merged = [];
    for (let s = 0; s < segments.length; s++) {
      const seg = segments[s];
      if (!seg.run) {
        merged.push(seg);
        continue;
      }
      let run = seg.run;
      const before = merged[merged.length - 1];
      if (before && before.chunk && before.chunk.copies.length + run.length <= size) {
        merged.pop();
        run = before.chunk.copies.concat(run);
      } else if (before && before.run && before.run.length + run.length <= size) {
        merged.pop();
        run = before.run.concat(run);
      }
      const after = segments[s + 1];
      if (after && after.chunk && after.chunk.copies.length + run.length <= size) {
        run = run.concat(after.chunk.copies);
        s++;
      }
      merged.push({ run });
    }
    const next = [];
    for (const seg of merged) {
      if (seg.chunk) next.push({ key: seg.chunk.key, copies: seg.chunk.copies, text: seg.chunk.text, fresh: false });
      else for (let k = 0; k < seg.run.length; k += size) next.push(fresh(seg.run.slice(k, k + size)));
    }
    chunks = next;
    return next;
  }

  return {
    plan,
    /** The chunks of the last plan. */
    get chunks() {
      return chunks;
    },
    /** Takes chunks read from storage ({key, copies, text}) as the last plan. */
    seed(list) {
      chunks = list.map((c) => ({ key: c.key, copies: c.copies, text: c.text, fresh: false }));
    },
  };
}

/** JSON text of the whole list held by `chunks`. */
export function chunksText(chunks) {
  const parts = [];
  for (const c of chunks) if (c.text) parts.push(c.text);
  return `[${parts.join(",")}]`;
}

/** Number of characters of the list's JSON text. */
export function chunksLength(chunks) {
  let n = 2;
  let parts = 0;
  for (const c of chunks) {
    if (!c.text) continue;
    n += c.text.length;
    parts++;
  }
  return n + Math.max(0, parts - 1);
}
