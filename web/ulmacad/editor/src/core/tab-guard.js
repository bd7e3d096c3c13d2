// One drawing, several tabs. Local storage and the recovery store are shared by every tab of the
// page's origin, so two tabs editing the drawing would overwrite each other's work without a
// word. Every tab says on a broadcast channel when it writes the drawing; a tab that hears another
// tab write knows that its own copy is no longer the stored one: from then on it writes nothing
// (neither the drawing nor its recovery points), and the page tells the user, who reloads to go
// on with the stored drawing or downloads this tab's copy first.
//
// The core asks `claim()` before it writes the drawing and `mayWrite()` before any other write;
// the page wraps the recovery store with `guardStore`. A tab that has not written is never the
// one that stops: opening a second tab or leaving one idle takes nothing from the other.

export const TAB_CHANNEL = "ulmacad-drawing";
export const OTHER_TAB_MESSAGE =
  "El dibujo se abrió en otra pestaña y allí se guardaron cambios. Para no sobrescribirlos, esta pestaña ya no guarda nada: recarga para seguir con el dibujo guardado.";

const WRITTEN = "written";

/**
 * @param {object} [options]
 * @param {{postMessage: Function, addEventListener: Function, close?: Function}|null} [options.channel]
 *        the broadcast channel shared by the tabs (none: this tab always writes)
 * @param {string} [options.tabId]  this tab's identity in the messages
 * @param {() => number} [options.now]
 */
export function createTabGuard({ channel = null, tabId = randomId(), now = Date.now } = {}) {
  let superseded = null; // the message of the tab that wrote after this one, once heard
  const listeners = new Set();

  channel?.addEventListener("message", (event) => {
    const data = event && event.data;
    if (superseded || !data || data.type !== WRITTEN || data.tab === tabId) return;
    superseded = { tab: String(data.tab), at: Number(data.at) || 0 };
    for (const fn of [...listeners]) fn(superseded);
  });

  return Object.freeze({
    tabId,
    /** True once another tab has written the drawing: this tab then writes nothing more. */
    get superseded() {
      return superseded !== null;
    },
    /** True while this tab may write anything the tabs share. */
    mayWrite: () => superseded === null,
    /**
     * Before this tab writes the drawing: false when another tab owns it now; else the other tabs
     * are told (their copies are older from now on) and the answer is true.
     */
    claim() {
      if (superseded) return false;
      try {
        channel?.postMessage({ type: WRITTEN, tab: tabId, at: now() });
      } catch {
        // a closed channel leaves this tab alone: it keeps writing as a single tab would
      }
      return true;
    },
    /** fn({tab, at}) once, when another tab's write is heard; returns a function that removes it. */
    onSuperseded(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    close() {
      channel?.close?.();
    },
  });
}

/** A guard for pages without tabs (tests, a browser without broadcast channels): always writes. */
export const SINGLE_TAB = createTabGuard();

/**
 * The recovery store seen through the guard: reads pass, writes are refused once another tab
 * owns the drawing (the refusal is an ordinary store failure: logged, editing goes on).
 */
export function guardStore(store, guard) {
  if (!store) return store;
  return {
    ...store,
    get: (key) => store.get(key),
    put(key, value) {
      if (!guard.mayWrite()) return Promise.reject(new Error("El dibujo se abrió en otra pestaña"));
      return store.put(key, value);
    },
    ...(typeof store.writeDrawing === "function" && {
      writeDrawing(change) {
        if (!guard.mayWrite()) return Promise.reject(new Error("El dibujo se abrió en otra pestaña"));
        return store.writeDrawing(change);
      },
    }),
  };
}

function randomId() {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  return `t${Date.now().toString(36)}${Math.random().toString(36).slice(2, 10)}`;
}
