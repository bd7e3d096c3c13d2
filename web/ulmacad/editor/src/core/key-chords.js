// Keyboard chords bound to actions. A chord is written "Ctrl+Shift+Z", "Delete", "F12": modifiers
// in the order Ctrl, Alt, Shift, Meta, then the key (letters upper case). Ctrl also matches the
// Meta key so the same bindings serve Mac keyboards.

/** The chord of a keyboard event. */
export function chordOf(event) {
  let key = event.key;
  if (key === " ") key = "Space";
  else if (key && key.length === 1) key = key.toUpperCase();
  const parts = [];
  if (event.ctrlKey || event.metaKey) parts.push("Ctrl");
  if (event.altKey) parts.push("Alt");
  if (event.shiftKey && (key.length > 1 || parts.length)) parts.push("Shift");
  parts.push(key);
  return parts.join("+");
}

export function createKeyBindings() {
  const bindings = new Map();
  return {
    /**
     * Binds a chord. `options.inEmptyField`: also when the focus is in an empty text field (undo
     * and redo work from an empty command line). A later binding of a chord replaces the former.
     */
    bind(chord, action, options = {}) {
      bindings.set(chord, { action, inEmptyField: !!options.inEmptyField });
    },
    unbind(chord) {
      bindings.delete(chord);
    },
    lookup(chord) {
      return bindings.get(chord);
    },
  };
}
