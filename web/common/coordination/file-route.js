// Packets travelling as files: reading an uploaded packet, and the 2D editor's export, whose
// project must be unambiguous. The dialogs that call these live with each editor.
import { isRecord } from "../records.js";
import { cadChanges70, linkOf } from "./cad-edits.js";
import { linkedSelectionIds } from "./cad-apply.js";
import { validatePacket70 } from "./packet.js";

export const MAX_PACKET_FILE_BYTES = 20000000;

/** The checked packet of an uploaded file of `byteLength` bytes holding `text`. */
export function readPacketFile70(text, byteLength) {
  if (!(byteLength <= MAX_PACKET_FILE_BYTES)) throw new Error("Intercambio demasiado grande.");
  let packet;
  try {
    packet = JSON.parse(text);
  } catch {
    throw new Error("Intercambio no compatible.");
  }
  return validatePacket70(packet);
}

/** The KORVADELO projects a drawing refers to: those of its linked entities and of the store. */
export function linkedProjects(entities, store) {
  const projects = new Set();
  for (const e of entities) {
    const link = isRecord(e) ? e.link70 : null;
    if (isRecord(link) && typeof link.projectId === "string") projects.add(link.projectId);
  }
  if (isRecord(store)) for (const id of Object.keys(store)) projects.add(id);
  return [...projects];
}

/**
 * The 2D export: the edits of the one linked project against its stored baseline, with the
 * linked selection. Refused when the drawing names no or several projects, or has nothing to send.
 */
export function exportCadPacket70(entities, selected, store) {
  const projects = linkedProjects(entities, store);
  if (projects.length !== 1) throw new Error("Selecciona un dibujo con un único proyecto KORVADELO vinculado.");
  const [projectId] = projects;
  const baseline = isRecord(store) && isRecord(store[projectId]) ? store[projectId] : {};
  const packet = cadChanges70(entities, projectId, baseline);
  packet.selectedIds = linkedSelectionIds(
    selected.filter((e) => linkOf(e, projectId)),
    projectId,
  );
  if (!packet.changes.length && !packet.selectedIds.length) throw new Error("No hay cambios ni selección vinculada.");
  return packet;
}
