import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";
import { HELP_GROUPS } from "../../../web/ulmacad/editor/src/commands/help-dialog.js";

const COMMAND_ROW = /^[A-Z][A-Z0-9]*(?: [A-Z]+)?(?: \/ [A-Z][A-Z0-9]*)*$/;

test("la hoja de atajos nombra solo comandos que el editor reconoce", () => {
  const words = HELP_GROUPS.flatMap(([, rows]) => rows.map(([keys]) => keys)).filter((k) => COMMAND_ROW.test(k));
  assert.ok(words.length >= 20, `filas de comandos: ${words.length}`);
  for (const row of words) {
    for (const text of row.split(" / ")) {
      const d = createDriver({ objects: [{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 0 } }] });
      d.type("V").type(text);
      assert.doesNotMatch(d.status, /^Comando no reconocido/, text);
    }
  }
  const listed = new Set(words.flatMap((row) => row.split(" / ")));
  for (const missing of ["C3DTIN"]) {
    assert.equal(listed.has(missing), false, `${missing} todavía no existe`);
  }
});
