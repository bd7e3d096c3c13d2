// Linked components: "Crear componente" and "Hacer único". Copies made with the ordinary duplicate
// command keep the link; the model carries each edit of one copy to the others.
import { newObjectId } from "../../model/index.js";
import { locate } from "../../shell/doc-edits.js";
import { fieldRow, textInput } from "../../shell/panels/fields.js";

/**
 * Makes the component in `doc`: one group takes the link, or sibling objects are gathered into a
 * new group carrying it. Returns the group's id.
 */
export function createComponent(doc, ids, name, { layer, idSource = newObjectId } = {}) {
  const trimmed = String(name ?? "")
    .trim()
    .slice(0, 80);
  if (!trimmed) throw new Error("Escribe un nombre.");
  const found = ids.map((id) => locate(doc.objects, id));
  if (!found.length || found.some((f) => !f)) throw new Error("Selecciona una pieza.");
  const link = { id: idSource(), name: trimmed };
  if (found.length === 1 && found[0].object.type === "group") {
    found[0].object.name = trimmed;
    found[0].object.component20 = link;
    return found[0].object.id;
  }
  const list = found[0].list;
  if (found.some((f) => f.list !== list)) throw new Error("Selecciona piezas del mismo grupo.");
  const members = list.filter((o) => ids.includes(o.id));
  const at = list.findIndex((o) => ids.includes(o.id));
  const group = {
    id: idSource(),
    type: "group",
    name: trimmed,
    pos: [0, 0, 0],
    rot: [0, 0, 0],
    scale: [1, 1, 1],
    material: "white",
    color: null,
    layer: layer ?? members[0].layer,
    visible: true,
    locked: false,
    params: { children: members },
    component20: link,
  };
  for (let i = list.length - 1; i >= 0; i--) if (ids.includes(list[i].id)) list.splice(i, 1);
  list.splice(at, 0, group);
  return group.id;
}

export function installComponents(editor) {
  const { commands, toolbox, state, model } = editor;

  function openCreate() {
    const ids = state.selection.filter((id) => model.get(id));
    if (!ids.length) throw new Error("Selecciona una pieza.");
    const name = textInput("component-name", "Componente", { maxLength: 80 });
    editor.dialog.open({
      title: "Crear componente",
      body: [fieldRow("Nombre", name)],
      accept: () => {
        let groupId = null;
        editor.mutate("Crear componente", (doc) => {
          groupId = createComponent(doc, ids, name.value, { layer: state.activeLayer });
        });
        editor.setSelection([groupId]);
        editor.toast("Componente creado. Duplica la pieza para hacer copias enlazadas.");
      },
    });
  }

  function makeUnique() {
    const ids = state.selection.filter((id) => model.get(id));
    const object = ids.length === 1 ? model.get(ids[0]) : null;
    if (!object?.component20) throw new Error("Selecciona una copia de un componente.");
    editor.mutate("Hacer único", (doc) => {
      const found = doc.objects.find((o) => o.id === object.id);
      if (!found) throw new Error("El objeto ya no existe.");
      found.component20 = { id: newObjectId(), name: found.component20.name };
    });
    editor.toast("Componente independiente: sus cambios no afectan a las otras copias.");
  }

  commands.register({ component37: () => openCreate(), unique20: () => makeUnique() });
  toolbox.register({
    id: "component37",
    label: "Crear componente",
    icon: "⧉",
    hint: "Convierte la selección en un componente; sus copias cambian juntas.",
    activate() {
      queueMicrotask(() => {
        if (toolbox.current()?.id === "component37") toolbox.select("select");
      });
      editor.guard(openCreate);
    },
  });
}
