// The one gate for every document entering the 3D editor (file, local copy, import, assistant).

import { validateCollaboration } from "./collaboration/record.js";
import {
  FORMAT_MARK,
  MAX_LAYERS,
  MAX_TOP_LEVEL_OBJECTS,
  defaultSettings,
  normaliseLayers,
  normaliseProjectName,
  normaliseUnit,
  normaliseVisual,
} from "./document.js";
import { deepCopy, isRecord } from "./json.js";
import { validateLevels } from "./levels-rule.js";
import { requireMeasure } from "./measure.js";
import { migrateOpeningIds } from "./migration.js";
import { validateObject } from "./validate-object.js";

function normaliseSettings(stored) {
  const settings = { ...defaultSettings(), ...(isRecord(stored) ? stored : {}) };
  requireMeasure(settings.grid, "Paso de imán");
  const elevation = settings.elevation;
  if (typeof elevation !== "number" || !Number.isFinite(elevation) || Math.abs(elevation) > 100000) {
    throw new Error("Elevación inválida.");
  }
  if (settings.visual09 !== undefined) settings.visual09 = normaliseVisual(settings.visual09);
  if (settings.levels23 !== undefined) settings.levels23 = validateLevels(settings.levels23);
  return settings;
}

/**
 * A normalised deep copy of `input`, or an error with the first problem found. `input` is never
 * changed. The order of the checks is fixed: it decides which message a user sees.
 */
export function validate(input) {
  checkShape(input);
  return normaliseDocument(deepCopy(input));
}

/**
 * As `validate`, for a document whose objects the caller has just built and hands over (an
 * imported model): the objects get every check and normalisation, in place, instead of a second
 * deep copy of what was made a moment before; every other member is copied as usual. The objects
 * must be plain JSON values (arrays, records, finite numbers, strings, booleans, null), and the
 * caller must not keep or share them afterwards. On failure the objects may be half normalised:
 * they are to be dropped with the error.
 */
export function validateAdopting(input) {
  checkShape(input);
  const doc = deepCopy({ ...input, objects: [] });
  doc.objects = input.objects.slice();
  return normaliseDocument(doc);
}

function checkShape(input) {
  if (
    !isRecord(input) ||
    input.korvadelo !== FORMAT_MARK ||
    !Array.isArray(input.objects) ||
    !Array.isArray(input.layers)
  ) {
    throw new Error("No es un proyecto KORVADELO compatible.");
  }
  if (input.objects.length > MAX_TOP_LEVEL_OBJECTS || input.layers.length > MAX_LAYERS) {
    throw new Error("Proyecto demasiado grande para esta edición móvil.");
  }
}

function normaliseDocument(doc) {
  validateCollaboration(doc);
  migrateOpeningIds(doc);
  const context = { document: doc, ids: new Map(), depth: 1 };
  for (const object of doc.objects) validateObject(object, context);
  doc.units = normaliseUnit(doc.units);
  doc.layers = normaliseLayers(doc.layers);
  if (!Array.isArray(doc.views)) doc.views = [];
  doc.settings = normaliseSettings(doc.settings);
  doc.name = normaliseProjectName(doc.name);
  return doc;
}
