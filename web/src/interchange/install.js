// The interchange formats in the editor: the import dispatcher as the reader of opened files.
import { importModelFile, IMPORT_ACCEPT, IMPORT_SUBTITLE } from "./import-model.js";

export function installInterchange(editor) {
  editor.files.setReader((name, bytes) => importModelFile(name, bytes), {
    accept: IMPORT_ACCEPT,
    subtitle: IMPORT_SUBTITLE,
  });
}
