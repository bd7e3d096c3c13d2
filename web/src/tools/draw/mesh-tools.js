// The editing tools of faces and lines: the rectangle that splits a mesh face, "Crear cara de
// líneas", the eraser of one segment, "Borrar cara de malla" and "Editar BIM como geometría libre".
import * as THREE from "three";
import { convertBimElement } from "../../geometry/planar/convert-bim.js";
import { edgeEditData, moveEdge, nearestEdge } from "../../geometry/planar/edge-edit.js";
import { eraseSegment, faceObjectFromLines } from "../../geometry/planar/line-faces.js";
import { deleteMeshFace, splitFaceWithRectangle } from "../../geometry/planar/mesh-edit.js";
import { fromPlane, toPlane } from "../../geometry/planar/working-plane.js";
import { newObjectId } from "../../model/index.js";
import { isLockedIn, locate } from "../../shell/doc-edits.js";
import { placeObjects, worldMatrixOf } from "./place.js";
import { openMeasureDialog } from "./measure-dialog.js";
import { h } from "../../shell/dom.js";

export const SPLIT_TOAST = "Cara dividida. Usa Levantar para editar el rectángulo.";

/** The object id of the nearest object node above a picked node. */
function ownId(node) {
  for (let n = node; n; n = n.parent) if (n.userData?.objectId) return n.userData.objectId;
  return null;
}

/**
 * The mesh face a rectangle's first corner landed on, when it is a face of a free mesh: the mesh
 * object's id and the triangle. Null otherwise (the rectangle is then a new profile).
 */
export function meshFaceOf(editor, hit) {
  if (!hit) return null;
  const id = ownId(hit.object);
  const object = id ? editor.model.get(id) : null;
  if (object?.type !== "mesh") return null;
  return { id, triangle: hit.faceIndex };
}

/** Splits a mesh face with the rectangle between corners a and b on the face's plane. */
export function splitWithRectangle(editor, face, plane, a, b) {
  const frame = { ...plane, origin: a };
  const [du, dv] = toPlane(frame, b);
  const corners = [a, fromPlane(frame, [du, 0]), b, fromPlane(frame, [0, dv])];
  editor.mutate("Dividir cara con rectángulo", (doc) => {
    const found = locate(doc.objects, face.id);
    if (!found) throw new Error("No se pudo identificar la pieza.");
    const top = doc.objects.find((o) => locate([o], face.id));
    if (isLockedIn(doc, found.object) || isLockedIn(doc, top))
      throw new Error("Desbloquea la pieza antes de editarla.");
    const inverse = worldMatrixOf(doc.objects, face.id).invert();
    const local = corners.map((c) => new THREE.Vector3(...c).applyMatrix4(inverse).toArray());
    found.list[found.index] = splitFaceWithRectangle(found.object, face.triangle, local).object;
  });
  editor.toast(SPLIT_TOAST);
}

/** A tool that runs an operation at once and goes back to the selection tool. */
function actionTool(editor, id, label, icon, hint, run) {
  return {
    id,
    label,
    icon,
    hint,
    activate() {
      queueMicrotask(() => editor.toolbox.select("select"));
      run();
    },
  };
}

function selectedObjects(editor) {
  return editor.state.selection.map((id) => editor.model.get(id)).filter(Boolean);
}

export function installMeshTools(editor, input) {
  const { model, state, toolbox, viewport, toast } = editor;

  function faceFromSelection() {
    if (!state.selection.length) throw new Error("Selecciona las líneas del contorno; usa Mayús para añadir varias.");
    const face = faceObjectFromLines(selectedObjects(editor));
    placeObjects(editor, [face]);
    toast("Cara creada. Las líneas originales se conservaron.");
  }

  function convertSelection() {
    const ids = state.selection.filter((id) => model.get(id));
    if (ids.length !== 1) throw new Error("Selecciona un elemento BIM para editar su geometría.");
    editor.mutate("Convertir BIM a geometría libre", (doc) => {
      const found = locate(doc.objects, ids[0]);
      if (!found) throw new Error("El objeto ya no existe.");
      if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
      found.list[found.index] = convertBimElement(found.object);
    });
    editor.setSelection(ids);
    toast("Geometría libre creada. Deshacer recupera el elemento BIM paramétrico.");
  }

  /** The segment of a visible, unlocked top-level line nearest to the pointer on screen. */
  function nearestLineSegment(event) {
    const c = input.pointerView(event);
    const view = new THREE.Matrix4().fromArray(c.matrix);
    let best = null;
    for (const object of model.doc.objects) {
      if (object.type !== "line" || !model.layerVisible(object) || model.isLocked(object)) continue;
      const root = viewport.models.rootOf(object.id);
      if (!root) continue;
      root.updateMatrixWorld(true);
      const screen = object.params.points.map((p) => {
        const v = new THREE.Vector3(...p).applyMatrix4(root.matrixWorld).applyMatrix4(view);
        return v.z < -1 || v.z > 1 ? null : [((v.x + 1) / 2) * c.width, ((1 - v.y) / 2) * c.height];
      });
      for (let i = 0; i + 1 < screen.length; i++) {
        const a = screen[i];
        const b = screen[i + 1];
        if (!a || !b) continue;
        const dx = b[0] - a[0];
        const dy = b[1] - a[1];
        const l2 = dx * dx + dy * dy;
        const t = l2 > 0 ? Math.max(0, Math.min(1, ((c.x - a[0]) * dx + (c.y - a[1]) * dy) / l2)) : 0;
        const d = Math.hypot(c.x - a[0] - t * dx, c.y - a[1] - t * dy);
        if (d <= c.radius && (!best || d < best.distance)) best = { object, index: i, distance: d };
      }
    }
    return best;
  }

  toolbox.register({
    id: "eraser42",
    label: "Borrador",
    icon: "⌫",
    hint: "Toca un segmento de una línea o recorrido para borrarlo.",
    onClick({ event }) {
      const hit = viewport.hitsAt(event).find((x) => !x.object.userData.outline);
      const hitObject = hit ? model.get(ownId(hit.object)) : null;
      if (hitObject && hitObject.type !== "line") {
        toast("El borrador actúa solo sobre líneas independientes, no sobre caras u objetos BIM.");
        return;
      }
      const found = nearestLineSegment(event);
      if (!found) throw new Error("Toca un segmento de línea independiente.");
      const parts = eraseSegment(found.object, found.index, newObjectId);
      editor.mutate("Borrar segmento", (doc) => {
        const index = doc.objects.findIndex((o) => o.id === found.object.id);
        if (index < 0) throw new Error("El objeto ya no existe.");
        doc.objects.splice(index, 1, ...parts);
      });
      toast("Segmento eliminado. Usa Deshacer para recuperarlo.");
    },
  });

  toolbox.register({
    id: "delete-face61",
    label: "Borrar cara de malla",
    icon: "⊟",
    hint: "Toca una cara de una malla libre para borrarla.",
    onClick({ event }) {
      const hit = viewport.hitsAt(event).find((x) => x.object.isMesh && x.face && !x.object.userData.outline);
      if (!hit) throw new Error("Toca una cara de una malla libre.");
      const id = ownId(hit.object);
      const object = id ? model.get(id) : null;
      const top = model.doc.objects.some((o) => o.id === id);
      const inEditedGroup = state.groupStack.length > 0;
      if (object?.type !== "mesh" || (!top && !inEditedGroup)) {
        throw new Error("Entra al grupo y toca una pieza convertida en malla.");
      }
      let removed = 0;
      editor.mutate("Borrar cara de malla", (doc) => {
        const found = locate(doc.objects, id);
        if (!found) throw new Error("No se pudo identificar la pieza.");
        const top = doc.objects.find((o) => locate([o], id));
        if (isLockedIn(doc, found.object) || isLockedIn(doc, top))
          throw new Error("Desbloquea la pieza antes de editarla.");
        const result = deleteMeshFace(found.object, hit.faceIndex);
        found.list[found.index] = result.object;
        removed = result.removed;
      });
      if (removed) toast("Cara borrada. La pieza abierta puede quedar fuera de cantidades; Deshacer la recupera.");
    },
  });

  toolbox.register(edgeTool(editor, input));
  toolbox.register(
    actionTool(editor, "face42", "Crear cara de líneas", "⬚", "Selecciona líneas que cierren un contorno.", () =>
      editor.guard(faceFromSelection),
    ),
  );
  toolbox.register(
    actionTool(
      editor,
      "free-bim61",
      "Editar BIM como geometría libre",
      "⬡",
      "Convierte el elemento BIM seleccionado en malla editable.",
      () => editor.guard(convertSelection),
    ),
  );
}

/** "Editar arista": the selected piece's edge nearest to a touch moves by a typed displacement. */
function edgeTool(editor, input) {
  const { model, state, toast, viewport } = editor;
  let target = null; // {id, data}

  function prepare() {
    const ids = state.selection.filter((id) => model.get(id));
    if (ids.length !== 1)
      throw new Error("Selecciona primero una sola pieza con Seleccionar; después usa Editar arista.");
    const object = model.get(ids[0]);
    const top = model.doc.objects.find((o) => locate([o], object.id));
    if (!model.layerVisible(object) || !model.layerVisible(top))
      throw new Error("La pieza seleccionada no está visible.");
    target = { id: object.id, data: edgeEditData(object) };
  }

  return {
    id: "edge41",
    label: "Editar arista",
    icon: "◸",
    hint: "Toca cerca de una arista de la pieza seleccionada y escribe cuánto se desplaza.",
    activate() {
      target = null;
      try {
        prepare();
      } catch (err) {
        queueMicrotask(() => editor.toolbox.select("select"));
        throw err;
      }
    },
    deactivate() {
      target = null;
      input.clearPreview();
    },
    cancel() {
      input.clearPreview();
    },
    onClick({ event }) {
      if (!target) prepare();
      const world = worldMatrixOf(model.doc.objects, target.id);
      const edges = target.data.kind === "line" ? target.data.segments : target.data.edges;
      const index = nearestEdge(edges, world.elements, input.pointerView(event));
      if (index === null) {
        toast("Toca cerca de una arista visible de la pieza seleccionada.");
        return;
      }
      const ends = edges[index].map((p) => new THREE.Vector3(...p).applyMatrix4(world).toArray());
      input.showPreview([{ points: ends, colour: 0xffc400 }]);
      viewport.requestRender();
      const current = target;
      const note = current.data.converts
        ? h(
            "p",
            { className: "note" },
            h("b", {}, "Al aplicar:"),
            " esta pieza se convierte en malla y pierde su edición paramétrica. Usa Deshacer para recuperar la pieza original.",
          )
        : null;
      openMeasureDialog(editor, {
        title: "Desplazar arista",
        note,
        fields: [
          { id: "dx", label: "Desplazamiento X", value: 0, kind: "signed" },
          { id: "dy", label: "Desplazamiento Y", value: 0, kind: "signed" },
          { id: "dz", label: "Desplazamiento Z", value: 0, kind: "signed" },
        ],
        accept: ({ dx, dy, dz }) => {
          editor.mutate("Desplazar arista", (doc) => {
            const found = locate(doc.objects, current.id);
            if (!found) throw new Error("El objeto ya no existe.");
            const top = doc.objects.find((o) => locate([o], current.id));
            if (isLockedIn(doc, found.object) || isLockedIn(doc, top))
              throw new Error("Desbloquea la pieza antes de editarla.");
            found.list[found.index] = moveEdge(found.object, current.data, index, [dx, dy, dz]);
          });
          input.clearPreview();
          target = null;
          toast("Arista desplazada. Usa Deshacer para revertir.");
        },
      });
    },
  };
}
