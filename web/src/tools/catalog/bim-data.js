// "Datos BIM del elemento": category, level, quantity material and code of one selected element,
// merged into its `bim` record in one undoable change.
import { BIM_CATEGORIES, LAYER_FINISHES, dialogCategory } from "../../geometry/index.js";
import { isLockedIn, locate } from "../../shell/doc-edits.js";
import { fieldRow, selectInput, textInput } from "../../shell/panels/fields.js";

/** The `bim` record after the dialog: category, level ("Sin nivel" when empty), material, code. */
export function mergeBimData(object, { category, level, quantityMaterial, code }) {
  const text = (v) => String(v ?? "").trim();
  if ([category, level, quantityMaterial, code].some((v) => text(v).length > 80)) {
    throw new Error("Los datos BIM admiten hasta 80 caracteres.");
  }
  const bim = { ...(object.bim || {}), category: text(category), level: text(level) || "Sin nivel", code: text(code) };
  const layered = Array.isArray(object.params?.layers) && object.params.layers.length > 0;
  if (!layered) {
    if (text(quantityMaterial)) bim.quantityMaterial = text(quantityMaterial);
    else delete bim.quantityMaterial;
  }
  return bim;
}

export function openBimDataDialog(editor) {
  const ids = editor.state.selection.filter((id) => editor.model.get(id));
  if (ids.length !== 1) throw new Error("Selecciona una sola pieza.");
  const object = editor.model.get(ids[0]);
  const current = dialogCategory(object);
  const categories = BIM_CATEGORIES.includes(current) ? BIM_CATEGORIES : [...BIM_CATEGORIES, current];
  const category = selectInput(
    "bim-category",
    categories.map((c) => [c, c]),
    current,
  );
  const level = textInput("bim-level", object.bim?.level || "Planta baja", { maxLength: 80 });
  const layered = Array.isArray(object.params?.layers) && object.params.layers.length > 0;
  const material = selectInput(
    "bim-material",
    layered
      ? [["", "Definido por las capas"]]
      : [["", "Material del elemento"], ...Object.entries(LAYER_FINISHES).map(([key, f]) => [key, f.name])],
    layered ? "" : object.bim?.quantityMaterial || "",
  );
  material.disabled = layered;
  const code = textInput("bim-code", object.bim?.code || "", { maxLength: 80 });
  editor.dialog.open({
    title: "Datos BIM del elemento",
    body: [
      fieldRow("Categoría", category),
      fieldRow("Nivel", level),
      fieldRow("Material para cantidades", material),
      fieldRow("Código", code),
    ],
    accept: () => {
      editor.mutate("Editar datos BIM", (doc) => {
        const found = locate(doc.objects, object.id);
        if (!found) throw new Error("El objeto ya no existe.");
        if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
        found.object.bim = mergeBimData(found.object, {
          category: category.value,
          level: level.value,
          quantityMaterial: material.value,
          code: code.value,
        });
      });
      editor.toast("Datos BIM guardados en el proyecto.");
    },
  });
}

export function installBimData(editor) {
  const { toolbox, commands } = editor;
  commands.register({ freebim23: () => openBimDataDialog(editor) });
  toolbox.register({
    id: "freebim23",
    label: "Datos BIM",
    icon: "ⓑ",
    hint: "Clasifica la pieza seleccionada: categoría, nivel, material para cantidades y código.",
    activate() {
      queueMicrotask(() => {
        if (toolbox.current()?.id === "freebim23") toolbox.select("select");
      });
      editor.guard(() => openBimDataDialog(editor));
    },
  });
}
