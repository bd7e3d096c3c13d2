// JSON copies and size checks of the live channel's messages, made without writing the JSON text
// of the strings they carry near the top. A drawing signature is megabytes of text that would otherwise be
// escaped and read back on every copy of every message, only to give back the same string: the
// JSON copy of a string is the string itself.
//
// The copy is the one JSON.parse(JSON.stringify(value)) makes, and is made that way whole wherever
// the levels walked are not plain: a toJSON there, a "__proto__" member, a boxed primitive. (Below
// those levels JSON itself runs, so a toJSON there is called with an empty key instead of its
// member's name; no record of either editor has one.)

// Levels walked by hand: the request's arguments or the result's value, and their members (where
// the signature is). The walk is that shallow, so a cycle always leads into JSON itself, which
// refuses it as it would the whole value.
const WALK_DEPTH = 2;

const isPlain = (v) =>
  v !== null &&
  typeof v === "object" &&
  typeof v.toJSON !== "function" &&
  !(v instanceof String) &&
  !(v instanceof Number) &&
  !(v instanceof Boolean);
const omitted = (v) => v === undefined || typeof v === "function" || typeof v === "symbol";

class NotPlain extends Error {}

function walkCopy(value, depth) {
  if (typeof value === "string") return value;
  if (depth === 0 || value === null || typeof value !== "object") {
    const text = JSON.stringify(value);
    return text === undefined ? undefined : JSON.parse(text);
  }
  if (!isPlain(value)) throw new NotPlain();
  let copy;
  if (Array.isArray(value)) {
    copy = new Array(value.length);
    for (let i = 0; i < value.length; i++) {
      const item = value[i];
      if (isPlain(item) === false && item !== null && typeof item === "object") throw new NotPlain();
      copy[i] = omitted(item) ? null : walkCopy(item, depth - 1);
    }
  } else {
    copy = {};
    for (const key of Object.keys(value)) {
      const item = value[key];
      if (omitted(item)) continue;
      if (key === "__proto__") throw new NotPlain();
      if (isPlain(item) === false && item !== null && typeof item === "object") throw new NotPlain();
      const member = walkCopy(item, depth - 1);
      if (member !== undefined) copy[key] = member;
    }
  }
  return copy;
}

/** `JSON.parse(JSON.stringify(value))`, undefined where JSON writes nothing; throws as that does. */
export function jsonCopy(value) {
  try {
    return walkCopy(value, WALK_DEPTH);
  } catch (err) {
    if (!(err instanceof NotPlain)) throw err;
    const text = JSON.stringify(value);
    return text === undefined ? undefined : JSON.parse(text);
  }
}

// JSON writes a character of a string as at most six ("\u001f"), plus the two quotes.
const MAX_CHARS_PER_CHAR = 6;

function walkBound(value, depth) {
  if (typeof value === "string") return MAX_CHARS_PER_CHAR * value.length + 2;
  if (depth === 0 || value === null || typeof value !== "object") {
    const text = JSON.stringify(value);
    return text === undefined ? -1 : text.length;
  }
  if (!isPlain(value)) throw new NotPlain();
  let n = 2;
  let members = 0;
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const item = value[i];
      if (isPlain(item) === false && item !== null && typeof item === "object") throw new NotPlain();
      n += (omitted(item) ? 4 : walkBound(item, depth - 1)) + (members++ ? 1 : 0);
    }
    return n;
  }
  for (const key of Object.keys(value)) {
    const item = value[key];
    if (omitted(item)) continue;
    if (isPlain(item) === false && item !== null && typeof item === "object") throw new NotPlain();
    const length = walkBound(item, depth - 1);
    if (length >= 0) n += JSON.stringify(key).length + 1 + length + (members++ ? 1 : 0);
  }
  return n;
}

/**
 * True when JSON can write `value` in at most `max` characters, as
 * `JSON.stringify(value).length <= max` would say; throws where JSON throws. The strings near the
 * top are counted at their longest, so only a message that might not fit is written out.
 */
export function jsonFits(value, max) {
  let bound;
  try {
    bound = walkBound(value, WALK_DEPTH + 1);
  } catch (err) {
    if (!(err instanceof NotPlain)) throw err;
    bound = Infinity;
  }
  if (bound < 0) return false;
  if (bound <= max) return true;
  const text = JSON.stringify(value);
  return typeof text === "string" && text.length <= max;
}
