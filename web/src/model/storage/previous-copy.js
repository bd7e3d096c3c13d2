// The previous copy: the document that was open before the last open, so that `recover` can
// bring it back (and two uses of `recover` swap back and forth).
import { PREVIOUS_KEY } from "./keys.js";
import { readText, writeConfirmed } from "./confirmed-write.js";
import { hasContent } from "./content.js";

/**
 * Stores `doc` as the previous copy when it has content. An empty document (or one holding only
 * the scale figure) leaves the stored copy alone: replacing a real project by an empty one would
 * lose it.
 * @returns {{written: boolean, needed: boolean, reason?: string}} `needed` false: nothing to keep
 */
export function writePreviousCopy(storage, doc) {
  if (!hasContent(doc)) return { written: false, needed: false };
  let text;
  try {
    text = JSON.stringify(doc);
  } catch {
    return { written: false, needed: true, reason: "serialize" };
  }
  const result = writeConfirmed(storage, PREVIOUS_KEY, text);
  return result.ok ? { written: true, needed: true } : { written: false, needed: true, reason: result.reason };
}

/**
 * The previous copy as parsed JSON (not yet validated), or null when there is none. Text that
 * does not parse fails with a message for the user; the parser's own goes to the console.
 */
export function readPreviousCopy(storage) {
  const text = readText(storage, PREVIOUS_KEY);
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch (err) {
    console.warn(err);
    throw new Error("La copia anterior está dañada y no se puede abrir.", { cause: err });
  }
}
