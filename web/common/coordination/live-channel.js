// The window-to-window channel "korvadelo-live/1" between the 3D page and the 2D frame. Only the
// peer window, from the peer's origin and with the link's token, is ever heard; anything else is
// dropped without an answer, so a foreign page learns nothing by probing.
import { isRecord } from "../records.js";
import { LIVE_PROTOCOL } from "../live-message.js";
import { jsonCopy, jsonFits } from "./json-message.js";

export const TOKEN_PATTERN = /^[A-Za-z0-9-]{32,128}$/;
export const MAX_OPEN_REQUESTS = 4;
export const DEFAULT_TIMEOUT_MS = 10000;
const MAX_ID_LENGTH = 32;
const MAX_MESSAGE_CHARS = 20000000;
const MAX_ERROR_CHARS = 1000;

export const LIVE_MESSAGES = Object.freeze({
  invalid: "Enlace inválido.",
  closed: "Enlace cerrado.",
  busy: "El enlace está ocupado.",
  timeout: "El otro editor no respondió. Se pausó la coordinación.",
  failed: "No se pudo coordinar.",
  forbidden: "Operación no permitida.",
});

/** True when a message can be written as JSON text of at most the allowed length. */
function fitsAsJson(data) {
  try {
    return jsonFits(data, MAX_MESSAGE_CHARS);
  } catch {
    return false;
  }
}

export class LiveChannel71 {
  /**
   * @param {{self: EventTarget, peer: {postMessage: Function}, origin: string, token: string,
   *   handlers?: object, timeout?: number, timers?: {setTimeout: Function, clearTimeout: Function}}} options
   */
  constructor({ self, peer, origin, token, handlers = {}, timeout = DEFAULT_TIMEOUT_MS, timers = globalThis } = {}) {
    const ok =
      !!self &&
      !!peer &&
      typeof origin === "string" &&
      /^https?:\/\//.test(origin) &&
      typeof token === "string" &&
      TOKEN_PATTERN.test(token);
    if (!ok) throw new Error(LIVE_MESSAGES.invalid);
    this.self = self;
    this.peer = peer;
    this.origin = origin;
    this.token = token;
    this.handlers = isRecord(handlers) ? handlers : {};
    this.timeout = timeout;
    this.timers = timers;
    this.closed = false;
    this.nextId = 0;
    this.open = new Map();
    this.listener = (event) => this.receive(event);
    self.addEventListener("message", this.listener);
  }

  /** Sends a request to the peer; resolves with the result's value. */
  request(method, args = {}) {
    if (this.closed) return Promise.reject(new Error(LIVE_MESSAGES.closed));
    if (this.open.size >= MAX_OPEN_REQUESTS) return Promise.reject(new Error(LIVE_MESSAGES.busy));
    const id = String(++this.nextId);
    return new Promise((resolve, reject) => {
      const timer = this.timers.setTimeout(() => {
        this.open.delete(id);
        reject(new Error(LIVE_MESSAGES.timeout));
      }, this.timeout);
      this.open.set(id, { resolve, reject, timer });
      try {
        const message = { protocol: LIVE_PROTOCOL, token: this.token, kind: "request", id, method };
        message.args = jsonCopy(args) ?? {};
        this.peer.postMessage(message, this.origin);
      } catch (err) {
        this.timers.clearTimeout(timer);
        this.open.delete(id);
        // the browser's own text (a DataCloneError, say) is English; the user gets ours
        reject(new Error(LIVE_MESSAGES.failed, { cause: err }));
      }
    });
  }

  /** Stops listening and rejects every open request; a second call does nothing. */
  close() {
    if (this.closed) return;
    this.closed = true;
    this.self.removeEventListener("message", this.listener);
    for (const { reject, timer } of this.open.values()) {
      this.timers.clearTimeout(timer);
      reject(new Error(LIVE_MESSAGES.closed));
    }
    this.open.clear();
  }

  /** One message event of our own window. */
  receive(event) {
    if (this.closed || !event || event.origin !== this.origin || event.source !== this.peer) return;
    const data = event.data;
    if (!isRecord(data) || data.protocol !== LIVE_PROTOCOL || data.token !== this.token) return;
    if (typeof data.id !== "string" || data.id.length === 0 || data.id.length > MAX_ID_LENGTH) return;
    if (!fitsAsJson(data)) return;
    if (data.kind === "result") this.settle(data);
    else if (data.kind === "request") this.answer(data);
  }

  settle(data) {
    const entry = this.open.get(data.id);
    if (!entry) return;
    this.timers.clearTimeout(entry.timer);
    this.open.delete(data.id);
    if (data.ok === true) entry.resolve(data.value);
    else {
      const error = typeof data.error === "string" && data.error ? data.error.slice(0, MAX_ERROR_CHARS) : "";
      entry.reject(new Error(error || LIVE_MESSAGES.failed));
    }
  }

  async answer(data) {
    const reply = { protocol: LIVE_PROTOCOL, token: this.token, kind: "result", id: data.id };
    const method = data.method;
    const handler =
      typeof method === "string" && Object.hasOwn(this.handlers, method) ? this.handlers[method] : undefined;
    let result;
    if (typeof handler !== "function") result = { ok: false, error: LIVE_MESSAGES.forbidden };
    else {
      try {
        const value = await handler(jsonCopy(isRecord(data.args) ? data.args : {}));
        result = { ok: true, value: jsonCopy(value) };
      } catch (err) {
        const message = err && typeof err.message === "string" && err.message ? err.message : LIVE_MESSAGES.failed;
        result = { ok: false, error: message.slice(0, MAX_ERROR_CHARS) };
      }
    }
    // a link closed while the handler ran has no one left to answer
    if (this.closed) return;
    try {
      this.peer.postMessage({ ...reply, ...result }, this.origin);
    } catch {
      try {
        this.peer.postMessage({ ...reply, ok: false, error: LIVE_MESSAGES.failed }, this.origin);
      } catch {
        // the peer window is gone: the request expires on its side
      }
    }
  }
}

/** A link token: `bytes` (24 random bytes) as 48 lower-case hexadecimal digits. */
export function linkToken(bytes) {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/**
 * The link handed to a 2D page in its address fragment, or null when the page must not link:
 * a bad token, an origin outside `allowedOrigins`, or a page not inside a frame.
 */
export function readLinkFragment(hash, { allowedOrigins = [], inFrame = false } = {}) {
  if (!inFrame || typeof hash !== "string") return null;
  const params = new URLSearchParams(hash.startsWith("#") ? hash.slice(1) : hash);
  const token = params.get("link71");
  const origin = params.get("origin71");
  if (typeof token !== "string" || !TOKEN_PATTERN.test(token)) return null;
  if (typeof origin !== "string" || !allowedOrigins.includes(origin)) return null;
  return { token, origin };
}

/** The origins a 2D page served from `pageUrl` accepts: the public ones, plus its own on loopback. */
export function allowedLinkOrigins(pageUrl, publicOrigins = []) {
  const url = new URL(pageUrl);
  const local = url.hostname === "127.0.0.1" || url.hostname === "localhost";
  return local ? [...publicOrigins, url.origin] : [...publicOrigins];
}
