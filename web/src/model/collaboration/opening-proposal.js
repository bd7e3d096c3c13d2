// A door or window proposed for a wall, shown first and added only to the state it was checked on.

import { newRecordId } from "../ids.js";
import { deepCopy } from "../json.js";
import { elementIndex } from "./element-index.js";
import { proposalIdentity, requireCurrentProposal } from "./fingerprint.js";

function unlockedWall(doc, wallId) {
  const entry = elementIndex(doc).find((e) => e.id === wallId && !e.opening);
  if (!entry || entry.object.type !== "wall" || entry.locked) throw new Error("Selecciona un muro BIM desbloqueado.");
  return entry.object;
}

/** @returns {object} proposal: id, projectId, revision, fingerprint, wallId, opening */
export function previewOpening(doc, revision, wallId, opening, validateOpening) {
  const wall = unlockedWall(doc, wallId);
  const kind = opening?.kind || "window";
  if (kind !== "window" && kind !== "door") throw new Error("Tipo de abertura inválido.");
  const candidate = {
    id: newRecordId(),
    kind,
    offset: Number(opening?.offset),
    width: Number(opening?.width),
    height: Number(opening?.height),
    sill: Number(opening?.sill),
  };
  validateOpening(wall.params, candidate);
  return { ...proposalIdentity(doc, revision), wallId, opening: candidate };
}

/** Adds the proposed opening (run inside one change); returns the new opening's id. */
export function applyOpening(doc, revision, proposal, validateOpening) {
  requireCurrentProposal(doc, revision, proposal);
  const wall = unlockedWall(doc, proposal.wallId);
  const opening = deepCopy(proposal.opening);
  validateOpening(wall.params, opening);
  wall.params.openings.push(opening);
  return opening.id;
}
