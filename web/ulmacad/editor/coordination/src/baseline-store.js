// The 2D baseline store: what the 3D editor last confirmed for each linked element, per project,
// in local storage. A write is read back; a failed one answers false and keeps the old store.
// The live link reads the store on every cycle: the value of the text last read or written is
// kept and handed out again while the stored text is the same, instead of being parsed anew.
// Callers never change a loaded store in place (each update makes a new one).
export const BASELINE_KEY = "ulmacad-bim-baselines70";

/**
 * `JSON.stringify(store)` for a store of projects of records, written from the texts of its
 * records: a record is never changed in place, so its text is kept for as long as it is stored
 * and a save serialises only the records new since the last one.
 */
function storeText(store, texts) {
  if (!isPlainRecord(store)) return JSON.stringify(store);
  const projects = [];
  for (const [projectId, records] of Object.entries(store)) {
    if (!isPlainRecord(records)) {
      const text = JSON.stringify(records);
      if (text !== undefined) projects.push(JSON.stringify(projectId) + ":" + text);
      continue;
    }
    const entries = [];
    for (const [id, record] of Object.entries(records)) {
      let text;
      if (isPlainRecord(record)) {
        text = texts.get(record);
        if (text === undefined) texts.set(record, (text = JSON.stringify(record)));
      } else text = JSON.stringify(record);
      if (text !== undefined) entries.push(JSON.stringify(id) + ":" + text);
    }
    projects.push(JSON.stringify(projectId) + ":{" + entries.join(",") + "}");
  }
  return "{" + projects.join(",") + "}";
}

// a plain record as JSON writes it member by member (no toJSON of its own)
const isPlainRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v) && typeof v.toJSON !== "function";

export function createBaselineStore(storage) {
  let kept = null; // {text, value}
  const texts = new WeakMap(); // stored record → its JSON text

  return {
    load() {
      try {
        const text = storage.getItem(BASELINE_KEY);
        if (kept !== null && text === kept.text) return kept.value;
        const parsed = text ? JSON.parse(text) : {};
        const value = parsed && typeof parsed === "object" && !Array.isArray(parsed) ? parsed : {};
        kept = { text, value };
        return value;
      } catch {
        return {};
      }
    },
    save(store) {
      const text = storeText(store, texts);
      try {
        storage.setItem(BASELINE_KEY, text);
        const ok = storage.getItem(BASELINE_KEY) === text;
        if (ok) kept = { text, value: store };
        return ok;
      } catch {
        return false;
      }
    },
  };
}
