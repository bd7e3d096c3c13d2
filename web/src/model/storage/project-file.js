// Project files (.kor): the document as compact JSON in UTF-8, with no wrapper.
import { validate } from "../index.js";
import { projectFileName } from "./file-name.js";

export const PROJECT_MEDIA_TYPE = "application/json";
export const MAX_FILE_BYTES = 40 * 1024 * 1024;

/** Saves the document as a .kor file through `download`; returns the file name. */
export function exportProject(doc, download) {
  const name = projectFileName(doc.name, "kor");
  download(name, PROJECT_MEDIA_TYPE, JSON.stringify(doc));
  return name;
}

/** True for the names this reader takes (.kor and .json, any letter case). */
export function isProjectFileName(name) {
  return /\.(kor|json)$/i.test(String(name));
}

/**
 * Reads a .kor or .json project file into a validated document. The document keeps its own name:
 * a project saved as "Planta_ 1_2.kor" from "Planta: 1/2" opens as "Planta: 1/2" again.
 * @param {string} name file name
 * @param {Uint8Array} bytes whole file
 */
export function readProjectFile(name, bytes) {
  if (bytes.length > MAX_FILE_BYTES) throw new Error("El archivo supera 40 MB. Usa una copia simplificada.");
  if (!isProjectFileName(name)) throw new Error("Abre un proyecto KORVADELO (.kor o .json).");
  const text = new TextDecoder("utf-8").decode(bytes);
  let doc;
  try {
    doc = JSON.parse(text);
  } catch (err) {
    // The parser's message is English and technical: the user gets ours, the console the detail.
    console.warn(err);
    throw new Error("El archivo no es un proyecto legible: su contenido está incompleto o dañado.", { cause: err });
  }
  return validate(doc);
}
