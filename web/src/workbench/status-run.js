// A panel operation whose failure is told in the panel's status line: shared by the workbench and
// the reviews, whose buttons must never throw past the panel.

const FALLBACK = "No se pudo completar la operación.";

/**
 * Runs `fn` (plain or async); a failure calls `setStatus(message, "error")` and the result is
 * undefined.
 */
export function runWithStatus(fn, setStatus) {
  try {
    const result = fn();
    if (result && typeof result.then === "function") {
      return result.catch((err) => setStatus(err?.message || FALLBACK, "error"));
    }
    return result;
  } catch (err) {
    setStatus(err?.message || FALLBACK, "error");
    return undefined;
  }
}
