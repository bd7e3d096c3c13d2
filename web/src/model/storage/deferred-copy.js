// The automatic copy leaves the input path: a change marks the copy pending and the write runs
// later (the page defers it past the frame that shows the change). Whoever needs the copy on
// storage (the page going away or hidden, an open that replaces the document) flushes it first,
// so a pending copy is never lost, only delayed.

/**
 * @param {{write: () => unknown, defer: (run: () => void) => (() => void), onPending?: () => void}} options
 *   write: writes and confirms the copy now, returns its result; defer: runs `run` later and
 *   returns a function that cancels it; onPending: told each time a change leaves the copy behind
 */
export function createDeferredCopy({ write, defer, onPending }) {
  let pending = false;
  let scheduled = false;
  let cancel = null;

  function flush() {
    if (scheduled) {
      scheduled = false;
      const stop = cancel;
      cancel = null;
      stop?.();
    }
    if (!pending) return null;
    pending = false;
    return write();
  }

  function fire() {
    scheduled = false;
    cancel = null;
    flush();
  }

  return {
    /** A change was made: the copy is pending until the deferred write (or a flush) confirms it. */
    schedule() {
      pending = true;
      onPending?.();
      if (scheduled) return;
      scheduled = true;
      const stop = defer(fire);
      // A defer that ran at once has already cleared `scheduled`: nothing is left to cancel.
      if (scheduled) cancel = stop;
    },
    /** Writes a pending copy now; null when nothing was pending. */
    flush,
    /** Forgets a pending copy that a full write has just made obsolete. */
    drop() {
      pending = false;
      if (scheduled) {
        scheduled = false;
        const stop = cancel;
        cancel = null;
        stop?.();
      }
    },
    /** True while a change waits for its copy. */
    get pending() {
      return pending;
    },
  };
}

/**
 * The page's deferral: an idle callback (after the frame that shows the change is painted), with a
 * deadline so that a busy page still writes the copy soon; a short timer where idle callbacks are
 * missing.
 * @param {Window} win
 * @param {number} [deadlineMs]
 */
export function idleDefer(win, deadlineMs = 1000) {
  if (typeof win.requestIdleCallback === "function") {
    return (run) => {
      const id = win.requestIdleCallback(run, { timeout: deadlineMs });
      return () => win.cancelIdleCallback(id);
    };
  }
  return (run) => {
    const id = win.setTimeout(run, 120);
    return () => win.clearTimeout(id);
  };
}
