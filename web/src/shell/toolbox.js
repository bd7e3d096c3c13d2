// The tools of the 3D view. Each tool module registers its tool; the shell keeps which one is
// current and hands it pointer clicks.

/**
 * A tool declares what it does with the input; every member but `id`, `label` and `hint` is
 * optional. `typedKey(text)`: the tool reads a typed value (the push-pull distance), so digits and
 * signs typed outside a field go to it.
 * @typedef {{
 *   id: string, label: string, hint: string, icon?: string,
 *   activate?: () => void, deactivate?: () => void, cancel?: () => void, finish?: () => void,
 *   onClick?: (info: {event: PointerEvent, pick: () => string|null}) => void,
 *   onPointerMove?: (event: PointerEvent) => void,
 *   typedKey?: (text: string) => void,
 * }} Tool
 */

export function createToolbox({ state, events }) {
  /** @type {Map<string, Tool>} */
  const tools = new Map();

  function current() {
    return tools.get(state.tool);
  }

  return {
    /** @param {Tool} tool */
    register(tool) {
      if (tools.has(tool.id)) throw new Error(`La herramienta ${tool.id} ya está registrada.`);
      tools.set(tool.id, tool);
      events.emit("tools");
    },
    has(id) {
      return tools.has(id);
    },
    get(id) {
      return tools.get(id);
    },
    current,
    /** Selects a registered tool; unknown ids are ignored (their feature is not in this build). */
    select(id) {
      const next = tools.get(id);
      if (!next) return false;
      const before = current();
      before?.cancel?.();
      if (before && before !== next) before.deactivate?.();
      state.pendingPoints = [];
      state.tool = id;
      next.activate?.();
      events.emit("tool", id);
      return true;
    },
    /** Cancels the running step of the current tool (previews, pending points). */
    cancel() {
      current()?.cancel?.();
      state.pendingPoints = [];
    },
    finish() {
      current()?.finish?.();
    },
  };
}
