// The user's family library: reusable pieces kept in this browser (placing them is the
// component library's job).
import { deepCopy, newDocument, newObjectId, validate } from "../index.js";
import { FAMILIES_KEY } from "./keys.js";
import { readText, writeConfirmed } from "./confirmed-write.js";

export const MAX_FAMILIES = 200;
export const MAX_FAMILIES_CHARS = 4000000;
const NO_SPACE = "No hay espacio para guardar la familia en este dispositivo.";

/** The stored families; an absent list is empty, a damaged one fails. */
export function readFamilies(storage) {
  const text = readText(storage, FAMILIES_KEY);
  if (text === null) return [];
  let list;
  try {
    list = JSON.parse(text);
  } catch {
    throw new Error("La biblioteca local no se puede leer. Conserva tus proyectos KOR.");
  }
  if (!Array.isArray(list) || list.length > MAX_FAMILIES) throw new Error("Biblioteca local inválida.");
  return list;
}

function writeFamilies(storage, list) {
  const text = JSON.stringify(list);
  if (text.length > MAX_FAMILIES_CHARS) {
    throw new Error("La biblioteca local está llena; guarda una copia del proyecto KOR.");
  }
  if (!writeConfirmed(storage, FAMILIES_KEY, text).ok) throw new Error(NO_SPACE);
}

/**
 * Saves a copy of `object` at the origin as a family named `name` and returns the new entry.
 * @param {() => string} [idSource] gives the entry's id
 */
export function saveFamily(storage, object, name, idSource = newObjectId) {
  const trimmed = String(name ?? "")
    .trim()
    .slice(0, 80);
  if (!trimmed) throw new Error("Escribe un nombre para la familia.");
  const copy = deepCopy(object);
  copy.pos = [0, 0, 0];
  delete copy.component20;
  const doc = newDocument();
  doc.objects = [copy];
  const checked = validate(doc).objects[0];
  const list = readFamilies(storage);
  if (list.length >= MAX_FAMILIES) throw new Error("La biblioteca local admite hasta 200 familias.");
  const entry = { id: idSource(), name: trimmed, object: checked };
  writeFamilies(storage, [...list, entry]);
  return entry;
}

/** Removes the family with `id`; returns false when there was none. */
export function removeFamily(storage, id) {
  const list = readFamilies(storage);
  const kept = list.filter((entry) => entry?.id !== id);
  if (kept.length === list.length) return false;
  writeFamilies(storage, kept);
  return true;
}

function refresh(object, idSource) {
  object.id = idSource();
  delete object.component20;
  if (object.bim && typeof object.bim === "object") delete object.bim.link31;
  for (const opening of object.params?.openings ?? []) opening.id = idSource();
  for (const child of object.params?.children ?? []) refresh(child, idSource);
}

/** A fresh copy of a family's object ready to place: new ids at every depth, at the origin, unlinked. */
export function placeFamily(entry, idSource = newObjectId) {
  if (!entry || typeof entry.object !== "object" || entry.object === null) {
    throw new Error("No se encontró la familia.");
  }
  const copy = deepCopy(entry.object);
  refresh(copy, idSource);
  copy.pos = [0, 0, 0];
  return copy;
}
