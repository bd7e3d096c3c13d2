import assert from "node:assert/strict";
import { test } from "node:test";
import { keyAction } from "../../../web/src/shell/key-actions.js";

const idle = { dialogOpen: false, inField: false, tool: "select", walking: false, pushPull: false };

test("keyboard rules decide by key, focus and what the editor is doing", () => {
  const rows = [
    // [event, context overrides, expected]
    [{ key: "Escape" }, { dialogOpen: true, inField: true }, { kind: "escape" }],
    [{ key: "Escape", isComposing: true }, {}, null],
    [{ key: "F8" }, {}, { kind: "ortho" }],
    [{ key: "F8", repeat: true }, {}, null],
    [{ key: "F8", ctrlKey: true }, {}, null],
    [{ key: "F8" }, { dialogOpen: true }, null],
    [{ key: "z", ctrlKey: true }, {}, { kind: "command", name: "undo" }],
    [{ key: "Z", ctrlKey: true, shiftKey: true }, {}, { kind: "command", name: "redo" }],
    [{ key: "y", metaKey: true }, {}, { kind: "command", name: "redo" }],
    [{ key: "z", ctrlKey: true }, { inField: true }, null],
    [{ key: "s", ctrlKey: true }, { inField: true }, { kind: "command", name: "save" }],
    [{ key: "S", ctrlKey: true, shiftKey: true }, {}, { kind: "command", name: "save" }],
    [{ key: "Enter" }, { dialogOpen: true, inField: true }, { kind: "dialog-submit" }],
    [{ key: "Enter" }, { dialogOpen: true, inField: true, multiLine: true }, null],
    [{ key: "Enter" }, { dialogOpen: true, onButton: true }, null],
    [
      { key: "Enter" },
      { inField: true, fieldId: "apply-properties" },
      { kind: "field-enter", name: "apply-properties" },
    ],
    [{ key: "Enter" }, { inField: true }, null],
    [{ key: "Enter" }, { onButton: true }, null],
    [{ key: "Enter" }, {}, { kind: "finish" }],
    [{ key: "Delete" }, {}, { kind: "command", name: "delete" }],
    [{ key: "Backspace" }, {}, { kind: "command", name: "delete" }],
    [{ key: "Backspace" }, { inField: true }, null],
    [{ key: "Delete" }, { dialogOpen: true }, null],
    [{ key: "r" }, {}, { kind: "tool", tool: "rect" }],
    [{ key: "R" }, { inField: true }, null],
    [{ key: "r" }, { dialogOpen: true }, null],
    [{ key: "r", altKey: true }, {}, null],
    [{ key: "R", shiftKey: true }, {}, null],
    [{ key: " " }, {}, { kind: "tool", tool: "select" }],
    [{ key: " " }, { onButton: true }, null],
    [{ key: "h" }, {}, { kind: "tool", tool: "pan" }],
    [{ key: "h", ctrlKey: true }, {}, null],
    [{ key: "s" }, {}, { kind: "tool", tool: "scale" }],
    [{ key: "s" }, { walking: true }, { kind: "walk", walk: [-1, 0] }],
    [{ key: "S", shiftKey: true }, { walking: true }, { kind: "walk", walk: [-1, 0] }],
    [{ key: "ArrowLeft" }, { walking: true }, { kind: "walk", walk: [0, -1] }],
    [{ key: "ArrowLeft" }, {}, null],
    [{ key: "5" }, { pushPull: true }, { kind: "push-pull-entry", text: "5" }],
    [{ key: "," }, { pushPull: true }, { kind: "push-pull-entry", text: "," }],
    [{ key: "5" }, { pushPull: true, inField: true }, null],
    [{ key: "x" }, {}, null],
  ];
  for (const [event, overrides, expected] of rows) {
    assert.deepEqual(keyAction(event, { ...idle, ...overrides }), expected, JSON.stringify([event, overrides]));
  }
});
