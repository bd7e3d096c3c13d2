// What the collaboration workbench may use of the 3D editor: a narrow host built from the editor
// context, so the panel never reaches into the shell's internals.
import * as THREE from "three";
import { openingSchedule, openingScheduleCsv } from "../geometry/index.js";
import { takeoff, takeoffCsv } from "../geometry/quantities/index.js";
import { materialDisplayName } from "../geometry/quantities/index.js";
import { hostSheet } from "../geometry/sections/host-sheet.js";
import { validate, validateOpening } from "../model/index.js";
import { exportProject } from "../model/storage/index.js";

export const CAPTURE_ASPECTS = Object.freeze({ current: null, "16:9": 16 / 9, "9:16": 9 / 16, "1:1": 1 });

/** Sizes of a capture of a `width` × `height` view cut to `aspect` (null keeps it) and fitted in `maxEdge`. */
export function captureSize(width, height, maxEdge, aspect) {
  let sw = width;
  let sh = height;
  if (aspect) {
    if (width / height > aspect) sw = height * aspect;
    else sh = width / aspect;
  }
  const k = Math.min(1, maxEdge / Math.max(sw, sh));
  return {
    sx: (width - sw) / 2,
    sy: (height - sh) / 2,
    sw,
    sh,
    width: Math.max(1, Math.round(sw * k)),
    height: Math.max(1, Math.round(sh * k)),
  };
}

export function createWorkbenchHost(editor) {
  const { model, viewport, state } = editor;
  const ready = [];
  let annotating = false;

  function capture(maxEdge = 1024, aspect = null, type = "image/png") {
    viewport.drawNow();
    const source = viewport.canvas;
    if (!source || !source.width || !source.height) throw new Error("No se encontró la vista 3D para guardar.");
    const size = captureSize(source.width, source.height, maxEdge, aspect);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    canvas.getContext("2d").drawImage(source, size.sx, size.sy, size.sw, size.sh, 0, 0, size.width, size.height);
    let dataURL;
    try {
      dataURL = canvas.toDataURL(type, 0.9);
    } catch (err) {
      throw new Error("El navegador no permitió capturar la vista 3D.", { cause: err });
    }
    return { dataURL, width: size.width, height: size.height, mime: type };
  }

  /** The model box's centre, for the default vertical cuts of a delivery. */
  function modelCentre() {
    const box = new THREE.Box3().setFromObject(viewport.modelRoot);
    return box.isEmpty() ? new THREE.Vector3() : box.getCenter(new THREE.Vector3());
  }

  /** A delivery drawing: the host's sheet of that kind, with the vertical cuts through the model's centre. */
  function sheet(kind, { title = "", scale = 100, author = "" } = {}) {
    const centre = modelCentre();
    return hostSheet(
      {
        doc: model.doc,
        root: viewport.modelRoot,
        selection: state.selection,
        sectionAt: { x: centre.x, y: centre.y },
        cutOptions: { updateMatrices: false },
      },
      kind,
      { title: title || kind, scale, author, revision: String(model.revision) },
    );
  }

  const host = {
    model,
    materials: materialDisplayName,
    mutate: (label, change, options) => editor.mutate(label, change, options),
    validate,
    validateOpening,
    selection: () => state.selection.slice(),
    choose: (ids) => editor.setSelection(ids),
    highlightOpenings: (ids) => editor.setSelection(ids),
    camera: () => viewport.rig.getCamera(),
    setCamera: (camera) => {
      const ok = viewport.rig.setCamera(camera);
      viewport.requestRender();
      return ok;
    },
    load: (doc) => editor.documents.openDocument(doc),
    exportProject: () => exportProject(model.doc, editor.download),
    download: (name, type, content) => editor.download(name, type, content),
    saveStatus: () => document.getElementById("copy-status")?.textContent ?? "",
    exportStatus: () => editor.exports.status?.() ?? "",
    materialSummary: () => {
      const counts = new Map();
      for (const e of takeoff(model.doc, { scope: "all" }).elements)
        counts.set(e.material, (counts.get(e.material) ?? 0) + 1);
      return [...counts].map(([key, count]) => ({ key, name: materialDisplayName(key), count }));
    },
    annotationMode: (on) => {
      annotating = Boolean(on);
      viewport.rig.controls.enabled = !annotating;
      return annotating;
    },
    canvasRect: () => viewport.canvas.getBoundingClientRect(),
    capture,
    verticals: () => {
      const camera = viewport.rig.getCamera();
      camera.mode28 = "two";
      if (!viewport.rig.setCamera(camera)) throw new Error("No se pudo corregir la perspectiva.");
      viewport.requestRender();
      return camera;
    },
    quantities: () => takeoff(model.doc, { scope: "all" }),
    quantitiesCSV: () => takeoffCsv(takeoff(model.doc, { scope: "all" })),
    openingCSV: () => openingScheduleCsv(openingSchedule(model.doc)),
    sheet,
    coordinationUI: () => document.getElementById("coordination-launch71"),
    onReady: (fn) => ready.push(fn),
    /** Runs what waited for the panel to be built. */
    markReady: () => ready.splice(0).forEach((fn) => fn()),
  };
  return host;
}
