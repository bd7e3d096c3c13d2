// One create-or-edit dialog for the regenerable generators (BIM envelopes, parametric studies).
// Each kind brings its form, its record key on the group and its texts; the dialog places a new
// group, or regenerates the selected one in one change, keeping it selected.
import { isLockedIn, locate } from "../../shell/doc-edits.js";

/**
 * @typedef {object} GeneratorKind
 * @property {string} key `params` member of the group holding the generator record
 * @property {(editor: object, record: object) => {body: Node[], read: () => object}} form
 * @property {(editor: object) => object} blank the record a new generator starts from
 * @property {(record: object) => object} build a new group for a record
 * @property {(group: object, record: object) => object} regenerate the group rebuilt from a record
 * @property {string} createTitle
 * @property {string} editTitle
 * @property {string} change label of the editing change
 * @property {string} missing message when no generator of this kind is selected
 * @property {string} updated toast after editing
 */

/** The one selected group holding a `kind` generator, or null. */
export function selectedGenerator(editor, kind) {
  const ids = editor.state.selection.filter((id) => editor.model.get(id));
  if (ids.length !== 1) return null;
  const object = editor.model.get(ids[0]);
  return object?.type === "group" && object.params[kind.key] ? object : null;
}

/** The edit dialog of `group`. */
export function openGeneratorEdit(editor, kind, group) {
  const form = kind.form(editor, group.params[kind.key]);
  editor.dialog.open({
    title: kind.editTitle,
    body: form.body,
    accept: () => {
      const record = form.read();
      editor.mutate(kind.change, (doc) => {
        const found = locate(doc.objects, group.id);
        if (!found?.object.params[kind.key]) throw new Error(kind.missing);
        if (isLockedIn(doc, found.object)) throw new Error("El conjunto está bloqueado.");
        found.list[found.index] = kind.regenerate(found.object, record);
      });
      editor.setSelection([group.id]);
      editor.toast(kind.updated);
    },
  });
}

/** The edit dialog when a generator of `kind` is selected, else the dialog placing a new one. */
export function openGeneratorDialog(editor, placing, kind) {
  const existing = selectedGenerator(editor, kind);
  if (existing) return openGeneratorEdit(editor, kind, existing);
  const form = kind.form(editor, kind.blank(editor));
  editor.dialog.open({
    title: kind.createTitle,
    body: form.body,
    accept: () => {
      const group = kind.build(form.read());
      placing.start(group, { label: "Crear " + group.name });
    },
  });
}

/** The edit command: the selected generator's dialog, or the kind's message. */
export function editSelectedGenerator(editor, kind) {
  const group = selectedGenerator(editor, kind);
  if (!group) throw new Error(kind.missing);
  openGeneratorEdit(editor, kind, group);
}
