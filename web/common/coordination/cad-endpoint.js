// The 2D side of the live link: the `snapshot` and `apply` operations answered by the 2D page,
// over the extension interface of the 2D editor. Every check runs before the drawing is touched.
import { isRecord } from "../records.js";
import { createDrawingReader } from "./cad-drawing.js";
import { linkedSelectionIds } from "./cad-apply.js";
import { createCadCoordination70 } from "./cad-coordination.js";
import { validatePacket70 } from "./packet.js";
import { represent70 } from "./represent.js";

export const CAD_LINK_MESSAGES = Object.freeze({
  project: "Proyecto inválido.",
  otherProject: "El enlace pertenece a otro proyecto.",
  units: "Configura UlmaCAD en metros.",
  busy: "Termina la operación de UlmaCAD antes de coordinar.",
  signature: "UlmaCAD cambió durante el intercambio. Revisa ambos modelos y reanuda.",
  selection: "Selección inválida.",
});

/**
 * @param {{api: object, store: {load: () => object, save: (store: object) => boolean},
 *   status?: (text: string) => void}} options
 *   `api` is the 2D extension interface: getObjects, getSelectedObjects, getUnits,
 *   coordinationState71, ensureLayer, replaceLinked70, selectLinked70.
 */
export function createCadEndpoint71({ api, store, status = () => {} }) {
  const coordination = createCadCoordination70({ api, store });
  const drawing = createDrawingReader(api);
  let linked = null;
  // elements the 2D side could not draw: id → { record, message }; the 3D side sees them in the
  // baseline, so it never sends them again as additions
  const undrawable = new Map();

  function checkProject(projectId) {
    if (typeof projectId !== "string" || projectId.length === 0 || projectId.length > 100) {
      throw new Error(CAD_LINK_MESSAGES.project);
    }
    if (linked !== null && projectId !== linked) throw new Error(CAD_LINK_MESSAGES.otherProject);
    if (api.getUnits() !== "m") throw new Error(CAD_LINK_MESSAGES.units);
    linked = projectId;
  }

  const signatureOf = () => drawing.signature(api.coordinationState71());
  const baselineOf = (projectId) => {
    const all = store.load();
    return isRecord(all) && isRecord(all[projectId]) ? all[projectId] : {};
  };

  function snapshot(args) {
    const projectId = isRecord(args) ? args.projectId : undefined;
    checkProject(projectId);
    if (api.coordinationState71().busy) return { busy: true };
    const stored = baselineOf(projectId);
    const baseline = { ...stored };
    for (const [id, { record }] of undrawable) baseline[id] = record;
    return {
      packet: drawing.changes(projectId, stored),
      baseline,
      signature: signatureOf(),
      selectedIds: linkedSelectionIds(api.getSelectedObjects(), projectId),
      busy: false,
    };
  }

  function apply(args) {
    const { packet, signature, selection } = isRecord(args) ? args : {};
    checkProject(isRecord(packet) ? packet.projectId : undefined);
    validatePacket70(packet);
    if (api.coordinationState71().busy) throw new Error(CAD_LINK_MESSAGES.busy);
    if (signature !== signatureOf()) throw new Error(CAD_LINK_MESSAGES.signature);
    const selectionOk =
      selection === null || (Array.isArray(selection) && selection.every((id) => typeof id === "string"));
    if (!selectionOk) throw new Error(CAD_LINK_MESSAGES.selection);
    const saved = packet.changes.length ? coordination.apply(packet, null).saved : true;
    for (const change of packet.changes) {
      if (change.after == null) {
        undrawable.delete(change.id);
        continue;
      }
      try {
        represent70(change.after, packet.projectId, packet.revision);
        undrawable.delete(change.id);
      } catch (err) {
        undrawable.set(change.id, { record: change.after, message: err.message });
      }
    }
    if (Array.isArray(selection)) api.selectLinked70(selection);
    const warnings = [...undrawable.values()].map((u) => u.message);
    status(
      warnings.length
        ? "Conectado · " + warnings.length + " elementos sin representación 2D"
        : "2D y 3D conectados · cambios confirmados",
    );
    return {
      warnings,
      saved,
      selectedIds: linkedSelectionIds(api.getSelectedObjects(), packet.projectId),
    };
  }

  return { handlers: { snapshot, apply }, linkedProject: () => linked };
}
