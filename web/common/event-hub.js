// A small event hub. A listener that returns `true` consumes the event: later listeners of the
// same name are skipped and `emit` reports true. Listeners run in registration order unless a
// priority is given (higher first).

export function createEvents() {
  const listeners = new Map();
  return {
    on(name, fn, priority = 0) {
      const list = listeners.get(name) || [];
      const entry = { fn, priority };
      list.push(entry);
      list.sort((a, b) => b.priority - a.priority);
      listeners.set(name, list);
      return () => {
        const current = listeners.get(name) || [];
        const i = current.indexOf(entry);
        if (i >= 0) current.splice(i, 1);
      };
    },
    emit(name, ...args) {
      const list = listeners.get(name);
      if (!list) return false;
      for (const { fn } of [...list]) if (fn(...args) === true) return true;
      return false;
    },
  };
}
