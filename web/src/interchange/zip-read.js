// Zip reading for imports: the central directory is read by us, so that the declared sizes of all
// entries can be summed before anything is inflated, and every kept entry is inflated in small
// input slices with the produced bytes counted as they come. A member that inflates beyond what it
// declared (a "small" entry that is really a bomb) is refused the moment it passes that size, so
// memory never holds more than the declared total.
import { crc32 } from "../../common/crc32.js";
import { Inflate } from "fflate";

const EOCD_SIGNATURE = 0x06054b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const EOCD_MIN = 22;
const MAX_COMMENT = 0xffff;
/** Input bytes per inflate step: deflate expands at most ~1032:1, so one step yields ≤ ~16 MiB. */
const INFLATE_SLICE = 16 * 1024;

export const DAMAGED_ZIP = "El archivo comprimido está dañado o incompleto.";
const UNSUPPORTED_ZIP = "El archivo comprimido usa un formato no admitido (cifrado, ZIP64 o método desconocido).";

function view(bytes) {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function findEndRecord(bytes, dv) {
  const last = bytes.length - EOCD_MIN;
  const first = Math.max(0, last - MAX_COMMENT);
  for (let at = last; at >= first; at--) {
    if (dv.getUint32(at, true) === EOCD_SIGNATURE) return at;
  }
  throw new Error(DAMAGED_ZIP);
}

const decoder = new TextDecoder("utf-8");

/**
 * The central directory: one record per entry, in directory order.
 * @param {Uint8Array} bytes
 * @returns {{name: string, method: number, flags: number, crc: number, compressedSize: number,
 *   size: number, localOffset: number}[]}
 */
export function zipDirectory(bytes) {
  if (bytes.length < EOCD_MIN) throw new Error(DAMAGED_ZIP);
  const dv = view(bytes);
  const end = findEndRecord(bytes, dv);
  const count = dv.getUint16(end + 10, true);
  const dirSize = dv.getUint32(end + 12, true);
  const dirOffset = dv.getUint32(end + 16, true);
  if (count === 0xffff || dirOffset === 0xffffffff) throw new Error(UNSUPPORTED_ZIP);
  if (dirOffset + dirSize > end) throw new Error(DAMAGED_ZIP);
  const entries = [];
  let at = dirOffset;
  for (let i = 0; i < count; i++) {
    if (at + 46 > end || dv.getUint32(at, true) !== CENTRAL_SIGNATURE) throw new Error(DAMAGED_ZIP);
    const nameLength = dv.getUint16(at + 28, true);
    const extraLength = dv.getUint16(at + 30, true);
    const commentLength = dv.getUint16(at + 32, true);
    const next = at + 46 + nameLength + extraLength + commentLength;
    if (next > end) throw new Error(DAMAGED_ZIP);
    entries.push({
      name: decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
      flags: dv.getUint16(at + 8, true),
      method: dv.getUint16(at + 10, true),
      crc: dv.getUint32(at + 16, true),
      compressedSize: dv.getUint32(at + 20, true),
      size: dv.getUint32(at + 24, true),
      localOffset: dv.getUint32(at + 42, true),
    });
    at = next;
  }
  return entries;
}

/**
 * Inflates one entry. The output may not exceed the size the directory declares: a larger
 * output is a damaged or hostile archive.
 */
export function readZipEntry(bytes, entry) {
  if (entry.flags & 1) throw new Error(UNSUPPORTED_ZIP);
  if (entry.size === 0xffffffff || entry.compressedSize === 0xffffffff) throw new Error(UNSUPPORTED_ZIP);
  const dv = view(bytes);
  const local = entry.localOffset;
  if (local + 30 > bytes.length || dv.getUint32(local, true) !== LOCAL_SIGNATURE) throw new Error(DAMAGED_ZIP);
  const start = local + 30 + dv.getUint16(local + 26, true) + dv.getUint16(local + 28, true);
  const stop = start + entry.compressedSize;
  if (stop > bytes.length) throw new Error(DAMAGED_ZIP);
  const input = bytes.subarray(start, stop);
  let output;
  if (entry.method === 0) {
    if (entry.compressedSize !== entry.size) throw new Error(DAMAGED_ZIP);
    output = input.slice();
  } else if (entry.method === 8) {
    output = inflateBounded(input, entry.size);
  } else {
    throw new Error(UNSUPPORTED_ZIP);
  }
  if (crc32(output) !== entry.crc) throw new Error(DAMAGED_ZIP);
  return output;
}

function inflateBounded(input, size) {
  const output = new Uint8Array(size);
  let filled = 0;
  let finished = false;
  const stream = new Inflate((chunk, final) => {
    if (filled + chunk.length > size) throw new Error(DAMAGED_ZIP);
    output.set(chunk, filled);
    filled += chunk.length;
    if (final) finished = true;
  });
  try {
    for (let at = 0; at < input.length; at += INFLATE_SLICE) {
      const end = Math.min(input.length, at + INFLATE_SLICE);
      stream.push(input.subarray(at, end), end === input.length);
    }
    if (input.length === 0) stream.push(new Uint8Array(0), true);
  } catch (err) {
    if (err.message === DAMAGED_ZIP) throw err;
    throw new Error(DAMAGED_ZIP, { cause: err });
  }
  if (!finished || filled !== size) throw new Error(DAMAGED_ZIP);
  return output;
}

/**
 * Reads the entries `keep` selects, after checking that the declared sizes of all entries
 * (kept or not) stay within `limit`; `tooLarge` is the message when they do not.
 * @returns {Map<string, Uint8Array>} name → bytes, in directory order
 */
export function readZip(bytes, { keep, limit, tooLarge }) {
  const entries = zipDirectory(bytes);
  let total = 0;
  for (const entry of entries) {
    total += entry.size;
    if (total > limit) throw new Error(tooLarge);
  }
  const kept = new Map();
  for (const entry of entries) {
    if (keep(entry.name) && !entry.name.endsWith("/")) kept.set(entry.name, readZipEntry(bytes, entry));
  }
  return kept;
}
