// First layer of the DXF reader: text → (group code, value, line) triples in typed arrays, so a
// 50 MB file costs no record, no string and no boxed number per pair: numbers are read from the
// text in place, texts are cut from it when asked for. Every refusal names its line.

export const TOKEN_MESSAGES = Object.freeze({
  empty: "El archivo DXF está vacío.",
  binary: "El archivo es un DXF binario; guárdalo como DXF ASCII (texto) e inténtalo de nuevo.",
  badCode: (line, text) => `DXF no válido: la línea ${line} debería tener un código de grupo y tiene «${text}».`,
  truncated: (line) => `El archivo DXF está incompleto: termina en la línea ${line} antes de cerrar sus secciones.`,
});

/** Error of the DXF reader carrying the line of the file where it was found. */
export class DxfError extends Error {
  constructor(message, line = 0) {
    super(message);
    this.name = "DxfError";
    this.line = line;
  }
}

// group codes whose values are numbers (index: code + 5)
const NUMERIC = new Uint8Array(1077);
for (const [a, b] of [
  [10, 99], [110, 179], [210, 299], [370, 389], [400, 409], [420, 429], [440, 469], [1010, 1071],
]) for (let c = a; c <= b; c++) NUMERIC[c + 5] = 1; // prettier-ignore

const POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15];

/**
 * A plain decimal (optional sign, digits, optional fraction; at most 15 digits) read from
 * text[start, end) without making a string, or undefined for any other form. The digits and the
 * power of ten are exact doubles, so their quotient is the correctly rounded value, as Number gives.
 */
function decimalAt(text, start, end) {
  if (end > start && text.charCodeAt(end - 1) === 13) end--;
  let i = start;
  while (i < end && text.charCodeAt(i) === 32) i++;
  while (end > i && text.charCodeAt(end - 1) === 32) end--;
  let neg = false;
  const c0 = text.charCodeAt(i);
  if (c0 === 45 || c0 === 43) {
    neg = c0 === 45;
    i++;
  }
  let n = 0;
  let digits = 0;
  let frac = -1;
  for (; i < end; i++) {
    const c = text.charCodeAt(i);
    if (c === 46 && frac < 0) frac = 0;
    else if (c >= 48 && c <= 57) {
      n = n * 10 + (c - 48);
      digits++;
      if (frac >= 0) frac++;
    } else return undefined;
  }
  if (digits === 0 || digits > 15) return undefined;
  const v = frac > 0 ? n / POW10[frac] : n;
  return neg ? -v : v;
}

/** Where the line read by decimalLine ends: its line feed, or the end of the text. */
let lineEnd = 0;

/**
 * decimalAt for the line that starts at `start`, finding its end (into lineEnd) on the way; the
 * common case of a number alone on its line, with blanks and a CR around it at most. Any other
 * form gives undefined and leaves the line to decimalAt and Number.
 */
function decimalLine(text, start, len) {
  let i = start;
  let c = text.charCodeAt(i);
  while (c === 32) c = text.charCodeAt(++i);
  let neg = false;
  if (c === 45 || c === 43) {
    neg = c === 45;
    c = text.charCodeAt(++i);
  }
  let n = 0;
  let digits = 0;
  let frac = -1;
  for (;;) {
    if (c >= 48 && c <= 57) {
      n = n * 10 + (c - 48);
      digits++;
      if (frac >= 0) frac++;
    } else if (c === 46 && frac < 0) frac = 0;
    else break;
    c = text.charCodeAt(++i);
  }
  while (c === 32) c = text.charCodeAt(++i);
  if (c === 13) c = text.charCodeAt(++i);
  if ((c !== 10 && i < len) || digits === 0 || digits > 15) return undefined;
  lineEnd = i < len ? i : len;
  const v = frac > 0 ? n / POW10[frac] : n;
  return neg ? -v : v;
}

/** A numeric value; a blank or unreadable one is NaN, which readers take as their default. */
function numberOf(raw) {
  const n = Number(raw);
  return n === 0 && raw.trim() === "" ? NaN : n;
}

const UNICODE_ESCAPE = /\\U\+([0-9A-Fa-f]{4})/g;
const MAX_GROUP_CODE = 1071;

function decodeEscapes(value) {
  return value.indexOf("\\") < 0 || (value.indexOf("\\U+") < 0 && value.indexOf("\\u+") < 0)
    ? value
    : value.replace(UNICODE_ESCAPE, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
}

/** True when the text holds a control character other than tab, line feed and carriage return. */
function hasControlCharacters(text) {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 32 && c !== 9 && c !== 10 && c !== 13) return true;
  }
  return false;
}

/** The integer of the group-code line text[start, end) (blanks and a CR around allowed), or NaN. */
function parseCodeAt(text, start, stop) {
  let i = start;
  let end = stop;
  if (end > i && text.charCodeAt(end - 1) === 13) end--;
  while (i < end && (text.charCodeAt(i) === 32 || text.charCodeAt(i) === 9)) i++;
  while (end > i && (text.charCodeAt(end - 1) === 32 || text.charCodeAt(end - 1) === 9)) end--;
  let sign = 1;
  if (i < end && (text.charCodeAt(i) === 45 || text.charCodeAt(i) === 43)) {
    if (text.charCodeAt(i) === 45) sign = -1;
    i++;
  }
  if (i >= end) return NaN;
  let n = 0;
  for (; i < end; i++) {
    const d = text.charCodeAt(i) - 48;
    if (d < 0 || d > 9) return NaN;
    n = n * 10 + d;
  }
  return sign * n;
}

/** The value without surrounding blanks; most values have none, so no copy is made for them. */
function trimmed(s) {
  const n = s.length;
  if (n === 0) return s;
  const a = s.charCodeAt(0);
  const z = s.charCodeAt(n - 1);
  return a === 32 || a === 9 || z === 32 || z === 9 ? s.trim() : s;
}

/** Names kept once per read (record types, layers, line types): a hostile file cannot grow them beyond this. */
const MAX_NAMES = 4096;

/**
 * The tokens of one DXF text. Each pair is a code, the line of the code and, for numeric codes,
 * its number (NaN when blank or unreadable) in typed arrays; the text of a value is cut from the
 * file text only when a reader asks for it, so a 50 MB file holds no string or boxed number per pair.
 */
export class DxfTokens {
  constructor(text, codes, lines, nums, starts, count) {
    this.text = text;
    this.codes = codes;
    this.lines = lines;
    this.nums = nums;
    this.starts = starts; // offset of each value line in `text`
    this.count = count;
    this.names = new Map();
    this.hashed = new Map(); // hash of a name's characters → the name
    this.types = new Map();
    this.materialized = null;
  }

  /** The value of pair i: a number for numeric codes, else its text without surrounding blanks. */
  value(i) {
    return NUMERIC[this.codes[i] + 5] === 1 ? this.nums[i] : this.str(i);
  }

  /** The text of pair i's value (blanks around it removed, \U+ escapes decoded), whatever its code. */
  str(i) {
    const text = this.text;
    const start = this.starts[i];
    let end = text.indexOf("\n", start);
    if (end < 0) end = text.length;
    if (end > start && text.charCodeAt(end - 1) === 13) end--;
    return decodeEscapes(trimmed(text.slice(start, end)));
  }

  /**
   * Like str, with equal values returned as one string: for names that repeat on every entity.
   * A name of plain characters is found by a hash of its characters in the file text, without
   * cutting it out again.
   */
  name(i) {
    const text = this.text;
    const start = this.starts[i];
    let end = start;
    let hash = 0;
    let c = text.charCodeAt(end);
    // blanks, escapes and carriage returns inside the line take the careful road
    while (c > 32 && c !== 92) {
      hash = (Math.imul(hash, 31) + c) | 0;
      c = text.charCodeAt(++end);
    }
    const plain = end > start && (c === 10 || (c === 13 && text.charCodeAt(end + 1) === 10) || end >= text.length);
    if (plain) {
      const known = this.hashed.get(hash);
      if (known !== undefined && known.length === end - start && text.startsWith(known, start)) return known;
    }
    const s = this.str(i);
    let kept = this.names.get(s);
    if (kept === undefined) {
      kept = s;
      if (this.names.size < MAX_NAMES) this.names.set(s, s);
    }
    if (plain && this.hashed.size < MAX_NAMES && !this.hashed.has(hash)) this.hashed.set(hash, kept);
    return kept;
  }

  /** The upper-case text of pair i, for record types. */
  upper(i) {
    const raw = this.name(i);
    let u = this.types.get(raw);
    if (u === undefined) {
      u = raw.toUpperCase();
      if (this.types.size < MAX_NAMES) this.types.set(raw, u);
    }
    return u;
  }

  /** Every value as one array (numbers for numeric codes), made on first use: for inspection, not reading. */
  get values() {
    if (!this.materialized) {
      const out = new Array(this.count);
      for (let i = 0; i < this.count; i++) out[i] = this.value(i);
      this.materialized = out;
    }
    return this.materialized;
  }
}

const grown = (a, capacity) => {
  const b = new a.constructor(capacity);
  b.set(a);
  return b;
};

/**
 * Splits DXF text into tokens. Reading stops at the `EOF` record (trash after it is ignored);
 * a file that ends inside an open section is refused as truncated.
 * Returns a DxfTokens { codes, lines, nums, count, value(i), str(i), … }; lines are the 1-based
 * line numbers of the codes.
 */
export function tokenizeDxf(text) {
  if (typeof text !== "string" || text.trim() === "") throw new DxfError(TOKEN_MESSAGES.empty, 1);
  if (text.startsWith("AutoCAD Binary DXF")) throw new DxfError(TOKEN_MESSAGES.binary, 1);
  // a pair takes at least four characters and usually eight to twelve
  let capacity = Math.max(1024, text.length >> 3);
  let codes = new Int32Array(capacity);
  let lines = new Int32Array(capacity);
  let nums = new Float64Array(capacity);
  let starts = new Int32Array(capacity);
  let count = 0;
  let pos = 0;
  let line = 0;
  const len = text.length;
  let sectionOpen = false;
  let sawEof = false;
  for (;;) {
    if (pos >= len) break;
    // the group code is read in place: no string is made for it; plain digits (after blanks)
    // are read on the way to the line's end, anything else by the careful reader
    let end = pos;
    let code = 0;
    let digits = 0;
    let c = text.charCodeAt(end);
    while (c === 32) c = text.charCodeAt(++end);
    while (c >= 48 && c <= 57 && digits < 5) {
      code = code * 10 + (c - 48);
      digits++;
      c = text.charCodeAt(++end);
    }
    if (c === 13) c = text.charCodeAt(++end);
    if (digits === 0 || c !== 10) {
      end = text.indexOf("\n", pos);
      if (end < 0) end = len;
      code = parseCodeAt(text, pos, end);
    }
    const codeStart = pos;
    pos = end + 1;
    line++;
    const codeLine = line;
    if (Number.isNaN(code) || code < -5 || code > MAX_GROUP_CODE) {
      const codeText = text.slice(codeStart, end).replace(/\r$/, "");
      if (codeText.trim() === "" && pos >= len) break; // final blank line
      if (count === 0 && hasControlCharacters(codeText)) throw new DxfError(TOKEN_MESSAGES.binary, codeLine);
      throw new DxfError(TOKEN_MESSAGES.badCode(codeLine, codeText.trim().slice(0, 40)), codeLine);
    }
    if (pos >= len) throw new DxfError(TOKEN_MESSAGES.truncated(codeLine), codeLine);
    if (count === capacity) {
      capacity *= 2;
      codes = grown(codes, capacity);
      lines = grown(lines, capacity);
      nums = grown(nums, capacity);
      starts = grown(starts, capacity);
    }
    // numbers are read in place; texts stay in the file text until asked for
    let vend;
    if (NUMERIC[code + 5] === 1) {
      const v = decimalLine(text, pos, len);
      if (v !== undefined) {
        nums[count] = v;
        vend = lineEnd;
      } else {
        vend = text.indexOf("\n", pos);
        if (vend < 0) vend = len;
        const w = decimalAt(text, pos, vend);
        nums[count] = w === undefined ? numberOf(text.slice(pos, vend)) : w;
      }
    } else {
      nums[count] = NaN;
      vend = pos;
      while (vend < len && text.charCodeAt(vend) !== 10) vend++;
    }
    codes[count] = code;
    lines[count] = codeLine;
    starts[count] = pos;
    const at = count;
    count++;
    pos = vend + 1;
    line++;
    // only a line that may read SECTION, ENDSEC or EOF is cut out to be compared
    if (code === 0 && mayBeSectionWord(text.charCodeAt(starts[at]))) {
      const value = recordWord(text, starts[at], vend);
      if (value === "SECTION") sectionOpen = true;
      else if (value === "ENDSEC") sectionOpen = false;
      else if (value === "EOF") {
        sawEof = true;
        break;
      }
    }
  }
  if (count === 0) throw new DxfError(TOKEN_MESSAGES.empty, 1);
  if (!sawEof && sectionOpen) throw new DxfError(TOKEN_MESSAGES.truncated(line), line);
  return new DxfTokens(text, codes, lines, nums, starts, count);
}

/**
 * False when a record-type line starting with this character cannot read SECTION, ENDSEC or EOF
 * (blanks that trimming removes, escapes and the end of the text keep the line in question).
 */
const mayBeSectionWord = (c) => c === 83 || c === 69 || c <= 32 || c === 92 || c > 127 || c !== c;

/** The value of a record-type line as the tokens give it. */
function recordWord(text, start, end) {
  if (end > start && text.charCodeAt(end - 1) === 13) end--;
  return decodeEscapes(trimmed(text.slice(start, end)));
}

/**
 * Second layer: tokens → records, each a code-0 record with its type (upper case), its token
 * range [start, end) after the type pair, and its line. Sections are found by the caller.
 */
export function splitRecords(tokens) {
  const { codes, lines, count } = tokens;
  const records = [];
  let i = 0;
  while (i < count && codes[i] !== 0) i++;
  while (i < count) {
    const type = tokens.upper(i);
    const line = lines[i];
    const start = i + 1;
    i = start;
    while (i < count && codes[i] !== 0) i++;
    records.push({ type, start, end: i, line });
  }
  return records;
}

/** Typed access to one record's pairs. */
export function recordReader(tokens) {
  const { codes } = tokens;
  return {
    /** First value of `code` in the record, or undefined. */
    str(rec, code) {
      for (let i = rec.start; i < rec.end; i++) if (codes[i] === code) return tokens.value(i);
      return undefined;
    },
    has(rec, code) {
      for (let i = rec.start; i < rec.end; i++) if (codes[i] === code) return true;
      return false;
    },
  };
}

/** A number from a DXF value (a number, or text for codes read as names); unreadable values give `fallback`. */
export function num(value, fallback = 0) {
  if (value === undefined) return fallback;
  if (typeof value === "number") return Number.isFinite(value) ? value : fallback;
  const n = Number(value);
  return Number.isFinite(n) && value.trim() !== "" ? n : fallback;
}

/** An integer group value, like num. */
export function int(value, fallback = 0) {
  const n = num(value, NaN);
  return Number.isFinite(n) ? Math.trunc(n) : fallback;
}
