// What the workbench offers to assistants: the same operations as its buttons, answering with
// records instead of status lines. Assistant changes carry the assistant's origin, so elements
// protected by accepted decisions stay as they are.
import {
  applyRepeat,
  computeBudget,
  elementIndex,
  previewOpening,
  previewRepeat,
  repeatAppliedMessage,
} from "../model/index.js";

export function createAssistantOperations({ host, panel }, { repeat, sketch }) {
  const identity = () => ({ projectId: host.model.doc.collaboration70.projectId, revision: host.model.revision });
  return {
    preview(request) {
      return repeat.memory.remember(previewRepeat(host.model.doc, host.model.revision, request));
    },
    apply(id) {
      const proposal = repeat.memory.get(id);
      let result;
      host.mutate(
        "Aplicar cambio a conjunto por asistente",
        (doc) => {
          result = applyRepeat(doc, host.model.revision, proposal, host.validate);
        },
        { origin: "assistant" },
      );
      repeat.memory.forget(id);
      return { ...result, message: repeatAppliedMessage(result) };
    },
    annotations: () => structuredClone(host.model.doc.collaboration70.annotations),
    openingPreview(wallId, opening) {
      return sketch.openings.remember(previewOpeningFor(host, wallId, opening));
    },
    openingApply: (id) => ({ id: sketch.applyOpeningProposal(id, "Incorporar abertura por asistente") }),
    checkpoint: () => identity(),
    select(ids) {
      const known = new Set(elementIndex(host.model.doc).map((e) => e.id));
      const chosen = (Array.isArray(ids) ? ids : []).filter((id) => known.has(id));
      host.choose(chosen);
      return chosen;
    },
    events: () => structuredClone(host.model.doc.collaboration70.events),
    budget: () => computeBudget(host.model.doc, host.quantities()),
    provider: () => ({ state: "unavailable" }),
    connectProvider: () => {
      throw new Error("Sin proveedor conectado; la captura local sigue disponible.");
    },
    open: (tab) => panel.show(tab),
    refresh: () => panel.render(true),
    hideSketch: () => sketch.hide(),
  };
}

function previewOpeningFor(host, wallId, opening) {
  return previewOpening(host.model.doc, host.model.revision, wallId, opening, host.validateOpening);
}
