// "Añadir abertura": a door or window in a wall, its fields checked as they are typed, appended in
// one change "Crear abertura". Opened by the opening tool (at the touched place along the wall) or
// by the command `opening` for the selected wall.
import { newOpening, openingDraft, openingKindDefaults } from "../../geometry/index.js";
import { formatMeasureField, parseMeasure, parseNumberField } from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { fieldRow, selectInput, textInput } from "../../shell/panels/fields.js";
import { isLockedIn, locate } from "../../shell/doc-edits.js";
import { worldMatrixOf } from "./place.js";

export const NOT_A_WALL = "Toca un muro creado con la herramienta Muro.";

/** Reads the dialog's fields into a draft (lengths in the document unit). */
function readDraft(unit) {
  const value = (id) => document.getElementById(id).value;
  const kind = value("opening-kind") === "window" ? "window" : "door";
  const draft = {
    kind,
    width: parseMeasure(value("opening-width"), unit),
    height: parseMeasure(value("opening-height"), unit),
    sill: parseMeasure(value("opening-sill"), unit),
    offset: parseMeasure(value("opening-offset"), unit),
  };
  if (kind === "door") draft.angle = parseNumberField(value("opening-angle"));
  return draft;
}

/** Opens "Añadir abertura" for the wall with `wallId`, at `x` along it (default its middle). */
export function openOpeningDialog(editor, wallId, x) {
  const { model, dialog } = editor;
  const wall = model.get(wallId);
  if (wall?.type !== "wall") throw new Error("Selecciona un muro.");
  const unit = model.doc.units;
  const draft = openingDraft(wall.params, x);
  const f = (v) => formatMeasureField(v, unit);
  const kind = selectInput(
    "opening-kind",
    [
      ["door", "Puerta"],
      ["window", "Ventana"],
    ],
    draft.kind,
  );
  const fields = {
    width: textInput("opening-width", f(draft.width)),
    height: textInput("opening-height", f(draft.height)),
    sill: textInput("opening-sill", f(draft.sill)),
    offset: textInput("opening-offset", f(draft.offset)),
    angle: textInput("opening-angle", String(draft.angle)),
  };
  const angleRow = fieldRow("Apertura (°)", fields.angle);
  const preview = h("p", { className: "opening-preview" });

  /** Live validation: the status line says what is wrong as the user types. */
  function check() {
    try {
      const current = model.get(wallId);
      newOpening(current.params, readDraft(unit));
      dialog.setStatus("");
      preview.textContent = "La abertura cabe en el muro.";
    } catch (err) {
      dialog.setStatus(err.message);
      preview.textContent = "";
    }
  }

  dialog.open({
    title: "Añadir abertura",
    body: [
      h("p", {}, "Muro «" + wall.name + "» · largo " + f(wall.params.length) + " · alto " + f(wall.params.h)),
      fieldRow("Tipo", kind),
      fieldRow("Ancho", fields.width),
      fieldRow("Alto", fields.height),
      fieldRow("Antepecho", fields.sill),
      fieldRow("Desde el inicio", fields.offset),
      angleRow,
      preview,
    ],
    accept: () => {
      const current = model.get(wallId);
      if (current?.type !== "wall") throw new Error("Selecciona un muro.");
      const opening = newOpening(current.params, readDraft(unit));
      editor.mutate("Crear abertura", (doc) => {
        const found = locate(doc.objects, wallId);
        if (!found) throw new Error("El objeto ya no existe.");
        if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
        found.object.params.openings.push(opening);
      });
      editor.setSelection([wallId]);
      editor.toast("Abertura creada en el muro.");
    },
  });
  kind.addEventListener("change", () => {
    const defaults = openingKindDefaults(kind.value, model.get(wallId).params.h);
    fields.height.value = f(defaults.height);
    fields.sill.value = f(defaults.sill);
    angleRow.hidden = kind.value !== "door";
    check();
  });
  for (const input of Object.values(fields)) input.addEventListener("input", check);
  check();
}

/** The opening tool: a touch on a wall opens the dialog at that place along it. */
export function openingTool(editor) {
  const { viewport, model } = editor;
  return {
    id: "opening",
    label: "Abertura",
    icon: "⊓",
    hint: "Toca un muro donde va la puerta o la ventana.",
    onClick({ event }) {
      const hit = viewport.hitsAt(event).find((x) => x.object.isMesh && !x.object.userData.outline);
      let id = null;
      for (let n = hit?.object; n; n = n.parent) {
        if (n.userData?.objectId) {
          id = n.userData.objectId;
          break;
        }
      }
      const wall = id ? model.get(id) : null;
      if (wall?.type !== "wall") throw new Error(NOT_A_WALL);
      const local = hit.point.clone().applyMatrix4(worldMatrixOf(model.doc.objects, id).invert());
      openOpeningDialog(editor, id, Math.max(0, Math.min(wall.params.length, local.x)));
    },
  };
}
