import assert from "node:assert/strict";
import { test } from "node:test";
import { isLiveMessage } from "../../../web/common/live-message.js";

const token = "a".repeat(48);
const base = { protocol: "korvadelo-live/1", token, id: "1" };

test("mensajes del canal: forma aceptada y rechazada", () => {
  const rows = [
    [{ ...base, kind: "request", method: "snapshot", args: { projectId: "p" } }, true],
    [{ ...base, kind: "result", ok: true, value: null }, true],
    [{ ...base, kind: "result", ok: false, error: "fallo" }, true],
    [{ ...base, kind: "result", ok: false, error: "x".repeat(1001) }, false],
    [{ ...base, kind: "request", method: "borrar", args: {} }, false],
    [{ ...base, protocol: "korvadelo-live/2", kind: "result", ok: true }, false],
    [{ ...base, token: "corto", kind: "result", ok: true }, false],
    [{ ...base, id: "", kind: "result", ok: true }, false],
    [{ ...base, id: "1".repeat(33), kind: "result", ok: true }, false],
    [null, false],
    [[], false],
  ];
  for (const [message, expected] of rows) assert.equal(isLiveMessage(message), expected, JSON.stringify(message));
});

test("mensajes del canal: otro token no se acepta", () => {
  const message = { ...base, kind: "result", ok: true };
  assert.equal(isLiveMessage(message, token), true);
  assert.equal(isLiveMessage(message, "b".repeat(48)), false);
});
