// "Operaciones sólidas": union, subtraction or intersection of the two selected volumes, in one
// undoable change that replaces both operands by the result.
import { SOLID_OPERATIONS, solidOperation } from "../../geometry/csg/solid-operation.js";
import { isLockedIn, locate } from "../../shell/doc-edits.js";
import { h } from "../../shell/dom.js";
import { fieldRow, selectInput } from "../../shell/panels/fields.js";
import { intoFrame, worldMatrixOf } from "../draw/place.js";

/** The parent's world matrix of the object `id` (identity at the top level). */
function parentMatrix(objects, id) {
  const own = worldMatrixOf(objects, id);
  const object = locate(objects, id).object;
  const local = worldMatrixOf([object], object.id);
  return own.multiply(local.invert());
}

/** Runs the operation on the document: the result takes the first operand's place. */
export function applySolidOperation(editor, ids, kind) {
  if (ids.length !== 2) throw new Error("Selecciona exactamente dos volúmenes.");
  const doc = editor.model.doc;
  const found = ids.map((id) => locate(doc.objects, id));
  if (found.some((f) => !f)) throw new Error("Selecciona exactamente dos volúmenes.");
  const frames = ids.map((id) => parentMatrix(doc.objects, id));
  const result = solidOperation(found[0].object, found[1].object, kind, { matrixA: frames[0], matrixB: frames[1] });
  intoFrame(result, frames[0]);
  editor.mutate("Operación sólida", (d) => {
    const [a, b] = ids.map((id) => locate(d.objects, id));
    if (!a || !b) throw new Error("Selecciona exactamente dos volúmenes.");
    if (isLockedIn(d, a.object) || isLockedIn(d, b.object)) throw new Error("El objeto o su capa están bloqueados.");
    b.list.splice(b.list.indexOf(b.object), 1);
    a.list.splice(a.list.indexOf(a.object), 1, result);
  });
  editor.setSelection([result.id]);
  editor.toast("Operación completada.");
  return result;
}

function openSolidsDialog(editor) {
  const ids = editor.state.selection.filter((id) => editor.model.get(id));
  if (ids.length !== 2) throw new Error("Selecciona exactamente dos volúmenes.");
  const names = ids.map((id) => editor.model.get(id).name);
  const kind = selectInput(
    "solids-kind",
    Object.entries(SOLID_OPERATIONS).map(([key, op]) => [key, op.label]),
    "subtract",
  );
  editor.dialog.open({
    title: "Operaciones sólidas",
    body: [h("p", { className: "note" }, `A: ${names[0]} · B: ${names[1]}`), fieldRow("Operación", kind)],
    accept: () => applySolidOperation(editor, ids, kind.value),
  });
}

export function installSolids(editor) {
  editor.commands.register({ solids: () => openSolidsDialog(editor) });
  editor.toolbox.register({
    id: "solids",
    label: "Sólidos",
    icon: "◐",
    hint: "Selecciona dos volúmenes y elige unión, sustracción o intersección.",
    activate() {
      queueMicrotask(() => editor.toolbox.select("select"));
      editor.guard(() => openSolidsDialog(editor));
    },
  });
}
