// The import dispatcher: a file name and its bytes → a new, validated project document. Nothing of
// the open project is touched here; the shell replaces it only when this has fully succeeded.
import { newDocument, validate } from "../model/index.js";
import { normaliseProjectName } from "../model/document.js";
import { readZip } from "./zip-read.js";
import { meshesFromScene } from "./scene-objects.js";
import { parseCollada, parseGlb, parseObj, parseStl } from "./scene-loaders.js";

export const MAX_IMPORT_BYTES = 40 * 1024 * 1024;
export const MAX_ARCHIVE_BYTES = 100 * 1024 * 1024;
export const BIM_PREVIEW_SCHEMA = "korvadelo-bim-preview/1";

export const MESSAGES = Object.freeze({
  tooLarge: "El archivo supera 40 MB. Usa una copia simplificada.",
  igzTooLarge: "El IGZ descomprimido supera 100 MB.",
  noDocumentJson: "Falta document.json.",
  zipTooLarge: "El ZIP descomprimido supera 100 MB.",
  zipNotOneDae: "El ZIP debe contener un único modelo DAE.",
  extension: "Usa .ifc, .kor, .igz, .obj, .stl, .glb, .dae o un ZIP con un único DAE.",
  empty: "El archivo no contiene geometría compatible.",
  badProject: "El archivo no es un proyecto legible: su contenido está incompleto o dañado.",
  badIgz: "El IGZ no es legible: su contenido está incompleto o dañado.",
});

/** What the file picker offers, and the menu's sub-label. */
export const IMPORT_ACCEPT = ".ifc,.kor,.igz,.json,.obj,.stl,.glb,.dae,.zip";
export const IMPORT_SUBTITLE = ".ifc · .kor · .korbim.json · .igz · .obj · .stl · .glb · .dae / ZIP";

const utf8 = new TextDecoder("utf-8");

/** The file name less its last extension ("casa.final.dae" → "casa.final"). */
export function nameWithoutExtension(name) {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? name : name.slice(0, dot);
}

function extensionOf(name) {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

function parseJson(bytes, message) {
  try {
    return JSON.parse(utf8.decode(bytes));
  } catch (err) {
    // The parser's message is English and technical: the user gets ours, the console the detail.
    console.warn(err);
    throw new Error(message, { cause: err });
  }
}

const unavailable = () => {
  throw new Error("Este formato no se puede abrir en esta versión.");
};

/** The readers of the formats with modules of their own; `setImportReaders` plugs them in. */
const defaultReaders = { ifc: unavailable, igz: unavailable, bimPreview: unavailable };

/** Installs readers: `ifc(bytes)`, `igz(json, entries)`, `bimPreview(json)`, each → a document. */
export function setImportReaders(readers) {
  Object.assign(defaultReaders, readers);
}

function sceneDocument(objects, name) {
  const doc = newDocument();
  doc.objects = objects;
  doc.name = name;
  return validate(doc);
}

/**
 * Reads an outside file into a new project document.
 * @param {string} fileName as the user's system gives it
 * @param {Uint8Array} bytes the whole file
 * @param {{readers?: Partial<typeof defaultReaders>, isPreset?: (id: string) => boolean}} [options]
 * @returns {Promise<object>} a validated document named after the file
 */
export async function importModelFile(fileName, bytes, options = {}) {
  if (bytes.length > MAX_IMPORT_BYTES) throw new Error(MESSAGES.tooLarge);
  const readers = { ...defaultReaders, ...options.readers };
  const name = String(fileName);
  const kind = extensionOf(name);
  const title = nameWithoutExtension(name);
  let doc;
  switch (kind) {
    case "kor":
    case "json": {
      const json = parseJson(bytes, MESSAGES.badProject);
      doc = json && json.schema === BIM_PREVIEW_SCHEMA ? await readers.bimPreview(json) : validate(json);
      break;
    }
    case "ifc":
      doc = await readers.ifc(bytes);
      break;
    case "igz":
      doc = await readIgzFile(bytes, readers);
      break;
    case "dae":
    case "zip":
    case "obj":
    case "stl":
    case "glb": {
      const scene = await loadScene(kind, bytes);
      const hierarchy = kind === "dae" || kind === "zip";
      doc = sceneDocument(meshesFromScene(scene, title, hierarchy, options), title);
      break;
    }
    default:
      throw new Error(MESSAGES.extension);
  }
  if (!doc || !Array.isArray(doc.objects) || doc.objects.length === 0) throw new Error(MESSAGES.empty);
  // Saved projects keep their own name (a file saved as "Planta_ 1.kor" from "Planta: 1" opens as
  // "Planta: 1" again); every imported model is named after its file.
  if (kind !== "kor" && kind !== "json") doc.name = normaliseProjectName(title);
  return doc;
}

async function readIgzFile(bytes, readers) {
  if (bytes[0] === 80 && bytes[1] === 75) {
    const entries = readZip(bytes, {
      keep: (entry) => entry === "document.json" || entry.startsWith("geom/"),
      limit: MAX_ARCHIVE_BYTES,
      tooLarge: MESSAGES.igzTooLarge,
    });
    const documentJson = entries.get("document.json");
    if (!documentJson) throw new Error(MESSAGES.noDocumentJson);
    entries.delete("document.json");
    return readers.igz(parseJson(documentJson, MESSAGES.badIgz), entries);
  }
  return readers.igz(parseJson(bytes, MESSAGES.badIgz), new Map());
}

async function loadScene(kind, bytes) {
  switch (kind) {
    case "obj":
      return parseObj(bytes);
    case "stl":
      return parseStl(bytes);
    case "glb":
      return parseGlb(bytes);
    case "dae":
      return parseCollada(utf8.decode(bytes));
    default:
      return parseCollada(utf8.decode(daeFromZip(bytes)));
  }
}

function daeFromZip(bytes) {
  let daeCount = 0;
  const entries = readZip(bytes, {
    keep: (entry) => {
      const isDae = /\.dae$/i.test(entry) && !entry.endsWith("/");
      if (isDae) daeCount += 1;
      // Only the one model is inflated; with more than one none is.
      return isDae && daeCount === 1;
    },
    limit: MAX_ARCHIVE_BYTES,
    tooLarge: MESSAGES.zipTooLarge,
  });
  if (daeCount !== 1 || entries.size !== 1) throw new Error(MESSAGES.zipNotOneDae);
  return entries.values().next().value;
}
