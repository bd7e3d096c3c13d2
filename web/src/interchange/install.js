// The interchange formats in the editor: the import dispatcher as the reader of opened files, the
// IFC engine loaded on first use, and the exports of "Guardar como".
import { importModelFile, IMPORT_ACCEPT, IMPORT_SUBTITLE, setImportReaders } from "./import-model.js";
import { readIfc } from "./ifc/ifc-read.js";
import { browserIfcEngine } from "./ifc/ifc-engine-browser.js";
import { exportFileName, exportFormat, exportModel } from "./export/export-model.js";
import { writeDirectCollada, writeTexturedCollada } from "./collada/collada-write.js";
import { readIgzDocument } from "./igz/igz-read.js";
import { writeIgzDocument } from "./igz/igz-write.js";
import { convertBimWorkshop } from "./igz/bim-workshop.js";
import { ifcQuantities } from "./ifc/ifc-quantities.js";
import { texturesReady } from "../geometry/materials/textures.js";
import { renderViewPng } from "./export/view-png.js";

/** Writers of our own that the dispatcher does not hold itself. */
const WRITERS = {
  dae: async (doc, objects) => writeDirectCollada(doc, objects),
  "dae-textures": async (doc, objects) => writeTexturedCollada(doc, objects),
  igz: async (doc, objects) => JSON.stringify(writeIgzDocument(doc, objects)),
};

/** Resolves after the page has painted a frame (the progress text). */
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

const SCENE_EXPORTS = [
  ["ifc", "IFC4"],
  ["dae-textures", "DAE + texturas"],
  ["dae", "DAE"],
  ["igz", "IGZ"],
  ["glb", "GLB"],
  ["obj", "OBJ"],
  ["stl", "STL"],
];

export function installInterchange(editor) {
  setImportReaders({
    ifc: async (bytes) => readIfc(bytes, await browserIfcEngine()),
    igz: async (json, entries) => readIgzDocument(json, entries),
    bimPreview: async (json) => convertBimWorkshop(json),
  });
  editor.files.setReader((name, bytes) => importModelFile(name, bytes), {
    accept: IMPORT_ACCEPT,
    subtitle: IMPORT_SUBTITLE,
  });

  for (const [key, short] of SCENE_EXPORTS) {
    const format = exportFormat(key);
    editor.exports.register({
      id: key,
      short,
      produce: async (objects) => {
        const doc = editor.model.doc;
        // Textured formats read the pictures of the finishes: those still loading are waited for.
        await texturesReady();
        const { data, mime } = await exportModel(doc, key, objects, {
          quantities: ifcQuantities,
          formats: WRITERS,
          onProgress: (done, total) =>
            editor.toast("Preparando exportación… " + Math.floor((100 * done) / total) + " %"),
          pause: nextFrame,
        });
        const name = exportFileName(doc.name, format.ext);
        editor.exports.setStatus("Exportación preparada: " + name);
        editor.download(name, mime, data);
      },
    });
  }

  // The pictures: the view as it is on screen, once every picture of the finishes has arrived.
  for (const [key, short, styled] of [
    ["png", "PNG", false],
    ["png-style", "PNG", true],
  ]) {
    const format = exportFormat(key);
    editor.exports.register({
      id: key,
      short,
      produce: async (objects) => {
        await texturesReady();
        const data = await renderViewPng(editor, objects, { styled });
        const name = exportFileName(editor.model.doc.name, format.ext);
        editor.exports.setStatus("Exportación preparada: " + name);
        editor.download(name, format.mime, data);
      },
    });
  }
}
