import assert from "node:assert/strict";
import { test } from "node:test";
import { emptyProjectHint } from "../../../web/src/shell/project-commands.js";

test("the empty-project hint names only tabs that hold a registered modelling tool", () => {
  const cases = [
    [["select", "pan", "orbit", "look"], "Proyecto vacío. Abre el ejemplo o un archivo desde Proyecto"],
    [
      ["select", "look", "section05", "cut31", "sheet18"],
      "Proyecto vacío. Abre el ejemplo o un archivo desde Proyecto",
    ],
    [["select", "pan", "wall"], "Elige una herramienta en Planos o BIM."],
    [["select", "line", "slab"], "Elige una herramienta en Dibujar, Planos o BIM."],
    [["slab"], "Elige una herramienta en BIM."],
  ];
  for (const [registered, expected] of cases) {
    const hint = emptyProjectHint((id) => registered.includes(id));
    assert.ok(hint.startsWith(expected), `${registered}: ${hint}`);
  }
});
