// JSON copies and JSON text lengths of the live channel's messages, worked out without writing the
// JSON text of the strings they carry near the top. A drawing signature is megabytes of text that
// would otherwise be escaped and unescaped on every copy and every size check of every message,
// only to give back the same string: the JSON copy of a string is the string itself.
//
// Both functions answer as JSON.stringify/JSON.parse would, and fall back to them whole wherever
// the levels walked are not plain: a toJSON there, a "__proto__" member, a boxed primitive. (Below
// those levels JSON itself runs, so a toJSON there is called with an empty key instead of its
// member's name; no record of either editor has one.)

// Levels of records walked by hand: message → args or value → members. The walk is that shallow,
// so a cycle always leads into JSON itself, which refuses it as it would the whole message.
const WALK_DEPTH = 3;

const isPlain = (v) =>
  v !== null &&
  typeof v === "object" &&
  typeof v.toJSON !== "function" &&
  !(v instanceof String) &&
  !(v instanceof Number) &&
  !(v instanceof Boolean);
const omitted = (v) => v === undefined || typeof v === "function" || typeof v === "symbol";

class NotPlain extends Error {}

/** The length of `JSON.stringify(s)` for a string, counted without writing it. */
export function quotedLength(s) {
  let n = s.length + 2;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c >= 0x20 && c !== 0x22 && c !== 0x5c && (c < 0xd800 || c > 0xdfff)) continue;
    if (c === 0x22 || c === 0x5c || c === 8 || c === 9 || c === 10 || c === 12 || c === 13) n += 1;
    else if (c < 0x20) n += 5;
    else if (c <= 0xdbff && i + 1 < s.length) {
      const d = s.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) i++;
      else n += 5; // a lone high surrogate is written as \uXXXX
    } else n += 5;
  }
  return n;
}

function walkLength(value, depth) {
  if (typeof value === "string") return quotedLength(value);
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
      const len = omitted(item) ? 4 : walkLength(item, depth - 1);
      n += len + (members++ ? 1 : 0);
    }
  } else {
    for (const key of Object.keys(value)) {
      const item = value[key];
      if (omitted(item)) continue;
      if (isPlain(item) === false && item !== null && typeof item === "object") throw new NotPlain();
      const len = walkLength(item, depth - 1);
      if (len < 0) continue;
      n += quotedLength(key) + 1 + len + (members++ ? 1 : 0);
    }
  }
  return n;
}

/**
 * The length of `JSON.stringify(value)`, or -1 when JSON writes nothing for it; throws as
 * JSON.stringify throws (a cycle, a BigInt).
 */
export function jsonLength(value) {
  try {
    return walkLength(value, WALK_DEPTH);
  } catch (err) {
    if (!(err instanceof NotPlain)) throw err;
    const text = JSON.stringify(value);
    return text === undefined ? -1 : text.length;
  }
}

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
