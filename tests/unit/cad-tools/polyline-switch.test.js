import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";

const P = (x, y) => ({ x, y });
const earlier = { type: "line", a: P(-5, -5), b: P(-4, -5) };
const TRIANGLE = [P(0, 0), P(4, 0), P(4, 3)];

test("C o CLOSE con tres vértices o más cierra la polilínea; con menos, C es el círculo", () => {
  const rows = [
    // word, vertices, record expected, tool after, status after
    ["C", TRIANGLE, { type: "polygon", pts: TRIANGLE }, "select", "Polilínea cerrada · Enter o espacio para repetir"],
    [
      "close",
      TRIANGLE,
      { type: "polygon", pts: TRIANGLE },
      "select",
      "Polilínea cerrada · Enter o espacio para repetir",
    ],
    ["c", [...TRIANGLE, P(0, 0)], { type: "polygon", pts: TRIANGLE }, "select", null],
    ["C", TRIANGLE.slice(0, 2), { type: "poly", pts: TRIANGLE.slice(0, 2) }, "circle", "Polilínea terminada"],
    ["C", TRIANGLE.slice(0, 1), null, "circle", null],
  ];
  for (const [word, vertices, record, tool, status] of rows) {
    const label = `${word} tras ${vertices.length} vértices`;
    const d = createDriver({ objects: [earlier] });
    d.run(["PL", ...vertices.map((p) => [p.x, p.y])]);
    const steps = d.core.history.undo.length;
    d.type(word);
    assert.equal(d.state.tool, tool, label);
    if (status) assert.equal(d.status, status, label);
    if (record) {
      assert.equal(d.objects.length, 2, label);
      const { type, pts } = d.objects[1];
      assert.deepEqual({ type, pts }, record, label);
      assert.equal(d.core.history.undo.length, steps + 1, `${label}: un paso de deshacer`);
      assert.deepEqual(d.stored()[1].pts, record.pts, `${label}: guardado`);
    } else assert.deepEqual(d.objects, [earlier], label);
    const repeated = tool === "circle" ? "C" : "PL";
    assert.equal(d.state.lastCommand, repeated, `${label}: cerrar es una opción, no el último comando`);
  }
});

test("CLOSE con dos vértices se rechaza y la polilínea sigue abierta", () => {
  const d = createDriver();
  d.run(["PL", [0, 0], [4, 0], "CLOSE"]);
  assert.equal(d.status, "Cerrar: la polilínea necesita al menos tres vértices");
  assert.equal(d.state.tool, "poly");
  assert.deepEqual(d.tool.points, [P(0, 0), P(4, 0)]);
  assert.equal(d.objects.length, 0);
});

test("cambiar de herramienta con dos vértices o más termina la polilínea primero, en un paso de deshacer", () => {
  const switches = [
    ["L", (d) => d.type("L"), "line"],
    ["botón Rectángulo", (d) => d.session.setTool("rect"), "rect"],
    ["API de módulos", (d) => d.api().startDrawingTool("arc"), "arc"],
    ["PL otra vez", (d) => d.type("PL"), "poly"],
  ];
  for (const [name, act, tool] of switches) {
    const d = createDriver({ objects: [earlier] });
    d.run(["PL", [0, 0], [4, 0], [4, 3]]);
    act(d);
    assert.equal(d.state.tool, tool, name);
    assert.deepEqual(d.session.toolState("poly").points, [], name);
    assert.deepEqual(d.objects[1].pts, TRIANGLE, name);
    assert.equal(d.objects[1].type, "poly", name);
    d.type("U");
    assert.deepEqual(d.objects, [earlier], `${name}: un solo deshacer quita la polilínea entera`);
  }
});

test("Escape sigue descartando la polilínea, y una capa bloqueada impide el cambio sin perder vértices", () => {
  const d = createDriver();
  d.run(["PL", [0, 0], [4, 0], [4, 3], "ESC"]);
  assert.equal(d.objects.length, 0);

  const locked = createDriver();
  locked.run(["PL", [0, 0], [4, 0]]);
  locked.core.toggleLayerLocked("General");
  locked.type("L");
  assert.equal(locked.status, "La capa actual está bloqueada");
  assert.equal(locked.state.tool, "poly");
  assert.deepEqual(locked.tool.points, [P(0, 0), P(4, 0)]);
  assert.equal(locked.objects.length, 0);
});

test("U durante una polilínea quita su último vértice, no una entidad anterior", () => {
  const d = createDriver({ objects: [earlier] });
  d.run(["PL", [0, 0], [4, 0], [4, 3]]);
  const steps = d.core.history.undo.length;
  d.type("U");
  assert.deepEqual(d.tool.points, [P(0, 0), P(4, 0)]);
  assert.equal(d.status, "Vértice deshecho · quedan 2 · Enter para terminar");
  assert.deepEqual(d.objects, [earlier]);
  assert.equal(d.core.history.undo.length, steps, "el historial del dibujo no se tocó");
  d.run(["UNDO", "u"]);
  assert.deepEqual(d.tool.points, []);
  assert.equal(d.status, "Vértice deshecho · indica el primer punto");
  assert.equal(d.state.tool, "poly");
  assert.deepEqual(d.objects, [earlier]);
  d.run([[1, 1], [2, 1], "ENTER"]);
  assert.deepEqual(d.objects[1].pts, [P(1, 1), P(2, 1)], "la polilínea sigue desde donde quedó");
  d.type("U");
  assert.deepEqual(d.objects, [earlier], "sin polilínea en curso, U deshace el último cambio");
});
