// The 2D baseline store: what the 3D editor last confirmed for each linked element, per project,
// in local storage. A write is read back; a failed one answers false and keeps the old store.
export const BASELINE_KEY = "ulmacad-bim-baselines70";

export function createBaselineStore(storage) {
  return {
    load() {
      try {
        const text = storage.getItem(BASELINE_KEY);
        const value = text ? JSON.parse(text) : {};
        return value && typeof value === "object" && !Array.isArray(value) ? value : {};
      } catch {
        return {};
      }
    },
    save(store) {
      const text = JSON.stringify(store);
      try {
        storage.setItem(BASELINE_KEY, text);
        return storage.getItem(BASELINE_KEY) === text;
      } catch {
        return false;
      }
    },
  };
}
