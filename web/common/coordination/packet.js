// The coordination packet "korvadelo-ulmacad/1": per-element changes between the 3D and the 2D
// editor, always in metres of model space. Both editors run this same check before anything else.
import { isRecord } from "../records.js";

export const PACKET_SCHEMA = "korvadelo-ulmacad/1";
export const MAX_PACKET_CHANGES = 20000;
// Element, opening and project identities are at most this long; anything longer is not one of ours
// and would only bloat every link record that copies it.
export const MAX_ID_LENGTH = 100;

const OPS = new Set(["add", "update", "delete"]);

export const PACKET_MESSAGES = Object.freeze({
  incompatible: "Intercambio no compatible.",
  selection: "Selección vinculada inválida.",
  change: "Cambio inválido o identificador duplicado.",
});

const isId = (value) => typeof value === "string" && value.length > 0 && value.length <= MAX_ID_LENGTH;
// `null` and a missing member mean the same: no record on that side.
const present = (value) => value !== undefined && value !== null;

function checkChange(change, seen) {
  if (!isRecord(change) || !isId(change.id) || seen.has(change.id) || !OPS.has(change.op)) return false;
  seen.add(change.id);
  const { before, after } = change;
  if (present(before) && !(isRecord(before) && before.id === change.id)) return false;
  if (present(after) && !(isRecord(after) && after.id === change.id)) return false;
  if (change.op === "add") return !present(before) && present(after);
  if (change.op === "delete") return present(before) && !present(after);
  return present(before) && present(after);
}

/**
 * Structural check of a packet from either side, in a fixed order whose first failure names the
 * problem. Returns the packet itself; never changes it.
 */
export function validatePacket70(packet) {
  const ok =
    isRecord(packet) &&
    packet.schema === PACKET_SCHEMA &&
    isId(packet.projectId) &&
    packet.units === "m" &&
    Array.isArray(packet.changes) &&
    packet.changes.length <= MAX_PACKET_CHANGES &&
    Number.isSafeInteger(packet.revision) &&
    packet.revision >= 0;
  if (!ok) throw new Error(PACKET_MESSAGES.incompatible);
  if (packet.selectedIds !== undefined) {
    const ids = packet.selectedIds;
    if (!Array.isArray(ids) || ids.length > MAX_PACKET_CHANGES || !ids.every(isId)) {
      throw new Error(PACKET_MESSAGES.selection);
    }
  }
  const seen = new Set();
  for (const change of packet.changes) if (!checkChange(change, seen)) throw new Error(PACKET_MESSAGES.change);
  return packet;
}

/** JSON text of a record, the one way records are compared (field order included). */
export function recordText(value) {
  return value === undefined || value === null ? "null" : JSON.stringify(value);
}

/** Deep copy through JSON (records of both editors hold only JSON values). */
export function copyRecord(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

const jsonNumber = (n) => (Number.isFinite(n) ? n : null);
const isAbsent = (v) => v === undefined || typeof v === "function" || typeof v === "symbol";
const plain = (v) => (typeof v === "number" ? jsonNumber(v) : (v ?? null));

/**
 * True when two JSON values have the same JSON text (field order included), found without
 * writing the texts: most records compared in a cycle are equal and this stops at the first
 * difference. It runs over whole projects on every live cycle, so it allocates nothing but the
 * key lists.
 */
export function sameRecord(a, b) {
  if (a === b) return true;
  if (typeof a === "number" && typeof b === "number") return jsonNumber(a) === jsonNumber(b);
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return plain(a) === plain(b);
  if (typeof a.toJSON === "function" || typeof b.toJSON === "function") return recordText(a) === recordText(b);
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) {
      const x = a[i];
      const y = b[i];
      if (x !== y && !sameRecord(isAbsent(x) ? null : x, isAbsent(y) ? null : y)) return false;
    }
    return true;
  }
  // members that JSON leaves out are skipped on both sides; the rest must pair up in order
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  let i = 0;
  let j = 0;
  for (;;) {
    while (i < ka.length && isAbsent(a[ka[i]])) i++;
    while (j < kb.length && isAbsent(b[kb[j]])) j++;
    if (i === ka.length || j === kb.length) return i === ka.length && j === kb.length;
    const key = ka[i];
    if (key !== kb[j]) return false;
    const x = a[key];
    const y = b[key];
    if (x !== y && !sameRecord(x, y)) return false;
    i++;
    j++;
  }
}
