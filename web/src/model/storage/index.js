// Project storage in the browser and in files: the automatic local copy, the previous copy, local
// revisions, the family library and .kor files.

export * from "./keys.js";
export { isQuotaError, writeConfirmed, readText } from "./confirmed-write.js";
export { hasContent } from "./content.js";
export { saveLocalCopy, localCopyStatus, readLocalCopy } from "./local-copy.js";
export { createCopyKeeper, readCopyState, RESCUE_KEY, LARGE_KEY, LARGE_COPY_CHARS } from "./copy-keeper.js";
export { createRescueStore } from "./rescue-store.js";
export { createDeferredCopy, idleDefer } from "./deferred-copy.js";
export { writePreviousCopy, readPreviousCopy } from "./previous-copy.js";
export { readRevisions, saveRevision, revisionDocument, MAX_REVISIONS, MAX_THUMBNAIL_CHARS } from "./revisions.js";
export { readFamilies, saveFamily, removeFamily, placeFamily, MAX_FAMILIES } from "./families.js";
export { projectFileName } from "./file-name.js";
export { bytesToBase64, base64ToBytes } from "./base64.js";
export { hostSave, createDownloader, HOST_CHUNK_CHARS } from "./download.js";
export {
  exportProject,
  readProjectFile,
  isProjectFileName,
  MAX_FILE_BYTES,
  PROJECT_MEDIA_TYPE,
} from "./project-file.js";
