// The 3D side of the file exchange with the 2D editor: the changes since the last export as a
// packet file, a packet file from the 2D editor checked on a copy before it may be applied, and
// the coordinate reference that packets carry. Each step either completes or leaves the project
// as it was.
import { applyDelta70, createDelta70, readPacketFile70 } from "../../../common/coordination/index.js";
import { isRecord, validate } from "../../model/index.js";

export const EXPORT_FILE = "cambios-ulmacad.json";
export const APPLIED =
  "Cambios aplicados en 3D y cantidades. Exporta los cambios a UlmaCAD para confirmar la nueva revisión allí.";

/** Three comma-separated finite numbers and a finite north, else the refusal. */
export function parseReference(originText, northText) {
  const parts = String(originText)
    .split(",")
    .map((s) => s.trim());
  const origin = parts.map((s) => (s === "" ? NaN : Number(s)));
  const north = String(northText).trim() === "" ? NaN : Number(northText);
  if (origin.length !== 3 || !origin.every(Number.isFinite) || !Number.isFinite(north)) {
    throw new Error("Origen o norte inválido.");
  }
  return { origin, north };
}

/**
 * @param {{model: object, mutate: Function, host: object, download: (name: string, text: string) => void}} deps
 *   `host`: the live link's host (selection and select)
 */
export function createFileExchange({ model, mutate, host, download }) {
  let checked = null; // the packet of the last dry run and the revision it was made against

  return {
    /** Downloads the changes since the last export; the new baseline is kept only afterwards. */
    exportChanges() {
      const stored = model.doc.collaboration70?.syncBaseline;
      const delta = createDelta70(model.doc, model.revision, isRecord(stored) ? stored : {});
      const packet = { ...delta.packet, selectedIds: host.selection() };
      download(EXPORT_FILE, JSON.stringify(packet, null, 2));
      const baseline = delta.baseline;
      mutate("Registrar intercambio 2D", (doc) => {
        doc.collaboration70.syncBaseline = baseline;
      });
      return packet.changes.length + " cambios preparados.";
    },

    /** Reads and dry-runs a packet file; nothing changes until `apply`. */
    check(text, byteLength) {
      checked = null;
      const packet = readPacketFile70(text, byteLength);
      applyDelta70(model.doc, packet, validate);
      checked = { packet, revision: model.revision };
      return packet.changes.length + " cambios validados. Revisión " + packet.revision;
    },

    hasChecked: () => checked !== null,
    cancel() {
      checked = null;
    },

    /** Applies the checked packet as one undoable change, unless the project moved since. */
    apply() {
      if (!checked) throw new Error("Importa primero un archivo de cambios.");
      if (model.revision !== checked.revision) {
        checked = null;
        throw new Error("El modelo cambió. Importa nuevamente para revisar.");
      }
      const { packet } = checked;
      mutate(
        "Recibir cambios de UlmaCAD",
        (doc) => {
          doc.objects = applyDelta70(doc, packet, validate).objects;
        },
        { origin: "cad" },
      );
      checked = null;
      if (Array.isArray(packet.selectedIds) && packet.selectedIds.length) host.select(packet.selectedIds);
      return APPLIED;
    },

    /** The project's coordinate reference; no geometry moves. */
    saveReference(originText, northText) {
      const reference = parseReference(originText, northText);
      mutate("Definir referencia de coordenadas", (doc) => {
        doc.settings.coordinates70 = reference;
      });
      return "Referencia guardada sin desplazar geometría.";
    },

    reference() {
      const stored = model.doc.settings?.coordinates70;
      return isRecord(stored) && Array.isArray(stored.origin) ? stored : { origin: [0, 0, 0], north: 0 };
    },
  };
}
