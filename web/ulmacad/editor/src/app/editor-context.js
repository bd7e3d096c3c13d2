// The editor context: the drawing core and the services that other files create around it,
// assembled here, in one place, into one frozen record. Each install function returns the
// services it creates; nothing attaches members to the context later, so a late or misspelt
// attachment fails at once (assignment to a frozen record throws in modules), and a name given
// by two parts is refused while assembling.
import { createCadCore } from "../core/core.js";
import { createLayerOps } from "../core/layer-ops.js";
import { createModuleHooks } from "../core/module-hooks.js";
import { createRecoveryOps } from "../core/replace-ops.js";
import { createViewOps } from "../view/view-ops.js";

/** One frozen record with the members of every part (getters stay getters). */
export function assembleContext(...parts) {
  const context = {};
  for (const part of parts) {
    for (const [name, descriptor] of Object.entries(Object.getOwnPropertyDescriptors(part))) {
      if (Object.hasOwn(context, name)) throw new Error(`Servicio repetido en el contexto del editor: ${name}`);
      Object.defineProperty(context, name, { ...descriptor, enumerable: true });
    }
  }
  return Object.freeze(context);
}

/**
 * @param {object} env    the page's services (storage, recovery store, dialogs, timers, clock)
 * @param {object} options
 * @param {object|((core: object) => object)} options.stage  the canvas view, or a function that
 *        makes it from the drawing core (the view paints what the core holds)
 * @returns {{core: object, stage: object}}
 */
export function createEditorContext(env, { stage }) {
  const model = createCadCore(env);
  const canvas = typeof stage === "function" ? stage(model) : stage;
  const core = assembleContext(
    model,
    createModuleHooks(),
    createLayerOps(model),
    createRecoveryOps(model),
    createViewOps(model, canvas),
  );
  return { core, stage: canvas };
}
