// Automatic recovery points. Each change to be saved counts and restarts a 6.5 s timer; a point
// is forced every 60 s while changes are pending and when the page is hidden or left. The point held in
// "autosave-latest" moves to "autosave-previous" at most every three minutes, so the older point
// is always a usefully older state. Failures are logged and answered with false: recovery must
// never interrupt editing.
import { RECOVERY_KEYS } from "./recovery-store.js";
import { holdsShapes } from "./snapshots.js";

export const AUTOSAVE_DEBOUNCE_MS = 6500;
export const AUTOSAVE_ROTATION_MS = 180000;
export const AUTOSAVE_FORCE_MS = 60000;

/**
 * @param {object} deps
 * @param {() => {savedAt: number, text: string}} deps.snapshot  current snapshot, serialised
 * @param {{get: Function, put: Function}} deps.store  recovery store
 * @param {() => number} [deps.now]
 * @param {(time: number) => void} [deps.onWritten]  told the time of each point written
 * @param {(message: string) => void} [deps.log]
 */
export function createAutosave(deps) {
  const now = deps.now || Date.now;
  const timers = deps.timers || globalThis;
  const log = deps.log || ((m) => console.warn(m));
  let changes = 0;
  let running = false;
  let lastRotation = null;
  let debounce = null;
  let interval = null;

  /**
   * Writes a point. `rotate` false skips the rotation, whose read would keep the write waiting: a
   * page being left gets no further turn, so its point must be asked for before anything else.
   */
  async function persist(force = false, { rotate = true } = {}) {
    if (running) return false;
    if (!force && changes === 0) return false;
    running = true;
    const changesAtStart = changes;
    try {
      const time = now();
      if (rotate && (lastRotation === null || time - lastRotation >= AUTOSAVE_ROTATION_MS)) {
        const latest = await deps.store.get(RECOVERY_KEYS.latest);
        if (holdsShapes(latest)) await deps.store.put(RECOVERY_KEYS.older, latest);
        lastRotation = time;
      }
      const snapshot = deps.snapshot();
      await deps.store.put(RECOVERY_KEYS.latest, snapshot.text);
      if (changes === changesAtStart) changes = 0;
      if (deps.onWritten) deps.onWritten(snapshot.savedAt);
      return true;
    } catch (err) {
      log(`Punto de recuperación no guardado: ${err && err.message ? err.message : err}`);
      return false;
    } finally {
      running = false;
    }
  }

  return {
    persist,
    /** Called for every change to be saved. */
    noteChange() {
      changes++;
      if (debounce !== null) timers.clearTimeout(debounce);
      debounce = timers.setTimeout(() => {
        debounce = null;
        persist(false);
      }, AUTOSAVE_DEBOUNCE_MS);
    },
    get pending() {
      return changes > 0;
    },
    /** Forced point when the page is hidden with changes pending. */
    pageHidden() {
      return changes > 0 ? persist(true) : Promise.resolve(false);
    },
    /** Forced point when the page is being left with changes pending (no rotation first). */
    pageLeft() {
      return changes > 0 ? persist(true, { rotate: false }) : Promise.resolve(false);
    },
    start() {
      if (interval === null) {
        interval = timers.setInterval(() => {
          if (changes > 0) persist(true);
        }, AUTOSAVE_FORCE_MS);
      }
    },
    stop() {
      if (interval !== null) timers.clearInterval(interval);
      if (debounce !== null) timers.clearTimeout(debounce);
      interval = debounce = null;
    },
  };
}
