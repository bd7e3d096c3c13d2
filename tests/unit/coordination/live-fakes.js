// Two windows that talk only through postMessage, and timers moved by hand.

export class FakeWindow {
  constructor(origin) {
    this.origin = origin;
    this.listeners = new Set();
    this.posted = [];
    this.peer = null;
  }

  addEventListener(type, fn) {
    if (type === "message") this.listeners.add(fn);
  }

  removeEventListener(type, fn) {
    if (type === "message") this.listeners.delete(fn);
  }

  /** Delivers `data` to this window as if `source` had posted it from `origin`. */
  deliver(data, source, origin = source.origin) {
    const event = { data: structuredClone(data), source, origin };
    queueMicrotask(() => {
      for (const fn of [...this.listeners]) fn(event);
    });
  }

  /** Posting to this window: recorded, and delivered when the target origin matches. */
  postMessage(data, targetOrigin) {
    this.posted.push({ data: structuredClone(data), targetOrigin });
    if (targetOrigin === this.origin && this.peer) this.deliver(data, this.peer);
  }
}

/** A parent page and its frame, each knowing the other as its peer. */
export function windowPair(parentOrigin = "http://127.0.0.1:43171", frameOrigin = parentOrigin) {
  const parent = new FakeWindow(parentOrigin);
  const frame = new FakeWindow(frameOrigin);
  parent.peer = frame;
  frame.peer = parent;
  return { parent, frame };
}

export class ManualTimers {
  constructor() {
    this.now = 0;
    this.next = 1;
    this.pending = new Map();
  }

  setTimeout(fn, ms) {
    const id = this.next++;
    this.pending.set(id, { fn, at: this.now + ms });
    return id;
  }

  clearTimeout(id) {
    this.pending.delete(id);
  }

  setInterval(fn, ms) {
    const id = this.next++;
    this.pending.set(id, { fn, at: this.now + ms, every: ms });
    return id;
  }

  clearInterval(id) {
    this.pending.delete(id);
  }

  /** Moves the clock by `ms`, running every timer that falls due, in order. */
  advance(ms) {
    const end = this.now + ms;
    for (;;) {
      let due = null;
      for (const [id, t] of this.pending) if (t.at <= end && (!due || t.at < due[1].at)) due = [id, t];
      if (!due) break;
      const [id, t] = due;
      this.now = t.at;
      if (t.every) t.at += t.every;
      else this.pending.delete(id);
      t.fn();
    }
    this.now = end;
  }
}

/** Lets queued message deliveries and awaited handlers run. */
export async function settle(rounds = 20) {
  for (let i = 0; i < rounds; i++) await new Promise((resolve) => setImmediate(resolve));
}
