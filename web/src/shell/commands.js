// The command table: one name → one function without arguments. Each feature module adds its own
// commands; the shell only routes names.

export function createCommandTable() {
  const table = new Map();
  return {
    /** Adds commands; a name registered twice is a wiring fault and fails. */
    register(entries) {
      for (const [name, fn] of Object.entries(entries)) {
        if (typeof fn !== "function") throw new Error(`La orden ${name} no es una función.`);
        if (table.has(name)) throw new Error(`La orden ${name} ya está registrada.`);
        table.set(name, fn);
      }
    },
    has(name) {
      return table.has(name);
    },
    /** Runs a command; returns what it returns (a promise for asynchronous commands). */
    run(name) {
      const fn = table.get(name);
      if (!fn) throw new Error(`Orden desconocida: ${name}`);
      return fn();
    },
    names() {
      return [...table.keys()];
    },
  };
}
