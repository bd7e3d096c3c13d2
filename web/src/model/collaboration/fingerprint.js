// Proposals are prepared against one state of the project and may only be applied to that state.

import { newRecordId } from "../ids.js";
import { ensureCollaboration } from "./record.js";

/** JSON text of what a proposal depends on: objects, layers, units, levels and decisions. */
export function projectFingerprint(doc) {
  return JSON.stringify([
    doc.objects,
    doc.layers,
    doc.units,
    doc.settings?.levels23,
    doc.collaboration70?.decisions ?? [],
  ]);
}

/** The identity members every proposal carries. */
export function proposalIdentity(doc, revision) {
  return {
    id: newRecordId(),
    projectId: ensureCollaboration(doc).projectId,
    revision,
    fingerprint: projectFingerprint(doc),
  };
}

/** Fails unless `proposal` was prepared against this very project state. */
export function requireCurrentProposal(doc, revision, proposal) {
  const same =
    proposal &&
    proposal.projectId === doc.collaboration70?.projectId &&
    proposal.revision === revision &&
    proposal.fingerprint === projectFingerprint(doc);
  if (!same) throw new Error("El proyecto cambió. Revisa nuevamente la propuesta.");
}
