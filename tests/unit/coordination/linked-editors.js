// Both editors of the live link without a page: a real ProjectModel behind the 3D coordination
// host, and the real 2D drawing core (in-memory storage and clock) behind the 2D endpoint.
import { ProjectModel } from "../../../web/src/model/index.js";
import { createCadEndpoint71 } from "../../../web/common/coordination/index.js";
import { createCoordinationHost } from "../../../web/src/remote/coordination70/host.js";
import { createCivilApi } from "../../../web/ulmacad/editor/src/core/api.js";
import { createBaselineStore } from "../../../web/ulmacad/editor/coordination/src/baseline-store.js";
import { testCore } from "../cad/helpers.js";

const NO_TOOLS = {
  active: () => "",
  setTool: () => false,
  draftPath: () => [],
  draftPoint: () => null,
  finish: () => false,
};

/**
 * The two editors linked over `doc` (the 3D project; the drawing starts empty).
 * @returns {{model: ProjectModel, host: object, cad: object, api: object, store: object}} and the
 *   2D endpoint's handlers; `cad` is the drawing core with its storage, clock and `api`
 */
export function linkedEditors(doc) {
  const model = new ProjectModel(doc);
  const state = { selection: [], pendingPoints: [], groupStack: [], presentation: false };
  const host = createCoordinationHost({
    model,
    mutate: (label, change, options) => model.mutate(label, change, options),
    state,
    setSelection: (ids) => (state.selection = ids),
    busy: () => false,
    checkpoint: () => {},
  });
  const core = testCore();
  const api = createCivilApi(core.core, NO_TOOLS);
  const store = createBaselineStore(core.storage);
  const endpoint = createCadEndpoint71({ api, store });
  return { model, host, cad: { ...core, api }, api, store, ...endpoint.handlers };
}
