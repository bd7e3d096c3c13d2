// The 2D drawing as the live link reads it on every cycle: the JSON text of its entity list (part
// of the drawing signature) and its edits as a packet. Both derive from the whole list, which on a
// large drawing costs more than the rest of a cycle, so what the drawing core offers is used to
// keep them: the text per drawing revision (every change of the drawing moves it), and the text
// and the edits of each record per frozen record copy (a copy stays the same object while its
// record is unchanged). An interface that offers neither is read afresh each time.
import { cadChanges70, createCadChangeReader } from "./cad-edits.js";

const textOf = (value) => (value !== null && typeof value === "object" ? JSON.stringify(value) : "null");

/**
 * @param {object} api  the 2D extension interface: getObjects, and when the core offers them
 *   getRevision and getRecordCopies
 */
export function createDrawingReader(api) {
  const hasRevision = typeof api.getRevision === "function";
  const hasCopies = typeof api.getRecordCopies === "function";
  const texts = new WeakMap(); // frozen record copy → its JSON text
  const readChanges = createCadChangeReader();
  let kept = null; // {revision, text}: the list's text at that revision
  let signed = null; // {objects, state, text}: the last signature and the texts it was made of

  function listText() {
    const copies = api.getRecordCopies();
    const parts = new Array(copies.length);
    for (let i = 0; i < copies.length; i++) {
      const copy = copies[i];
      // as JSON writes an array: anything that is not a record stands as null
      if (copy === null || typeof copy !== "object") {
        parts[i] = textOf(copy);
        continue;
      }
      let text = texts.get(copy);
      if (text === undefined) texts.set(copy, (text = JSON.stringify(copy)));
      parts[i] = text;
    }
    return "[" + parts.join(",") + "]";
  }

  return {
    /** JSON text of the entity list, exactly as `JSON.stringify(api.getObjects())` writes it. */
    objectsText() {
      const revision = hasRevision ? api.getRevision() : null;
      if (revision !== null && kept !== null && kept.revision === revision) return kept.text;
      const text = hasCopies ? listText() : JSON.stringify(api.getObjects());
      if (revision !== null) kept = { revision, text };
      return text;
    },

    /**
     * The drawing signature: the JSON text of `{objects, state}`. While neither changes the same
     * string is handed out again, so comparing it with itself costs nothing (two equal strings
     * of megabytes built apart are compared character by character).
     */
    signature(state) {
      const stateText = JSON.stringify(state);
      const objects = this.objectsText();
      if (signed !== null && signed.objects === objects && signed.state === stateText) return signed.text;
      const head = '{"objects":' + objects;
      const text = stateText === undefined ? head + "}" : head + ',"state":' + stateText + "}";
      signed = { objects, state: stateText, text };
      return text;
    },

    /** `cadChanges70` of the drawing as it is now. */
    changes(projectId, baseline) {
      if (!hasCopies) return cadChanges70(api.getObjects(), projectId, baseline);
      return readChanges(api.getRecordCopies(), projectId, baseline);
    },

    /** The entity list to compute from: the frozen copies where the core offers them. */
    entities: () => (hasCopies ? api.getRecordCopies() : api.getObjects()),
  };
}
