// Commands of the project menu: new, open, example, rename, previous copy, local revisions,
// saving, undo and redo.
import { newDocument, validate } from "../model/index.js";
import {
  exportProject,
  hasContent,
  isQuotaError,
  readRevisions,
  revisionDocument,
  saveRevision,
} from "../model/storage/index.js";
import { casaMiravel } from "./demo-house.js";
import { h } from "./dom.js";
import { projectMenuItems } from "./project-menu.js";
import { MODELLING_TABS, modellingTools } from "./ribbon-lists.js";
import { TABS } from "./state.js";

export const DEMO_TOAST = "Casa Miravel: interpretación editable. Oculta Cubierta plana para explorar el interior.";

function nameField(id, value) {
  return h("input", { type: "text", id, value, maxLength: 200, attrs: { autocomplete: "off" } });
}

/**
 * The replacement guard: the open project could not be kept as the previous copy, so the user
 * takes a .kor download before it is replaced (or cancels).
 * @returns {(proceed: () => void) => void}
 */
export function createReplaceGuard({ dialog, model, download }) {
  return (proceed) => {
    dialog.open({
      title: "Proteger el proyecto abierto",
      body: [
        h(
          "p",
          {},
          "No se pudo guardar el proyecto abierto como copia anterior en este dispositivo. " +
            "Descarga una copia .kor antes de reemplazarlo para no perderlo.",
        ),
      ],
      buttons: [
        { label: "Cancelar", action: "dialog-close" },
        { label: "Descargar .kor y continuar", action: "dialog-submit" },
      ],
      accept: () => {
        exportProject(model.doc, download);
        dialog.close();
        proceed();
      },
    });
  };
}

export function installProjectCommands(editor) {
  const { commands, dialog, menu, documents, storage, model, toast, chrome } = editor;

  function openRevisionDialog() {
    let list;
    try {
      list = readRevisions(storage);
    } catch {
      throw new Error("No se puede leer el historial local.");
    }
    if (list.length === 0) {
      toast("No hay revisiones locales guardadas.");
      return;
    }
    const choices = list.map((entry, i) =>
      h(
        "label",
        { className: "choice" },
        h("input", { type: "radio", name: "revision", value: String(i), checked: i === 0 }),
        " ",
        entry.name + " · " + entry.savedAt,
      ),
    );
    dialog.open({
      title: "Recuperar revisión local",
      body: [
        h(
          "p",
          {},
          "Antes de recuperar se guardará una revisión del proyecto actual. Se conservan hasta cinco revisiones en este dispositivo.",
        ),
        ...choices,
      ],
      accept: () => {
        const index = Number(document.querySelector("input[name=revision]:checked")?.value);
        const entry = list[index];
        if (!entry) throw new Error("Revisión no encontrada.");
        // Checked first: a revision that cannot be opened must not cost a stored one.
        const doc = validate(revisionDocument(entry));
        if (hasContent(model.doc)) {
          try {
            saveRevision(storage, model.doc, undefined, undefined, { keep: entry });
          } catch {
            throw new Error("No se pudo proteger el proyecto actual. Exporta el proyecto antes de recuperar.");
          }
        }
        dialog.close();
        documents.openDocument(doc, { toast: "Revisión local recuperada." });
      },
    });
  }

  commands.register({
    project: () =>
      menu.open(
        "project",
        projectMenuItems(commands.has, {
          open: editor.files.subtitle(),
          save: editor.exports.summary(),
          export: editor.exports.summary(),
        }),
        "left",
      ),
    new: () =>
      dialog.open({
        title: "Nuevo proyecto",
        body: [
          h("p", {}, "La sesión actual quedará como copia anterior para recuperarla desde el menú Proyecto."),
          h("label", { htmlFor: "new-name" }, "Nombre del proyecto"),
          nameField("new-name", "Mi proyecto arquitectónico"),
        ],
        accept: () => {
          const doc = newDocument();
          const name = document.getElementById("new-name").value.trim();
          if (name) doc.name = name.slice(0, 200);
          dialog.close();
          documents.openDocument(doc, { toast: "Proyecto nuevo listo." });
        },
      }),
    demo: () => documents.openDocument(casaMiravel(), { toast: DEMO_TOAST }),
    recover: () => documents.recoverPrevious(),
    rename: () =>
      dialog.open({
        title: "Renombrar proyecto",
        body: [h("label", { htmlFor: "rename-name" }, "Nombre del proyecto"), nameField("rename-name", model.doc.name)],
        accept: () => {
          const name = document.getElementById("rename-name").value.trim();
          if (!name) throw new Error("Escribe un nombre.");
          editor.mutate("Renombrar", (doc) => {
            doc.name = name.slice(0, 200);
          });
        },
      }),
    "checkpoint-save69": () => {
      try {
        saveRevision(storage, model.doc);
      } catch (err) {
        throw new Error(
          isQuotaError(err)
            ? "Sin espacio para crear la revisión. Exporta el proyecto."
            : "No se pudo crear la revisión local. Exporta el proyecto.",
          { cause: err },
        );
      }
      toast("Revisión local creada. Conserva también un archivo exportado.");
    },
    "checkpoint-open69": openRevisionDialog,
    save: () => editor.exports.open(),
    export: () => editor.exports.open(),
    undo: () => documents.undo(),
    redo: () => documents.redo(),
    "dismiss-welcome": () => {
      chrome.hideWelcome();
      toast(emptyProjectHint(editor.toolbox.has));
    },
  });

  editor.exports.register({
    id: "kor",
    short: "KOR",
    label: "Copia editable completa · .kor",
    run: () => exportProject(model.doc, editor.download),
  });
}

/**
 * What to tell the user who starts an empty project: the tabs that hold modelling tools, or, while
 * no modelling tool is in this build, what can be done instead. Never a promise of a missing tool.
 * @param {(id: string) => boolean} registered
 */
export function emptyProjectHint(registered) {
  const tabs = MODELLING_TABS.filter((tab) => modellingTools(tab, registered).length > 0).map((tab) => TABS[tab]);
  if (tabs.length === 0) {
    return "Proyecto vacío. Abre el ejemplo o un archivo desde Proyecto; aquí puedes ver, orbitar y editar propiedades.";
  }
  return `Elige una herramienta en ${tabs.join(", ").replace(/, ([^,]*)$/, " o $1")}.`;
}
