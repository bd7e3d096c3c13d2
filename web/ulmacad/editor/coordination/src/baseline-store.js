// The 2D baseline store: what the 3D editor last confirmed for each linked element, per project,
// in local storage. A write is read back; a failed one answers false and keeps the old store.
// The live link reads the store on every cycle: the value of the text last read or written is
// kept and handed out again while the stored text is the same, instead of being parsed anew.
// Callers never change a loaded store in place (each update makes a new one).
export const BASELINE_KEY = "ulmacad-bim-baselines70";

export function createBaselineStore(storage) {
  let kept = null; // {text, value}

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
      const text = JSON.stringify(store);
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
