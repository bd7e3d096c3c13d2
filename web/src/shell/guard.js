// The error wrapper: every command, click route, key action and host call runs inside it, so a
// failure always reaches the user as a toast and the console, never as a silent stop.

export const FALLBACK_MESSAGE = "No se pudo completar la acción.";

/**
 * The text to show for a failure. Our failures are plain errors carrying a Spanish message; the
 * engine's and the browser's own (TypeError, SyntaxError, DOMException…) carry English detail,
 * which stays in the console.
 */
export function failureMessage(err) {
  if (err && typeof err === "object" && Object.getPrototypeOf(err) !== Error.prototype) return FALLBACK_MESSAGE;
  const message = err && typeof err === "object" ? err.message : typeof err === "string" ? err : "";
  return typeof message === "string" && message.trim() ? message : FALLBACK_MESSAGE;
}

/**
 * Makes `guard(fn)`: runs fn, and shows any failure (also of a returned promise) through `report`.
 * Returns fn's result, or undefined when it failed synchronously.
 */
export function createGuard(report, log = (err) => console.warn(err)) {
  const fail = (err) => {
    log(err);
    report(failureMessage(err));
  };
  return function guard(fn) {
    try {
      const result = fn();
      if (result && typeof result.then === "function") return result.then(undefined, fail);
      return result;
    } catch (err) {
      fail(err);
      return undefined;
    }
  };
}
