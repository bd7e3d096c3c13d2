import assert from "node:assert/strict";
import { test } from "node:test";
import { canvasKeys as canvas } from "./canvas-keys.js";

const P = (x, y) => ({ x, y });

test("Z E escrito en el lienzo encuadra el dibujo y no borra la selección", () => {
  const { d, field, type } = canvas({ objects: [{ type: "line", a: P(100, 100), b: P(110, 100) }] });
  type("L");
  type(" ");
  d.run([
    [0, 0],
    [2, 0],
  ]);
  assert.deepEqual(d.core.selectedItems(), [1], "la línea nueva queda seleccionada");
  type("Z E");
  assert.equal(field.value, "Z E", "el espacio tras Z separa su parámetro");
  type(" ");
  assert.equal(d.objects.length, 2, "nada se borró");
  assert.equal(field.value, "");
  const centre = d.core.viewCenter();
  assert.ok(Math.abs(centre.x - 55) < 1e-9 && Math.abs(centre.y - 50) < 1e-9, "encuadre a la extensión");
  assert.equal(d.state.lastCommand, "Z E");
});

test("cada palabra que lee parámetros los sigue recogiendo tras un espacio; un espacio vacío la ejecuta", () => {
  const rows = [
    // typed (a blank is Space), command line left, what happened
    ["BG WHITE ", "", (d) => d.status === "Fondo: WHITE"],
    ["background dark ", "", (d) => d.status === "Fondo: DARK"],
    ["CANVASCOLOR ", "CANVASCOLOR ", () => true],
    ["BG  ", "", (d) => d.status === "BACKGROUND WHITE | BLACK | DARK | GRAPHITE | SLATE | BLUEGRAY"],
    ["ZOOM ", "ZOOM ", (d) => d.core.view.zoom === 35],
    ["Z  ", "", (d) => d.core.view.zoom === 35 * 1.25],
    ["zoom a ", "", (d) => d.core.view.zoom !== 35],
    ["L ", "", (d) => d.state.tool === "line"],
    ["REC ", "", (d) => d.state.tool === "rect"],
  ];
  for (const [typed, left, check] of rows) {
    const { d, field, type } = canvas({ objects: [{ type: "line", a: P(100, 0), b: P(120, 0) }] });
    d.type("V");
    type(typed);
    assert.equal(field.value, left, JSON.stringify(typed));
    assert.ok(check(d), `${JSON.stringify(typed)}: ${d.status}`);
    assert.equal(d.objects.length, 1, JSON.stringify(typed));
  }
});

test("E con espacio sigue borrando la selección; un comando de módulo no espera parámetros", () => {
  const { d, type } = canvas({ objects: [{ type: "line", a: P(0, 0), b: P(1, 0) }] });
  d.core.applySelection([0]);
  type("E ");
  assert.deepEqual(d.objects, []);

  const calls = [];
  const win = { UlmaCadCivilCommands: { BG: () => calls.push("módulo") } };
  const mod = canvas({ win });
  mod.type("BG ");
  assert.deepEqual(calls, ["módulo"], "la palabra del módulo se ejecuta con el primer espacio");
});
