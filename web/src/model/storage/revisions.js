// Local revisions: at most five whole documents kept on request, newest first.
import { CHECKPOINTS_KEY } from "./keys.js";
import { readText } from "./confirmed-write.js";

export const MAX_REVISIONS = 5;
export const MAX_THUMBNAIL_CHARS = 150000;

const UNREADABLE = "El historial local no se puede leer.";

function isEntry(entry) {
  return (
    entry !== null &&
    typeof entry === "object" &&
    typeof entry.savedAt === "string" &&
    typeof entry.name === "string" &&
    typeof entry.document === "string"
  );
}

/** The stored revision list (newest first); an absent list is empty, a damaged one fails. */
export function readRevisions(storage) {
  const text = readText(storage, CHECKPOINTS_KEY);
  if (text === null) return [];
  let list;
  try {
    list = JSON.parse(text);
  } catch {
    throw new Error(UNREADABLE);
  }
  if (!Array.isArray(list) || list.length > MAX_REVISIONS || !list.every(isEntry)) throw new Error(UNREADABLE);
  return list;
}

/**
 * Stores `doc` as the newest revision and returns the new entry. The list keeps five entries; the
 * oldest falls off, except the entry passed as `keep` (the one being recovered), which must survive
 * while it is opened: then the oldest other entry goes instead.
 * Storage errors (a full storage among them) are passed on as the browser raised them.
 * @param {Storage} storage
 * @param {object} doc
 * @param {() => unknown} [clock] gives the time as ISO 8601 text
 * @param {unknown} [thumbnail] kept only when it is a "data:image/" text under 150,000 characters
 * @param {{keep?: object}} [options]
 */
export function saveRevision(storage, doc, clock = () => new Date().toISOString(), thumbnail, options = {}) {
  let documentText;
  try {
    documentText = JSON.stringify(doc);
  } catch {
    documentText = undefined;
  }
  if (typeof documentText !== "string" || !Array.isArray(doc?.objects)) throw new Error("Proyecto inválido.");
  const savedAt = clock();
  if (typeof savedAt !== "string") throw new Error("Fecha inválida.");
  const entry = { savedAt, name: typeof doc.name === "string" ? doc.name : "Proyecto", document: documentText };
  if (typeof thumbnail === "string" && thumbnail.startsWith("data:image/") && thumbnail.length < MAX_THUMBNAIL_CHARS) {
    entry.thumbnail = thumbnail;
  }
  const list = [entry, ...readRevisions(storage)];
  while (list.length > MAX_REVISIONS) {
    let drop = list.length - 1;
    if (options.keep && sameEntry(list[drop], options.keep)) drop -= 1;
    list.splice(drop, 1);
  }
  const text = JSON.stringify(list);
  storage.setItem(CHECKPOINTS_KEY, text);
  if (storage.getItem(CHECKPOINTS_KEY) !== text) throw new Error("No se pudo confirmar la revisión local.");
  return entry;
}

function sameEntry(a, b) {
  return a.savedAt === b.savedAt && a.name === b.name && a.document === b.document;
}

/** The document stored in a revision entry (parsed, not yet validated). */
export function revisionDocument(entry) {
  let doc;
  try {
    doc = JSON.parse(entry?.document);
  } catch {
    doc = null;
  }
  if (doc === null || typeof doc !== "object" || Array.isArray(doc) || !Array.isArray(doc.objects)) {
    throw new Error("La revisión seleccionada no es válida.");
  }
  return doc;
}
