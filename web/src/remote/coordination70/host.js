// The 3D editor as the live link sees it (`window.app.coordination71`): its project identity,
// whether it may be written now, its selection in element and opening ids, its changes as a
// packet, and a 2D packet taken in as one undoable change.
import { applyDelta70, createDelta70 } from "../../../common/coordination/index.js";
import { validate } from "../../model/index.js";

export const RECEIVE_LABEL = "Coordinar edición de UlmaCAD";
export const NOT_READY = "Termina la herramienta activa en KORVADELO.";

/** The wall holding the opening `id` among `objects`, or null. */
export function openingHost(objects, id) {
  for (const object of objects) {
    const openings = object && object.type === "wall" ? object.params?.openings : null;
    if (Array.isArray(openings) && openings.some((o) => o && o.id === id)) return object;
  }
  return null;
}

/**
 * Puts the checked object list into the document, touching only the slots that differ: when the
 * list kept its length (updates only), the unchanged records stay the document's own, else the
 * list is taken whole.
 */
function adoptChanged(doc, objects) {
  const list = doc.objects;
  if (!Array.isArray(list) || list.length !== objects.length) {
    doc.objects = objects;
    return;
  }
  for (let i = 0; i < objects.length; i++) if (list[i] !== objects[i]) list[i] = objects[i];
}

/**
 * @param {{model: object, mutate: Function, state: object, setSelection: Function,
 *   busy: () => boolean, checkpoint: () => void, refresh?: () => void}} deps
 *   `busy`: a dialog is open or a drag runs; `checkpoint`: saves a local revision (throws on failure)
 */
export function createCoordinationHost({ model, mutate, state, setSelection, busy, checkpoint, refresh = () => {} }) {
  // openings shown as selected: their walls are the 3D selection, the ids are what 2D selects
  let highlighted = [];
  let highlightedFor = "";

  const ready = () => !busy() && state.pendingPoints.length === 0 && state.groupStack.length === 0;

  /** Highlighted openings count only while the selection is still the one they were made with. */
  function liveHighlights() {
    if (highlighted.length && JSON.stringify(state.selection) !== highlightedFor) highlighted = [];
    return highlighted;
  }

  const host = {
    projectId: () => model.doc.collaboration70?.projectId,
    ready,
    checkpoint,
    selection: () => (liveHighlights().length ? [...highlighted] : [...state.selection]),
    highlightedOpenings: () => [...liveHighlights()],

    /** Selects elements and openings (an opening selects its wall); unknown ids fail before anything. */
    select(ids) {
      const objects = [];
      const openings = [];
      for (const id of ids) {
        if (model.get(id)) objects.push(id);
        else {
          const wall = openingHost(model.doc.objects, id);
          if (!wall) throw new Error("Elemento no encontrado: " + id);
          openings.push(id);
          objects.push(wall.id);
        }
      }
      setSelection(objects);
      highlighted = openings;
      highlightedFor = JSON.stringify(state.selection);
    },

    prepare(baseline) {
      const { packet } = createDelta70(model.doc, model.revision, baseline);
      packet.selectedIds = host.selection();
      return packet;
    },

    /** The 2D edits enter the document whole or not at all; a dry run on a copy checks them first. */
    receive(packet) {
      if (!ready()) throw new Error(NOT_READY);
      const before = model.doc;
      const { objects, changed } = applyDelta70(before, packet, validate);
      if (!changed.length) return [];
      mutate(
        RECEIVE_LABEL,
        (doc) => {
          // the checked list is adopted as it is: nothing ran between the check and this change
          if (doc !== before) throw new Error("El modelo cambió durante el intercambio.");
          adoptChanged(doc, objects);
        },
        { origin: "cad" },
      );
      // the selection may name elements the 2D side deleted
      const kept = state.selection.filter((id) => model.get(id));
      if (kept.length !== state.selection.length) setSelection(kept);
      refresh();
      return changed;
    },
  };
  return host;
}
