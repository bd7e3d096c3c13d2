// The collaboration record `collaboration70` kept inside every project document.

import { newRecordId } from "../ids.js";
import { isColour, isRecord, isVector3 } from "../json.js";
import { registerValidator, runValidator } from "../record-validators.js";
import { validatePriceBase } from "./prices.js";

/** The arrays of the record and the most each may hold in a loaded document. */
export const COLLABORATION_LIMITS = Object.freeze({
  events: 100,
  annotations: 200,
  gallery: 8,
  decisions: 1000,
  prices: 10000,
  deliverables: 1000,
});
const ARRAY_KEYS = Object.keys(COLLABORATION_LIMITS);

export const DECISION_STATUSES = ["proposed", "accepted", "superseded"];
export const STROKE_KINDS = ["pencil", "arrow", "cloud", "text", "shade", "box"];
const MAX_STROKES = 2000;
const MAX_STROKE_POINTS = 4000;
const IMAGE_DATA = /^data:image\/(png|jpeg);base64,[A-Za-z0-9+/]*={0,2}$/;

// The price base is checked by its own module: a stored row that breaks a price rule makes the
// document unloadable.
registerValidator("prices", (rows) => validatePriceBase(rows));

const isSafeCount = (n) => Number.isSafeInteger(n) && n >= 0;
const isText = (s, max) => typeof s === "string" && s.length <= max;

/** A new, empty record with a fresh project identity. */
export function newCollaboration() {
  const record = { projectId: newRecordId(), revision: 0 };
  for (const key of ARRAY_KEYS) record[key] = [];
  return record;
}

/**
 * The document's collaboration record, created when missing and completed with any missing arrays.
 * Refuses a record whose arrays, identity or revision are of the wrong kind.
 */
export function ensureCollaboration(doc) {
  if (!isRecord(doc.collaboration70)) doc.collaboration70 = newCollaboration();
  const record = doc.collaboration70;
  for (const key of ARRAY_KEYS) {
    if (record[key] === undefined) record[key] = [];
    else if (!Array.isArray(record[key])) throw new Error("Datos de colaboración inválidos: " + key);
  }
  if (typeof record.projectId !== "string" || !isSafeCount(record.revision)) {
    throw new Error("Identidad o revisión de proyecto inválida.");
  }
  return record;
}

function checkImage(image) {
  const ok =
    isRecord(image) &&
    typeof image.id === "string" &&
    typeof image.dataURL === "string" &&
    IMAGE_DATA.test(image.dataURL) &&
    isRecord(image.camera) &&
    isVector3(image.camera.position) &&
    (image.name === undefined || isText(image.name, 160)) &&
    (image.revision === undefined || isSafeCount(image.revision)) &&
    (image.geometryRevision === undefined || isSafeCount(image.geometryRevision));
  if (!ok) throw new Error("Imagen o cámara de proyecto inválida.");
}

function checkStroke(stroke) {
  const ok =
    isRecord(stroke) &&
    STROKE_KINDS.includes(stroke.kind) &&
    (stroke.color === undefined || isColour(stroke.color)) &&
    (stroke.text === undefined || typeof stroke.text === "string") &&
    Array.isArray(stroke.points) &&
    stroke.points.length <= MAX_STROKE_POINTS &&
    stroke.points.every((p) => Array.isArray(p) && p.length === 2 && Number.isFinite(p[0]) && Number.isFinite(p[1]));
  if (!ok) throw new Error("Trazo de croquis inválido.");
}

function checkSketch(sketch) {
  const ok =
    isRecord(sketch) &&
    typeof sketch.id === "string" &&
    Array.isArray(sketch.strokes) &&
    sketch.strokes.length <= MAX_STROKES &&
    (sketch.comment === undefined || isText(sketch.comment, 2000)) &&
    (sketch.elementIds === undefined ||
      (Array.isArray(sketch.elementIds) && sketch.elementIds.every((id) => typeof id === "string"))) &&
    (sketch.camera === undefined || isRecord(sketch.camera));
  if (!ok) throw new Error("Croquis inválido.");
  sketch.strokes.forEach(checkStroke);
}

function checkDecision(decision) {
  const ok =
    isRecord(decision) &&
    typeof decision.id === "string" &&
    isText(decision.text, 1500) &&
    DECISION_STATUSES.includes(decision.status) &&
    Array.isArray(decision.protectedIds) &&
    decision.protectedIds.every((id) => typeof id === "string") &&
    (decision.revision === undefined || isSafeCount(decision.revision));
  if (!ok) throw new Error("Decisión inválida.");
}

/**
 * Checks the record of a document being loaded. Price rows are checked by the validator registered
 * under "prices", whose normalised rows replace the stored ones; everything else is left as it is.
 * `validate` calls it on its private copy.
 */
export function validateCollaboration(doc) {
  const record = doc?.collaboration70;
  if (record == null) return;
  if (!isRecord(record)) throw new Error("Datos de colaboración inválidos: collaboration70");
  for (const key of ARRAY_KEYS) {
    if (record[key] !== undefined && !Array.isArray(record[key])) {
      throw new Error("Datos de colaboración inválidos: " + key);
    }
  }
  const identityOk =
    typeof record.projectId === "string" &&
    record.projectId.length > 0 &&
    record.projectId.length <= 100 &&
    isSafeCount(record.revision) &&
    (record.geometryRevision === undefined || isSafeCount(record.geometryRevision));
  if (!identityOk) throw new Error("Identidad de proyecto inválida.");
  if (ARRAY_KEYS.some((key) => (record[key]?.length ?? 0) > COLLABORATION_LIMITS[key])) {
    throw new Error("Datos de colaboración demasiado grandes.");
  }
  (record.gallery ?? []).forEach(checkImage);
  (record.annotations ?? []).forEach(checkSketch);
  (record.decisions ?? []).forEach(checkDecision);
  if (record.prices !== undefined) {
    record.prices = runValidator("prices", record.prices, { document: doc, collaboration: record });
  }
}
