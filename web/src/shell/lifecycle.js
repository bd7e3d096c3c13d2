// Page lifecycle and the local copy. Before the page goes away or is hidden the tab writes what it
// changed and has not stored yet, and asks before leaving while work is kept nowhere; when another
// tab writes the project it stops writing and says so; at start-up it restores the copy and tells
// the user about a damaged copy (kept aside, offered as a download) or about work the last copy
// could not keep. Losing the window focus cancels what a tool was doing and releases held keys.
import { validate } from "../model/index.js";
import {
  PROJECT_MEDIA_TYPE,
  exportProject,
  hasContent,
  localCopyStatus,
  projectFileName,
} from "../model/storage/index.js";
import { h } from "./dom.js";
import { failureMessage } from "./guard.js";

export const OTHER_TAB_TEXT =
  "El proyecto se abrió en otra pestaña y allí se guardaron cambios más recientes. Esta pestaña ya no " +
  "guarda la copia local, para no sobrescribirlos: recárgala para seguir con la versión más reciente.";
export const RESTORED_TOAST = "Sesión recuperada del dispositivo.";
export const DAMAGED_WAITING_TOAST =
  "Sesión recuperada. Hay una copia local dañada sin revisar: Proyecto › Recuperar copia anterior.";

const when = (ms) => new Date(ms).toLocaleString("es", { dateStyle: "short", timeStyle: "short" });

/** The dialog about a stored copy that could not be opened. */
function showDamaged(editor, { reason = "", fromRecover = false } = {}) {
  const copy = editor.documents.keeper.damagedCopy();
  if (!copy) return;
  const why = reason ? ` (${reason.replace(/\.$/, "")})` : "";
  editor.dialog.open({
    title: "Copia local dañada",
    body: [
      h(
        "p",
        {},
        `La copia de tu proyecto guardada en este dispositivo no se pudo abrir${why}. Se guardó aparte, tal ` +
          "como estaba, y nada la sobrescribirá hasta que decidas qué hacer con ella.",
      ),
      h(
        "p",
        {},
        "Descárgala para conservarla o revisarla. Mientras tanto la encontrarás en Proyecto › Recuperar copia anterior.",
      ),
    ],
    buttons: [
      { label: "Más tarde", action: "dialog-close" },
      { label: "Descartar copia dañada", action: "damaged-copy-discard" },
      ...(fromRecover ? [{ label: "Abrir copia anterior", action: "damaged-copy-previous" }] : []),
      { label: "Descargar copia dañada", action: "dialog-submit" },
    ],
    accept: () => {
      const current = editor.documents.keeper.damagedCopy();
      if (!current) throw new Error("La copia dañada ya no está en este dispositivo.");
      editor.download(current.fileName, PROJECT_MEDIA_TYPE, current.text);
    },
  });
}

/** The notice about work that the last local copy could not keep, and the rescued version if any. */
async function showUnconfirmed(editor, state, restored) {
  const keeper = editor.documents.keeper;
  let rescued = null;
  try {
    rescued = await keeper.rescued();
  } catch (err) {
    console.warn(err);
  }
  if (rescued && rescued.savedAt < state.unconfirmedSince) rescued = null;
  const why =
    state.reason === "quota"
      ? "no quedaba espacio en el almacenamiento del navegador"
      : "el navegador no confirmó la escritura";
  const opened = !restored
    ? "No había ninguna copia confirmada: se abrió un proyecto nuevo."
    : state.confirmedAt
      ? `Se abrió la última copia confirmada, del ${when(state.confirmedAt)}.`
      : "Se abrió la última copia confirmada.";
  const body = [
    h(
      "p",
      {},
      `El trabajo más reciente no se guardó en este dispositivo: los cambios hechos desde el ` +
        `${when(state.unconfirmedSince)} no están en la copia local (${why}). ${opened}`,
    ),
  ];
  if (rescued) {
    body.push(
      h("p", {}, `El navegador conserva aparte la versión más reciente, del ${when(rescued.savedAt)}.`),
      h("p", {}, "Exporta el proyecto a un archivo .kor para no depender del espacio del navegador."),
    );
  } else {
    body.push(
      h(
        "p",
        {},
        "Las revisiones locales y la copia anterior siguen en el menú Proyecto. Exporta el proyecto a un " +
          "archivo .kor para no depender del espacio del navegador.",
      ),
    );
  }
  editor.dialog.open({
    title: "Trabajo reciente sin guardar",
    body,
    buttons: rescued
      ? [
          { label: "Seguir con la copia confirmada", action: "rescued-copy-discard" },
          { label: "Descargar la versión más reciente", action: "rescued-copy-download" },
          { label: "Abrir la versión más reciente", action: "dialog-submit" },
        ]
      : [{ label: "Entendido", action: "dialog-submit" }],
    accept: rescued
      ? () => {
          let doc;
          try {
            doc = validate(JSON.parse(rescued.text));
          } catch (err) {
            console.warn(err);
            throw new Error("La versión más reciente no se puede abrir. Descárgala para conservarla.", {
              cause: err,
            });
          }
          editor.dialog.close();
          editor.documents.openDocument(doc, { toast: "Versión más reciente recuperada." });
        }
      : // Acknowledged: the open copy is written again, so the next start does not repeat the notice.
        () => {
          editor.documents.saveLocal();
        },
  });
}

/** The notice that another tab wrote the project: this one has stopped writing it. */
function showOtherTab(editor) {
  const keeper = editor.documents.keeper;
  editor.dialog.open({
    title: "Proyecto abierto en otra pestaña",
    body: [
      h("p", {}, OTHER_TAB_TEXT),
      keeper.unsaved
        ? h("p", {}, "Los cambios de esta pestaña no están guardados: descárgalos si los necesitas.")
        : null,
    ].filter(Boolean),
    buttons: [
      { label: "Seguir sin guardar", action: "dialog-close" },
      ...(keeper.unsaved ? [{ label: "Descargar .kor", action: "tab-copy-export" }] : []),
      { label: "Recargar", action: "dialog-submit" },
    ],
    accept: () => {
      window.location.reload();
      return false;
    },
  });
}

export function installLifecycle(editor) {
  const { documents: session, events, model, viewport, chrome, dialog, toast } = editor;
  const keeper = session.keeper;

  const leave = () => {
    events.emit("page-leave"); // a running push-pull stops first
    // A copy still waiting for idle time is written now: the page may not get another chance.
    session.flushLocal();
    const result = keeper.leave(model.doc, viewport.rig.getCamera());
    if (result) chrome.setCopyStatus(localCopyStatus(result));
  };
  window.addEventListener("pagehide", leave);
  window.addEventListener("beforeunload", (event) => {
    leave();
    // Work that no confirmed copy holds would go with the page: the browser asks first.
    if (keeper.unsaved) {
      event.preventDefault();
      event.returnValue = "";
    }
  });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") leave();
  });
  window.addEventListener("storage", (event) => {
    if (event.storageArea !== editor.storage || !keeper.otherTabWrote(event.key, event.newValue)) return;
    chrome.setCopyStatus(localCopyStatus({ saved: false, reason: "elsewhere" }));
    showOtherTab(editor);
  });
  window.addEventListener("blur", () => {
    session.cancelTransient();
    editor.routes.releaseKeys();
  });
  events.on("damaged-copy", () => showDamaged(editor, { fromRecover: true }));

  editor.commands.register({
    "damaged-copy-discard": () => {
      keeper.discardDamaged();
      dialog.close();
      session.saveLocal();
      toast("Copia dañada descartada.");
    },
    "damaged-copy-previous": () => {
      dialog.close();
      session.recoverPrevious({ damagedSeen: true });
    },
    "rescued-copy-download": async () => {
      const rescued = await keeper.rescued();
      if (!rescued) throw new Error("La versión más reciente ya no está en este dispositivo.");
      let name = "Proyecto";
      try {
        name = JSON.parse(rescued.text).name || name;
      } catch {
        // a rescued text that does not parse is still offered, under the neutral name
      }
      editor.download(projectFileName(name + " (versión más reciente)", "kor"), PROJECT_MEDIA_TYPE, rescued.text);
    },
    "rescued-copy-discard": async () => {
      dialog.close();
      await keeper.discardRescued();
      session.saveLocal(); // the confirmed copy is the user's choice: the notice is not repeated
    },
    "tab-copy-export": () => exportProject(model.doc, editor.download),
  });
}

/** Start-up: restores the local copy, or tells why it could not be restored as it was. */
export function restoreSession(editor) {
  const { model, viewport, state, documents: session, events } = editor;
  const keeper = session.keeper;
  let start = { restored: false, camera: null, damaged: null, unconfirmed: null, large: false };
  try {
    start = keeper.restore((doc) => model.load(doc, { stampVersion: true }));
  } catch (err) {
    console.warn(err);
    editor.toast(failureMessage(err));
  }
  const shown = (restored, camera) => {
    if (restored) {
      state.activeLayer = model.doc.layers[0]?.id ?? "base";
      if (hasContent(model.doc)) state.welcomeDismissed = true;
      events.emit("loaded", model.doc);
    }
    editor.scene.rebuild(model.lastChange);
    // A restored project shows its saved camera (or is framed); a new one keeps the start view.
    if (restored && (!camera || !viewport.rig.setCamera(camera))) viewport.fit();
    editor.chrome.refresh();
  };
  shown(start.restored, start.camera);
  if (start.large) {
    // The newest confirmed copy is in the browser database: it opens as soon as it is read,
    // unless the user has already begun working on the new project.
    const revision = model.revision;
    editor.guard(async () => {
      const large = await keeper.restoreLarge((doc) => {
        if (model.revision !== revision || session.copyPending)
          throw new Error("La copia local no se abrió porque ya empezaste a trabajar. Está en este dispositivo.");
        model.load(doc, { stampVersion: true });
      });
      if (!large.restored) return;
      shown(true, large.camera);
      viewport.requestRender();
      if (start.unconfirmed) await showUnconfirmed(editor, start.unconfirmed, true);
      else editor.toast(RESTORED_TOAST);
    });
    return;
  }
  if (start.damaged) showDamaged(editor, start.damaged);
  else if (start.unconfirmed) editor.guard(() => showUnconfirmed(editor, start.unconfirmed, start.restored));
  else if (start.restored) editor.toast(keeper.damagedCopy() ? DAMAGED_WAITING_TOAST : RESTORED_TOAST);
}
