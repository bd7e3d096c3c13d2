// The automatic local copy: the whole document after every change, and the camera beside it.
import { CAMERA_KEY, DOCUMENT_KEY } from "./keys.js";
import { readText, writeConfirmed } from "./confirmed-write.js";

/**
 * @typedef {{saved: boolean, reason: null|"serialize"|"verify"|"quota"|"storage", cameraSaved: boolean}} LocalCopyResult
 */

/**
 * Writes the document, confirms it by reading it back, then writes the camera record.
 * A camera that cannot be written only marks the camera as not saved: the document is what matters.
 * @returns {LocalCopyResult}
 */
export function saveLocalCopy(storage, doc, camera) {
  let text;
  try {
    text = JSON.stringify(doc);
  } catch {
    text = undefined;
  }
  if (typeof text !== "string") return { saved: false, reason: "serialize", cameraSaved: false };
  const written = writeConfirmed(storage, DOCUMENT_KEY, text);
  if (!written.ok) return { saved: false, reason: written.reason, cameraSaved: false };
  let cameraSaved = false;
  if (camera !== undefined) {
    try {
      storage.setItem(CAMERA_KEY, JSON.stringify(camera));
      cameraSaved = true;
    } catch {
      cameraSaved = false;
    }
  }
  return { saved: true, reason: null, cameraSaved };
}

/** The status-line text of a local-copy result (also of the copy keeper's paused states). */
export function localCopyStatus(result) {
  if (result.saved)
    return result.cameraSaved ? "Copia local confirmada" : "Copia local confirmada · cámara no guardada";
  if (result.reason === "pending") return "Copia local pendiente de confirmar";
  if (result.reason === "quota") return "Sin espacio para copia local · exporta tu proyecto";
  if (result.reason === "elsewhere") return "Copia local en pausa · el proyecto se guarda en otra pestaña";
  if (result.reason === "held") return "Copia local en pausa · decide qué hacer con la copia dañada";
  return "No se pudo confirmar la copia local · exporta tu proyecto";
}

/**
 * What start-up may restore: the document as parsed JSON (not yet validated) and the camera
 * record, each null when absent. A document text that does not parse fails with the parser's error
 * (the copy keeper sets such a copy aside); an unreadable camera is simply left out (the view then
 * frames the model).
 */
export function readLocalCopy(storage) {
  const text = readText(storage, DOCUMENT_KEY);
  if (text === null) return { document: null, camera: null };
  const document = JSON.parse(text);
  let camera = null;
  const cameraText = readText(storage, CAMERA_KEY);
  if (cameraText !== null) {
    try {
      camera = JSON.parse(cameraText);
    } catch {
      camera = null;
    }
  }
  return { document, camera };
}
