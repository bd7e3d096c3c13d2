// The one document-wide click listener and the page's keyboard listeners. Routes and commands
// come from the modules that own them; this file only dispatches.
import { MENU_COMMANDS, pickRoute, routeTarget } from "./click-routes.js";
import { isTextField } from "./dom.js";
import { keyAction } from "./key-actions.js";

/**
 * @param {{
 *   commands: ReturnType<import("./commands.js").createCommandTable>,
 *   menu: ReturnType<import("./menu.js").createMenu>,
 *   guard: (fn: () => unknown) => unknown,
 *   dialog: ReturnType<import("./dialog.js").createDialog>,
 *   state: ReturnType<import("./state.js").createState>,
 *   events: ReturnType<import("../../common/event-hub.js").createEvents>,
 *   toolbox: ReturnType<import("./toolbox.js").createToolbox>,
 *   viewport: {rig: {setWalk: (forward: number, right: number, fast: boolean) => void}},
 *   keys: {escape: () => void, ortho: () => void},
 * }} deps
 */
export function createRoutes({ commands, menu, guard, dialog, state, events, toolbox, viewport, keys }) {
  /** @type {Map<string, (value: string, el: Element, event: Event) => unknown>} */
  const handlers = new Map();
  /** Enter in a field: handlers by id prefix ("prop-", "work-", …). */
  const enterFields = new Map();

  handlers.set("data-action", (name) => {
    if (!MENU_COMMANDS.includes(name)) menu.close();
    return commands.run(name);
  });

  function onClick(event) {
    const el = routeTarget(event.target);
    const route = el ? pickRoute(el, (attribute) => handlers.has(attribute)) : null;
    if (!route) {
      if (menu.isOpen() && !menu.contains(event.target)) menu.close();
      return;
    }
    if (el.disabled) return;
    guard(() => handlers.get(route.attribute)(route.value, el, event));
  }

  function fieldHandler(el) {
    if (!el?.id) return null;
    for (const [prefix, name] of enterFields) if (el.id.startsWith(prefix)) return name;
    return null;
  }

  function context() {
    const focused = document.activeElement;
    const inField = isTextField(focused);
    return {
      dialogOpen: dialog.isOpen(),
      inField,
      fieldId: inField ? fieldHandler(focused) : null,
      multiLine: focused?.tagName === "TEXTAREA",
      onButton: focused?.tagName === "BUTTON",
      tool: state.tool,
      walking: ["orbit", "pan", "look"].includes(state.tool),
      pushPull: typeof toolbox.current()?.typedKey === "function",
    };
  }

  const held = new Map(); // key → [forward, right]

  function updateWalk(shift) {
    let forward = 0;
    let right = 0;
    for (const [f, r] of held.values()) {
      forward += f;
      right += r;
    }
    viewport.rig.setWalk(Math.sign(forward), Math.sign(right), shift);
  }

  function releaseKeys() {
    held.clear();
    updateWalk(false);
  }

  function onKeyDown(event) {
    const action = keyAction(event, context());
    if (!action) return;
    switch (action.kind) {
      case "escape":
        event.preventDefault();
        guard(() => keys.escape());
        return;
      case "ortho":
        event.preventDefault();
        guard(() => keys.ortho());
        return;
      case "command":
        event.preventDefault();
        if (event.repeat && action.name === "save") return;
        menu.close();
        guard(() => commands.run(action.name));
        return;
      case "dialog-submit":
        event.preventDefault();
        guard(() => dialog.submit());
        return;
      case "field-enter":
        event.preventDefault();
        guard(() => commands.run(action.name));
        return;
      case "finish":
        guard(() => toolbox.finish());
        return;
      case "push-pull-entry":
        guard(() => toolbox.current().typedKey(action.text));
        return;
      case "walk":
        event.preventDefault();
        held.set(event.key.toLowerCase(), action.walk);
        updateWalk(event.shiftKey);
        return;
      case "tool":
        if (!toolbox.has(action.tool)) return;
        event.preventDefault();
        guard(() => toolbox.select(action.tool));
        return;
    }
  }

  function onKeyUp(event) {
    if (held.delete(event.key.toLowerCase())) updateWalk(event.shiftKey);
  }

  // Escape is taken before any other handler (a field or a tool must not swallow it).
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key === "Escape") {
        event.stopImmediatePropagation();
        onKeyDown(event);
      }
    },
    true,
  );
  window.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" && !event.defaultPrevented) onKeyDown(event);
  });
  window.addEventListener("keyup", onKeyUp);
  document.addEventListener("click", onClick);
  // A dialog takes the keyboard: keys held for walking are let go.
  events.on("dialog-opened", releaseKeys);

  return {
    /** Adds the handler of a routed attribute (one per attribute). */
    handle(attribute, fn) {
      if (handlers.has(attribute)) throw new Error(`La ruta ${attribute} ya está registrada.`);
      handlers.set(attribute, fn);
    },
    /** Enter in a field whose id starts with `prefix` runs `command`. */
    enterField(prefix, command) {
      enterFields.set(prefix, command);
    },
    releaseKeys,
  };
}
