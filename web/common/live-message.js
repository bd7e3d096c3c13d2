// Messages of the window-to-window channel "korvadelo-live/1" between the 3D page and the 2D frame.

export const LIVE_PROTOCOL = "korvadelo-live/1";
const TOKEN_PATTERN = /^[A-Za-z0-9-]{32,128}$/;
const METHODS = new Set(["snapshot", "apply"]);

/** True when `message` has the shape of a channel request or result carrying `token`. */
export function isLiveMessage(message, token) {
  if (!message || typeof message !== "object" || Array.isArray(message)) return false;
  if (message.protocol !== LIVE_PROTOCOL) return false;
  if (typeof message.token !== "string" || !TOKEN_PATTERN.test(message.token)) return false;
  if (token !== undefined && message.token !== token) return false;
  if (typeof message.id !== "string" || message.id.length === 0 || message.id.length > 32) return false;
  if (message.kind === "request") {
    return METHODS.has(message.method) && !!message.args && typeof message.args === "object";
  }
  if (message.kind === "result") {
    if (typeof message.ok !== "boolean") return false;
    return message.ok || (typeof message.error === "string" && message.error.length <= 1000);
  }
  return false;
}
