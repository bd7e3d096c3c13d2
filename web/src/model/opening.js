// Doors and windows in a wall: they must lie inside the wall and keep clear of each other.

import { requireMeasure } from "./measure.js";

/** Slack (m) allowed at the wall's edges, so openings snapped to the end of a wall still fit. */
export const OPENING_FIT_TOLERANCE = 1e-5;
/** Openings may touch; they overlap only when both spans share more than this (m). */
export const OPENING_OVERLAP_TOLERANCE = 0.001;

function isFiniteNumber(value) {
  return typeof value === "number" && Number.isFinite(value);
}

function sharedLength(a0, a1, b0, b1) {
  return Math.min(a1, b1) - Math.max(a0, b0);
}

/**
 * Checks `opening` against the wall whose params are `wallParams` (its `length`, `h` and the other
 * `openings`). The opening whose id is `ownId` is left out of the overlap test, so an edited opening
 * does not collide with its own stored copy.
 * @returns {object} the opening
 */
export function validateOpening(wallParams, opening, ownId) {
  if (!opening || typeof opening !== "object") throw new Error("Medidas de abertura inválidas.");
  if (opening.angle !== undefined) {
    if (!isFiniteNumber(opening.angle) || opening.angle < 0 || opening.angle > 180) {
      throw new Error("Apertura de puerta: 0–180 grados.");
    }
  }
  const { offset, width, height, sill } = opening;
  if (![offset, width, height, sill].every(isFiniteNumber)) throw new Error("Medidas de abertura inválidas.");
  requireMeasure(width);
  requireMeasure(height);
  const length = wallParams?.length;
  const wallHeight = wallParams?.h;
  if (
    !(offset >= -OPENING_FIT_TOLERANCE) ||
    !(sill >= 0) ||
    !(offset + width <= length + OPENING_FIT_TOLERANCE) ||
    !(sill + height <= wallHeight + OPENING_FIT_TOLERANCE)
  ) {
    throw new Error("La abertura debe caber dentro del muro.");
  }
  const others = Array.isArray(wallParams?.openings) ? wallParams.openings : [];
  for (const other of others) {
    if (!other || other === opening || (ownId !== undefined && other.id === ownId)) continue;
    if (![other.offset, other.width, other.height, other.sill].every(isFiniteNumber)) continue;
    const along = sharedLength(offset, offset + width, other.offset, other.offset + other.width);
    const up = sharedLength(sill, sill + height, other.sill, other.sill + other.height);
    if (along > OPENING_OVERLAP_TOLERANCE && up > OPENING_OVERLAP_TOLERANCE) {
      throw new Error("Las aberturas no pueden superponerse.");
    }
  }
  return opening;
}
