// Names and entity keywords of chosen STEP instances, read from the file's text in one pass. The
// engine would build every attribute of every product as script objects only for us to keep one
// of them; the text gives it far cheaper. Whatever this pass cannot read as plain text (an escape,
// a byte beyond ASCII, a Name that is not a string or $, an instance written twice) it leaves out,
// and the caller asks the engine for those.

const QUOTE = 0x27;
const SLASH = 0x2f;
const STAR = 0x2a;
const HASH = 0x23;
const OPEN = 0x28;
const CLOSE = 0x29;
const COMMA = 0x2c;
const SEMICOLON = 0x3b;
const EQUALS = 0x3d;
const DOLLAR = 0x24;
const BACKSLASH = 0x5c;
const NAME_ARGUMENT = 2; // Name is the third attribute of every rooted entity

const isSpace = (b) => b === 0x20 || b === 0x0a || b === 0x0d || b === 0x09;
const isDigit = (b) => b >= 0x30 && b <= 0x39;
const isKeywordByte = (b) =>
  (b >= 0x41 && b <= 0x5a) || (b >= 0x61 && b <= 0x7a) || isDigit(b) || b === 0x5f || b === 0x2d;

/** Index just past the string whose opening quote is at `i` (a doubled quote stays inside). */
function stringEnd(bytes, i) {
  const n = bytes.length;
  for (let j = i + 1; j < n; j++) {
    if (bytes[j] === QUOTE) {
      if (bytes[j + 1] === QUOTE) j++;
      else return j + 1;
    }
  }
  return n;
}

/** Index just past the comment opening at `i`. */
function commentEnd(bytes, i) {
  const n = bytes.length;
  for (let j = i + 2; j < n - 1; j++) if (bytes[j] === STAR && bytes[j + 1] === SLASH) return j + 2;
  return n;
}

/** The text of the plain string between the quotes at `start` and `end - 1`, or null. */
function plainString(bytes, start, end) {
  let out = "";
  for (let j = start + 1; j < end - 1; j++) {
    const b = bytes[j];
    if (b >= 0x80 || b === BACKSLASH || b < 0x20) return null;
    if (b === QUOTE) j++; // the first of a doubled quote
    out += String.fromCharCode(b);
  }
  return out;
}

/** Index just past the `;` ending the statement that goes on at `i` (strings and comments skipped). */
function statementEnd(bytes, i) {
  const n = bytes.length;
  for (let j = i; j < n; j++) {
    const b = bytes[j];
    if (b === SEMICOLON) return j + 1;
    if (b === QUOTE) j = stringEnd(bytes, j) - 1;
    else if (b === SLASH && bytes[j + 1] === STAR) j = commentEnd(bytes, j) - 1;
  }
  return n;
}

/**
 * Reads the Name of the instance whose attribute list opens at or after `i` into `found`, when
 * it is a plain string or $. Returns an index outside any string or comment, within the
 * instance or at its end.
 */
function readName(bytes, i, id, keyword, found) {
  const n = bytes.length;
  let depth = 0;
  let commas = 0;
  for (let j = i; j < n;) {
    const b = bytes[j];
    if (b === QUOTE) {
      const end = stringEnd(bytes, j);
      if (depth === 1 && commas === NAME_ARGUMENT) {
        const name = plainString(bytes, j, end);
        if (name !== null) found.set(id, { name, keyword });
        return end;
      }
      j = end;
      continue;
    }
    if (b === SLASH && bytes[j + 1] === STAR) {
      j = commentEnd(bytes, j);
      continue;
    }
    if (b === SEMICOLON) return j;
    if (b === OPEN) depth++;
    else if (b === CLOSE) {
      if (--depth <= 0) return j;
    } else if (depth === 1 && b === COMMA) commas++;
    else if (depth === 1 && commas === NAME_ARGUMENT && !isSpace(b)) {
      // Not a string: $ is an empty Name; anything else is left to the engine.
      if (b === DOLLAR) found.set(id, { name: "", keyword });
      return j;
    }
    j++;
  }
  return n;
}

/**
 * Name ("" for $) and upper-cased entity keyword of each instance in `ids` whose Name this pass
 * reads with certainty. Statement by statement: only the wanted instances are read byte by byte
 * for their attributes; the others are only run through to their end.
 * @param {Uint8Array} bytes the STEP file
 * @param {number[]} ids express ids
 * @returns {Map<number, {name: string, keyword: string}>}
 */
export function stepNames(bytes, ids) {
  const wanted = new Set(ids);
  const found = new Map();
  const seen = new Set();
  const repeated = new Set();
  const n = bytes.length;
  for (let i = 0; i < n;) {
    while (i < n && isSpace(bytes[i])) i++;
    if (bytes[i] === SLASH && bytes[i + 1] === STAR) {
      i = commentEnd(bytes, i);
      continue;
    }
    if (bytes[i] === HASH) {
      // An instance: #id = KEYWORD ( … ) ;
      let j = i + 1;
      let id = 0;
      while (j < n && isDigit(bytes[j])) id = id * 10 + (bytes[j++] - 0x30);
      const digits = j - i - 1;
      while (j < n && isSpace(bytes[j])) j++;
      if (digits > 0 && bytes[j] === EQUALS && wanted.has(id)) {
        if (seen.has(id)) repeated.add(id);
        seen.add(id);
        j++;
        while (j < n && isSpace(bytes[j])) j++;
        const keywordStart = j;
        while (j < n && isKeywordByte(bytes[j])) j++;
        const keyword = String.fromCharCode(...bytes.subarray(keywordStart, j)).toUpperCase();
        j = readName(bytes, j, id, keyword, found);
      }
      i = j;
    }
    i = statementEnd(bytes, i);
  }
  for (const id of repeated) found.delete(id);
  return found;
}
