// The 2D editor's coordination operations over its extension interface: the file panel's
// preview, apply and export, and the apply that the live link uses. Each checks before writing;
// the drawing changes in one step (`replaceLinked70`) and only then does the baseline store move.
import { isRecord } from "../records.js";
import {
  linkedSelectionIds,
  planCadDelta70,
  previewCadDelta70,
  shapesAfter,
  updateBaselineStore70,
} from "./cad-apply.js";
import { createDrawingReader } from "./cad-drawing.js";
import { exportCadPacket70 } from "./file-route.js";
import { validatePacket70 } from "./packet.js";
import { LINK_COLOUR } from "./represent.js";

/**
 * @param {{api: object, store: {load: () => object, save: (store: object) => boolean}}} options
 *   `api`: getObjects, getSelectedObjects, getUnits, ensureLayer, replaceLinked70, selectLinked70.
 */
export function createCadCoordination70({ api, store }) {
  let pending = null;
  const drawing = createDrawingReader(api);

  const load = () => {
    const all = store.load();
    return isRecord(all) ? all : {};
  };

  /** Makes sure every linked entity's layer exists, once per layer. */
  function ensureLayers(shapes) {
    const done = new Set();
    for (const e of shapes) {
      if (!e || !e.link70 || done.has(e.layer)) continue;
      done.add(e.layer);
      api.ensureLayer(e.layer, LINK_COLOUR);
    }
  }

  /** Writes the preview's list and moves the baseline store; true when both were saved. */
  function write(packet, preview, message) {
    ensureLayers(preview.shapes);
    const saved = api.replaceLinked70(preview.shapes, message).saved !== false;
    const stored = store.save(updateBaselineStore70(load(), packet, preview.shapes)) !== false;
    return saved && stored;
  }

  /**
   * Writes a plan (`shapes`: the list it leaves): only the linked entities of the changed
   * elements are replaced where the core can do that, else the whole list.
   */
  function writePlan(packet, shapes, plan, message) {
    ensureLayers(shapes);
    const result =
      typeof api.updateLinked70 === "function"
        ? api.updateLinked70(plan.removed, plan.added, message)
        : api.replaceLinked70(shapes, message);
    const stored = store.save(updateBaselineStore70(load(), packet, shapes)) !== false;
    return result.saved !== false && stored;
  }

  return {
    /** What the 3D editor last confirmed for each element of `projectId`. */
    baseline(projectId) {
      const all = load();
      return isRecord(all[projectId]) ? all[projectId] : {};
    },

    /** A packet read from a file, previewed against the drawing as it is now. */
    preview(packet) {
      if (api.getUnits() !== "m") throw new Error("Configura el dibujo en metros antes del intercambio.");
      validatePacket70(packet);
      const result = previewCadDelta70(api.getObjects(), packet);
      pending = { packet, result, drawing: JSON.stringify(api.getObjects()) };
      const text = (result.changed + " cambios compatibles. " + result.warnings.join(" ")).trim();
      return { changed: result.changed, warnings: result.warnings, text };
    },

    /** Applies the last preview, unless the drawing changed since. */
    applyPreviewed() {
      if (!pending) throw new Error("Elige primero un archivo de intercambio.");
      if (JSON.stringify(api.getObjects()) !== pending.drawing) {
        throw new Error("El dibujo cambió. Revisa nuevamente el archivo.");
      }
      const { packet, result } = pending;
      const saved = write(packet, result, "Intercambio aplicado");
      pending = null;
      if (Array.isArray(packet.selectedIds)) api.selectLinked70(packet.selectedIds);
      return "Cambios aplicados. " + (saved ? "Copia local confirmada." : "La copia local no se pudo confirmar.");
    },

    /**
     * The live link's apply: preview, and write only when something is to be drawn. `select` is
     * what to select afterwards (default the packet's `selectedIds`; null keeps the selection,
     * which the drawing's replacement would otherwise clear).
     */
    apply(packet, select = packet.selectedIds) {
      if (api.getUnits() !== "m") throw new Error("Configura el dibujo en metros.");
      const keptSelection = linkedSelectionIds(api.getSelectedObjects(), packet.projectId);
      const entities = drawing.entities();
      const plan = planCadDelta70(entities, packet);
      const shapes = shapesAfter(entities, plan);
      const saved = plan.changed > 0 ? writePlan(packet, shapes, plan, "2D y 3D conectados") : true;
      if (Array.isArray(select)) api.selectLinked70(select);
      else if (plan.changed > 0) api.selectLinked70(keptSelection);
      return { shapes, warnings: plan.warnings, changed: plan.changed, saved };
    },

    /** The 2D edits and selection as a packet for the 3D editor, with the panel's message. */
    export() {
      const packet = exportCadPacket70(api.getObjects(), api.getSelectedObjects(), load());
      const text =
        packet.changes.length +
        " cambios preparados. Conserva el proyecto hasta confirmar la importación en KORVADELO.";
      return { packet, text };
    },
  };
}
