// Small dialogs of typed measures ("Medidas exactas", radius, length): fields in the document's
// unit read with `parseMeasure` and checked with `requireMeasure` before anything is made.
import { formatMeasureField, parseMeasure, parseNumberField, requireMeasure } from "../../model/index.js";
import { fieldRow, textInput } from "../../shell/panels/fields.js";

/**
 * Opens a dialog of measure fields.
 * @param {object} editor
 * @param {{title: string, fields: {id: string, label: string, value: number, kind?: "measure"|"number"|"signed"}[],
 *   accept: (values: {[id: string]: number}) => unknown}} spec values in metres (numbers as typed)
 */
export function openMeasureDialog(editor, { title, fields, accept, note }) {
  const unit = editor.model.doc.units;
  const body = fields.map((f) =>
    fieldRow(
      f.label,
      textInput("exact-" + f.id, f.kind === "number" ? String(f.value) : formatMeasureField(f.value, unit)),
    ),
  );
  if (note) body.unshift(note);
  editor.dialog.open({
    title,
    body,
    accept: () => {
      const values = {};
      for (const f of fields) {
        const text = document.getElementById("exact-" + f.id).value;
        if (f.kind === "number") values[f.id] = parseNumberField(text);
        else if (f.kind === "signed") values[f.id] = parseMeasure(text, unit);
        else values[f.id] = requireMeasure(parseMeasure(text, unit), f.label);
      }
      return accept(values);
    },
  });
}
