// The cut plane kept in the document (`settings.section06`): reading a stored record, and the
// edits the cut-plane tool makes to it. Pure: vectors are [x, y, z] in metres.

const COORD_LIMIT = 1000000;
const MIN_NORMAL = 0.0001;
export const MAX_OFFSET = 100000;

function isVec(v) {
  return (
    Array.isArray(v) &&
    v.length === 3 &&
    v.every((n) => typeof n === "number" && Number.isFinite(n) && Math.abs(n) < COORD_LIMIT)
  );
}

/**
 * The cut a stored record describes, or null for no cut. A record with members that are not
 * 3-vectors of finite numbers below 1,000,000, or with a normal shorter than 0.0001, reads as no
 * cut (the document itself stays valid). The normal comes back of length 1.
 * @returns {{normal: number[], origin: number[], enabled: boolean} | null}
 */
export function readCutRecord(record) {
  if (!record || typeof record !== "object" || Array.isArray(record)) return null;
  const { normal, origin } = record;
  if (!isVec(normal) || !isVec(origin)) return null;
  const length = Math.hypot(normal[0], normal[1], normal[2]);
  if (!(length >= MIN_NORMAL)) return null;
  return {
    normal: normal.map((c) => c / length),
    origin: [...origin],
    enabled: record.enabled !== false,
  };
}

/** A new cut on a face: its outward normal and the tapped point, enabled. */
export function cutOnFace(normal, point) {
  const cut = readCutRecord({ normal, origin: point, enabled: true });
  if (!cut) throw new Error("Esa cara no sirve para orientar el corte.");
  return cut;
}

/** "Invertir lado": the same plane keeping the other side. */
export function invertCut(cut) {
  return { ...cut, normal: cut.normal.map((c) => (c === 0 ? 0 : -c)) };
}

/**
 * The cut moved along its normal by `distance` metres (positive: towards the clipped side).
 * @param {{normal: number[], origin: number[], enabled: boolean} | null} cut
 */
export function offsetCut(cut, distance) {
  if (!cut) throw new Error("Coloca primero el plano sobre una cara.");
  if (typeof distance !== "number" || !Number.isFinite(distance) || Math.abs(distance) > MAX_OFFSET) {
    throw new Error("La distancia del corte está fuera de rango.");
  }
  const origin = cut.origin.map((c, i) => c + cut.normal[i] * distance);
  if (!isVec(origin)) throw new Error("La distancia del corte está fuera de rango.");
  return { ...cut, origin };
}

/** The record written to the document. */
export function cutRecord(cut) {
  return cut ? { normal: [...cut.normal], origin: [...cut.origin], enabled: cut.enabled !== false } : null;
}

/** The plane n·P + constant = 0 of a cut (n pointing to the clipped side). */
export function cutPlane(cut) {
  const n = cut.normal;
  return { normal: [...n], constant: -(n[0] * cut.origin[0] + n[1] * cut.origin[1] + n[2] * cut.origin[2]) };
}

/** Size of the plane's on-screen handle: the model diagonal × 1.12, between 2 and 2,000 m. */
export function handleSize(diagonal) {
  const size = (Number.isFinite(diagonal) ? diagonal : 0) * 1.12;
  return Math.min(2000, Math.max(2, size));
}

/**
 * How far a pointer drag moves the plane: the drag projected on the normal's direction on screen.
 * @param {number[]} dragPx pointer movement [dx, dy] in pixels
 * @param {number[]} normalPx screen image of one metre along the normal [dx, dy] in pixels
 * @param {number} step grid step to round to (0: none)
 * @returns {number} metres along the normal
 */
export function dragDistance(dragPx, normalPx, step = 0) {
  const l2 = normalPx[0] * normalPx[0] + normalPx[1] * normalPx[1];
  if (!(l2 > 1e-6)) return 0; // looking along the normal: the plane cannot be dragged on screen
  const metres = (dragPx[0] * normalPx[0] + dragPx[1] * normalPx[1]) / l2;
  return step > 0 ? Math.round(metres / step) * step : metres;
}
