// `window.app.correcciones81`: the narrow door through which the review panel talks to the 3D
// editor. Every change of the review store is one labelled, undoable change of the document.
import { ensureCollaboration } from "../model/index.js";
import { exportProject } from "../model/storage/index.js";
import { checkStore, emptyStore, readStore } from "./store.js";

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

export function createReviewHost(editor) {
  const { model, viewport, state } = editor;
  return {
    read: () => readStore(model.doc),
    update(label, fn) {
      return editor.mutate(label, (doc) => {
        const record = ensureCollaboration(doc);
        if (record.correcciones81 === undefined) record.correcciones81 = emptyStore();
        checkStore(record.correcciones81);
        fn(record.correcciones81);
        // A store broken by the change is never written: the change is taken back.
        checkStore(record.correcciones81);
      });
    },
    camera: () => viewport.rig.getCamera(),
    restore(camera) {
      const ok = viewport.rig.setCamera(camera);
      viewport.requestRender();
      return ok;
    },
    navigate(on) {
      viewport.rig.controls.enabled = Boolean(on);
      if (!on) editor.toolbox.select("select");
    },
    async capture() {
      viewport.requestRender();
      await nextFrame();
      await nextFrame();
      viewport.drawNow();
      const source = viewport.canvas;
      if (!source || !source.width || !source.height) throw new Error("No se encontró la vista 3D para guardar.");
      let dataURL;
      try {
        dataURL = source.toDataURL("image/png");
      } catch (err) {
        throw new Error("El navegador no permitió capturar la vista 3D.", { cause: err });
      }
      return { dataURL, width: source.width, height: source.height, mime: "image/png" };
    },
    selection: () => state.selection.slice(),
    project: () => ({
      id: model.doc.collaboration70.projectId,
      name: model.doc.name,
      revision: model.revision,
      objects: model.doc.objects.length,
    }),
    save: () => editor.documents.saveLocal(),
    exportKor: () => exportProject(model.doc, editor.download),
    statusText: () => document.getElementById("copy-status")?.textContent ?? "",
  };
}
