import test from "node:test";
import assert from "node:assert/strict";
import { createEditDriver, line } from "./edit-driver.js";
import { arrayCopies, matchProperties, purgeScan, reorder } from "../../../web/ulmacad/editor/src/modify/utilities.js";
import { runArray, runPurge } from "../../../web/ulmacad/editor/src/tools/utility-tools.js";

const P = (x, y) => ({ x, y });

test("area: closed kinds counted, polygon holes not subtracted, others reported", () => {
  const d = createEditDriver({
    objects: [
      { type: "rect", a: P(0, 0), b: P(2, 3) },
      {
        type: "polygon",
        pts: [P(0, 0), P(4, 0), P(4, 4), P(0, 4)],
        hatchLoops: [
          [P(0, 0), P(4, 0), P(4, 4), P(0, 4)],
          [P(1, 1), P(2, 1), P(2, 2)],
        ],
      },
      line(0, 0, 1, 1),
    ],
  });
  const alerts = [];
  d.core.env.alert = (m) => alerts.push(m);
  d.core.selectExactly([0, 1, 2]);
  d.type("AREA");
  assert.equal(d.core.status, "Área total: 22.000 m² · 2 objeto(s) · 1 no compatibles");
  d.core.selectExactly([2]);
  d.type("AREA");
  assert.equal(d.core.status, "Área: selecciona un rectángulo, polígono, círculo o elipse");
});

test("draw order: front, back, forward past one, and the topmost going forward changes nothing", () => {
  const order = [0, 1, 2, 3];
  assert.deepEqual(reorder(order, new Set([1]), "front"), [0, 2, 3, 1]);
  assert.deepEqual(reorder(order, new Set([2]), "back"), [2, 0, 1, 3]);
  assert.deepEqual(reorder(order, new Set([1]), "forward"), [0, 2, 1, 3]);
  assert.deepEqual(reorder(order, new Set([1, 2]), "forward"), [0, 3, 1, 2]);
  assert.deepEqual(reorder(order, new Set([2]), "backward"), [0, 2, 1, 3]);
  assert.equal(reorder(order, new Set([3]), "forward"), null);
  const d = createEditDriver({ objects: [line(0, 0, 1, 0), line(0, 0, 1, 0), line(0, 0, 1, 0)] });
  d.core.selectExactly([2]);
  d.type("DRAWORDER ADELANTE");
  assert.equal(d.core.status, "Los objetos ya están en esa posición");
  assert.equal(d.core.history.undo.length, 0);
  d.type("DRAWORDER FONDO");
  assert.deepEqual(
    d.objects.map((e) => e.cadDrawOrder),
    [1, 2, 0],
  );
  assert.equal(d.status, "Orden de dibujo actualizado · Ctrl+Z para deshacer");
});

test("array: 3 × 4 of 100 is refused, of 2 makes 22 with fresh group ids per copy", () => {
  const many = Array.from({ length: 100 }, (_, k) => line(k, 0, k, 1));
  assert.throws(() => arrayCopies(many, { rows: 3, cols: 4, dx: 2, dy: 2 }, () => "g"), {
    message: "Crea al menos una copia y un máximo de 1000 objetos nuevos.",
  });
  const rows = [
    [{ rows: 51, cols: 1, dx: 1, dy: 1 }, "Usa entre 1 y 50 filas y columnas."],
    [{ rows: 1, cols: 1, dx: 1, dy: 1 }, "Crea al menos una copia y un máximo de 1000 objetos nuevos."],
    [
      { rows: 2, cols: 1, dx: 0, dy: 0 },
      "Indica separaciones válidas distintas de cero para las filas o columnas repetidas.",
    ],
    [
      { rows: 1, cols: 2, dx: NaN, dy: 1 },
      "Indica separaciones válidas distintas de cero para las filas o columnas repetidas.",
    ],
  ];
  for (const [values, message] of rows)
    assert.throws(() => arrayCopies([line(0, 0, 1, 0)], values, () => "g"), { message });
  const g = { groupId: "bloque-z" };
  const d = createEditDriver({ objects: [line(0, 0, 1, 0, g), line(0, 1, 1, 1, g)] });
  d.core.selectExactly([0, 1]);
  runArray(d.session, { rows: 3, cols: 4, dx: 2, dy: 3 });
  assert.equal(d.status, "Matriz creada · 22 objeto(s) nuevos");
  const copies = d.objects.slice(2);
  assert.equal(copies.length, 22);
  const ids = new Set(copies.map((e) => e.groupId));
  assert.equal(ids.size, 11, "one fresh group per copy");
  assert.ok(!ids.has("bloque-z"));
  assert.ok(
    copies.some((e) => e.a.x === 6 && e.a.y === 6),
    "row 2, column 3",
  );
  assert.equal(d.core.history.undo.length, 1);
});

test("circle annotations and the centre line", () => {
  const d = createEditDriver({
    objects: [{ type: "circle", a: P(1, 1), b: P(1, 3) }, line(0, 0, 10, 0), line(2, 4, 12, 4)],
  });
  d.core.selectExactly([0]);
  d.type("CENTERMARK");
  assert.equal(d.status, "Marcas de centro creadas: 1");
  assert.deepEqual([d.objects[3].a, d.objects[3].b], [P(0.6, 1), P(1.4, 1)]);
  assert.equal(d.objects[3].groupId, d.objects[4].groupId);
  d.core.selectExactly([0]);
  d.type("DIMDIAMETER");
  assert.equal(d.objects[6].text, "Ø4.00 m");
  assert.equal(d.objects[6].layer, "Cotas");
  d.core.selectExactly([1, 2]);
  d.type("CENTERLINE");
  assert.equal(d.status, "Eje creado entre líneas paralelas");
  const axis = d.objects.at(-1);
  assert.deepEqual([axis.a, axis.b, axis.linetype], [P(2, 2), P(10, 2), "DASHED"]);
  const e = createEditDriver({ objects: [line(0, 0, 10, 0), line(0, 4, 10, 5)] });
  e.core.selectExactly([0, 1]);
  e.type("CENTERLINE");
  assert.equal(e.core.status, "Las líneas deben ser paralelas. No se modificó el dibujo.");
  assert.equal(e.objects.length, 2);
});

test("purge: reversed duplicate lines, zero-length lines, grouped and locked entities left alone", () => {
  const objects = [
    line(0, 0, 5, 5),
    line(5, 5, 0, 0),
    line(1, 1, 1, 1),
    line(0, 0, 5, 5, { groupId: "bloque-q" }),
    line(0, 0, 5, 5, { layer: "Muros" }),
    line(0, 0, 5, 5, { layer: "Muros" }),
  ];
  const found = purgeScan(objects, (e) => e.layer !== "Muros");
  assert.deepEqual(found, { duplicates: [1], zero: [2] });
  const d = createEditDriver({ objects });
  d.core.layers.lockedLayers.add("Muros");
  assert.throws(() => runPurge(d.session, { duplicates: false, zero: false }), {
    message: "Selecciona una categoría que contenga elementos.",
  });
  runPurge(d.session, { duplicates: true, zero: true });
  assert.equal(d.status, "Limpieza: 2 objeto(s) eliminados · Ctrl+Z para deshacer");
  assert.equal(d.objects.length, 4);
});

test("match properties: a text's style onto a line copies only the common keys; absent keys are removed", () => {
  const text = { type: "text", a: P(0, 0), text: "a", layer: "Cotas", color: "#ff0000", textHeightWorld: 2 };
  const dest = { type: "line", a: P(0, 0), b: P(1, 0), color: "#00ff00", cadOpacity: 0.5, groupId: "bloque-k" };
  const out = matchProperties(text, dest);
  assert.deepEqual(out, {
    type: "line",
    a: P(0, 0),
    b: P(1, 0),
    color: "#ff0000",
    groupId: "bloque-k",
    layer: "Cotas",
  });
  const d = createEditDriver({ objects: [text, dest, line(3, 3, 4, 3, { layer: "Muros" })] });
  d.core.layers.lockedLayers.add("Muros");
  d.run(["MA", [0.1, 0.3]]);
  assert.match(d.core.status, /^MA · origen: texto en Cotas/);
  d.run([[0.5, 0]]);
  assert.equal(d.status, "MA · 1 objeto(s) igualados · selecciona otro destino · Esc para terminar");
  assert.equal(d.objects[1].layer, "Cotas");
  d.run([[9, 9]]);
  assert.equal(d.core.status, "MA: selecciona un objeto de destino · Esc para terminar");
  assert.equal(d.core.history.undo.length, 1);
});
