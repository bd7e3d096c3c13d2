// New walls from two picked points (or a length and an angle) and new openings in a wall: the
// records the wall and opening tools commit.
import { makeObject, newObjectId, requireMeasure, validateOpening } from "../model/index.js";
import { assemblyPreset } from "./assemblies.js";
import { wallTypeParams } from "./bim.js";

/**
 * A wall from point `a` to point `b` on the horizontal plane through `a`.
 * @param {number[]} a [x, y, z]
 * @param {number[]} b [x, y, (ignored)]
 * @param {{wallType?: {h: number, thickness: number, code?: string}, level?: string}} [options]
 *   wallType: the BIM workspace panel's type while it is open; level: the active level
 */
export function wallFromPoints(a, b, { wallType, level } = {}) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const length = requireMeasure(Math.hypot(dx, dy));
  const bim = { category: "Muro", level: (typeof level === "string" && level.trim()) || "Planta baja" };
  let params = { length, thickness: 0.18, h: 2.8, openings: [], layers: assemblyPreset("wall") };
  if (wallType) {
    const typed = wallTypeParams(wallType);
    params = { length, openings: [], ...typed.params };
    bim.code = typed.code;
  }
  return makeObject("wall", params, { pos: [a[0], a[1], a[2]], rot: [0, 0, Math.atan2(dy, dx)], bim });
}

/** A wall from a start point, a length (m) and a plan angle in degrees. */
export function wallFromLength(a, length, angleDegrees, options) {
  const t = (angleDegrees * Math.PI) / 180;
  const l = requireMeasure(length);
  return wallFromPoints(a, [a[0] + l * Math.cos(t), a[1] + l * Math.sin(t), a[2]], options);
}

/** Height and sill an opening of each kind starts with in a wall of height h. */
export function openingKindDefaults(kind, h) {
  return kind === "window"
    ? { height: Math.min(1.2, h), sill: Math.max(0, Math.min(0.9, h - 1.2)) }
    : { height: Math.min(2.1, h), sill: 0 };
}

/**
 * The values the "Añadir abertura" dialog starts with: a door centred on the touched position.
 * @param {object} wallParams
 * @param {number} [x] touched position along the wall's local X (default: its middle)
 */
export function openingDraft(wallParams, x) {
  const { length, h } = wallParams;
  const at = Number.isFinite(x) ? x : length / 2;
  const width = Math.min(0.9, 0.6 * length);
  return {
    kind: "door",
    width,
    offset: Math.max(0, Math.min(length - width, at - width / 2)),
    angle: 45,
    ...openingKindDefaults("door", h),
  };
}

/**
 * The checked opening record for a draft, with a new id, ready to be appended to the wall's
 * openings in the change "Crear abertura". Windows carry no leaf angle.
 */
export function newOpening(wallParams, draft) {
  const kind = draft.kind === "window" ? "window" : "door";
  const opening = {
    id: newObjectId(),
    kind,
    offset: draft.offset,
    width: draft.width,
    height: draft.height,
    sill: draft.sill,
  };
  if (kind === "door") opening.angle = Number.isFinite(draft.angle) ? draft.angle : 45;
  if (draft.material) opening.material = draft.material;
  return validateOpening(wallParams, opening, opening.id);
}
