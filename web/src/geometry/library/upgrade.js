// Library pieces written by older releases are rebuilt from the current recipes when a project
// opens. A piece is recognised by its `libraryAsset` (id and a revision below the catalog's) or,
// for releases that did not record it, by its name and a fingerprint of its children (their types
// and names, in any order). The rebuilt group keeps the old one's id, place, layer, state and
// links; only its contents and library marks change. Anything else is left exactly as it was.
import { LIBRARY, libraryEntry } from "./catalog.js";
import { libraryPiece } from "./pieces.js";
import { addDocumentUpgrade } from "../../model/migration.js";

const isRecord = (value) => value !== null && typeof value === "object" && !Array.isArray(value);

/** Types and names of a group's children, sorted: what identifies a piece whatever its sizes. */
export function childrenFingerprint(group) {
  const children = isRecord(group.params) && Array.isArray(group.params.children) ? group.params.children : [];
  return JSON.stringify(
    children
      .map((child) => (isRecord(child) ? `${child.type}:${child.name ?? ""}` : "?"))
      .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)),
  );
}

const pieceFingerprints = new Map();

/** The entry named `name` whose current piece has the fingerprint `print`, or null. */
function entryByFingerprint(name, print) {
  for (const entry of LIBRARY) {
    if (entry.name !== name) continue;
    if (!pieceFingerprints.has(entry.id)) pieceFingerprints.set(entry.id, childrenFingerprint(libraryPiece(entry.id)));
    if (pieceFingerprints.get(entry.id) === print) return entry;
  }
  return null;
}

/**
 * The catalog entry an old group should become, or null when it is current or not a library piece.
 * Unmarked groups are only looked at in documents of releases that did not mark their pieces: in a
 * current document such a group is the user's own, whatever its name.
 */
function outdatedEntry(group, olderRelease) {
  const asset = group.libraryAsset;
  if (isRecord(asset)) {
    const entry = libraryEntry(asset.id);
    if (!entry) return null;
    return Number.isFinite(asset.revision) && asset.revision < entry.revision ? entry : null;
  }
  if ((asset !== undefined && asset !== null) || !olderRelease) return null;
  if (typeof group.name !== "string" || !isRecord(group.params) || !Array.isArray(group.params.children)) return null;
  if (!group.params.children.length) return null;
  return entryByFingerprint(group.name, childrenFingerprint(group));
}

/** The current piece of `entry` in the place of `old`. */
function rebuilt(old, entry) {
  const fresh = libraryPiece(entry.id);
  const upgraded = { ...old, params: fresh.params, libraryAsset: fresh.libraryAsset };
  for (const key of ["componentCategory", "assetCredit14", "billboard14"]) {
    if (key in fresh) upgraded[key] = fresh[key];
    else delete upgraded[key];
  }
  return upgraded;
}

/**
 * Rebuilds, in place, every outdated library piece of the raw document `doc` (top level and
 * inside groups). Returns the ids of the pieces rebuilt.
 * @param {object} doc an unvalidated project document
 * @returns {string[]}
 */
export function upgradeLibraryPieces(doc) {
  const done = [];
  const version = isRecord(doc) ? doc.version : undefined;
  const olderRelease = version === undefined || version === null || /^([0-2]|3\.[0-8])\./.test(String(version));
  const visit = (list) => {
    if (!Array.isArray(list)) return;
    for (let i = 0; i < list.length; i++) {
      const object = list[i];
      if (!isRecord(object) || object.type !== "group") continue;
      const entry = outdatedEntry(object, olderRelease);
      if (entry) {
        list[i] = rebuilt(object, entry);
        done.push(object.id);
      } else if (isRecord(object.params)) visit(object.params.children);
    }
  };
  if (isRecord(doc)) visit(doc.objects);
  return done;
}

addDocumentUpgrade(upgradeLibraryPieces);
