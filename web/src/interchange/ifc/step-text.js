// The lexical layer of STEP physical files (ISO 10303-21) as the IFC writer uses it: reals,
// strings, enumerations, references, lists, stable global identifiers and numbered instances.

export const INVALID_NUMBER = "Coordenada IFC inválida.";

/**
 * A real: rounded to 7 decimals, shortest form, always with a "." in the mantissa as the STEP
 * grammar requires, also before an exponent (1 → "1.", 1e-7 → "1.E-7").
 */
export function stepReal(value) {
  if (typeof value !== "number" || !Number.isFinite(value)) throw new Error(INVALID_NUMBER);
  let rounded = Math.round(value * 1e7) / 1e7;
  if (rounded === 0) rounded = 0; // no "-0."
  const text = String(rounded);
  // Millions of coordinates go through here: the common forms are decided without splitting.
  if (text.indexOf("e") < 0) return text.indexOf(".") < 0 ? text + "." : text;
  const [mantissa, exponent] = text.toUpperCase().split("E");
  return (mantissa.includes(".") ? mantissa : mantissa + ".") + "E" + exponent;
}

// Anything but printable ASCII, the quote and the backslash.
const NEEDS_ESCAPE = /[^\x20-\x26\x28-\x5b\x5d-\x7e]/;

/**
 * A string: quotes and backslashes doubled; every run of UTF-16 units outside printable ASCII as
 * one \X2\hhhh…\X0\ group. A character beyond the basic plane keeps its two units in the same
 * group: split into two groups, readers such as web-ifc drop the whole string.
 */
export function stepString(value) {
  if (value === undefined || value === null) return "''";
  const text = String(value);
  // Most names and codes are plain printable ASCII without quotes or backslashes.
  if (!NEEDS_ESCAPE.test(text)) return "'" + text + "'";
  let out = "'";
  let run = "";
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code >= 0x20 && code <= 0x7e) {
      if (run) out += "\\X2\\" + run + "\\X0\\";
      run = "";
      const ch = text[i];
      out += ch === "'" ? "''" : ch === "\\" ? "\\\\" : ch;
    } else {
      run += code.toString(16).toUpperCase().padStart(4, "0");
    }
  }
  if (run) out += "\\X2\\" + run + "\\X0\\";
  return out + "'";
}

/** An enumeration value (.METRE.). */
export const stepEnum = (name) => "." + name + ".";
/** A list of already formatted items. */
export const stepList = (items) => "(" + items.join(",") + ")";

const GUID_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

function fnv1a(key, seed) {
  let hash = seed >>> 0;
  for (let i = 0; i < key.length; i++) {
    hash ^= key.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

/**
 * A 22-character IFC global identifier derived from `key`: four FNV-1a hashes with different
 * seeds give 128 bits, preceded by four zero bits and read in groups of six.
 */
export function globalId(key) {
  let out = "";
  // Bits waiting to be read, fed 16 at a time so the accumulator stays a small integer.
  let acc = 0;
  let bits = 4; // the four leading zero bits
  for (let t = 0; t < 4; t++) {
    const hash = fnv1a(key, (2166136261 + 7919 * t) % 4294967296);
    for (let h = 0; h < 2; h++) {
      acc = (acc << 16) | (h === 0 ? hash >>> 16 : hash & 0xffff);
      bits += 16;
      while (bits >= 6) {
        bits -= 6;
        out += GUID_ALPHABET[(acc >>> bits) & 63];
      }
      acc &= (1 << bits) - 1;
    }
  }
  return out;
}

// Instances per block of text (see `createStepWriter`).
const BLOCK_LINES = 4096;

/**
 * Numbered instances in order of creation: `add` returns the reference "#n". The instance lines
 * are joined into blocks of text as they come: a large file then keeps a few hundred long strings
 * alive until it is finished instead of millions of short ones, which the garbage collector would
 * otherwise copy and trace again and again while the file grows.
 */
export function createStepWriter() {
  const blocks = [];
  let lines = [];
  let count = 0;
  return {
    add(entity, args) {
      count++;
      lines.push("#" + count + "=" + entity + "(" + args.join(",") + ");");
      if (lines.length === BLOCK_LINES) {
        blocks.push(lines.join("\n"));
        lines = [];
      }
      return "#" + count;
    },
    get count() {
      return count;
    },
    /** The instances as blocks of lines, to be joined with line breaks. */
    blocks: () => (lines.length > 0 ? [...blocks, lines.join("\n")] : blocks.slice()),
  };
}

/** `parts` joined with line breaks, as the bytes of their UTF-8 text. */
export function joinedBytes(parts) {
  const encoder = new TextEncoder();
  const encoded = parts.map((part) => encoder.encode(part));
  const out = new Uint8Array(encoded.reduce((sum, bytes) => sum + bytes.length, 0) + parts.length - 1);
  let at = 0;
  encoded.forEach((bytes, i) => {
    if (i > 0) out[at++] = 10;
    out.set(bytes, at);
    at += bytes.length;
  });
  return out;
}
