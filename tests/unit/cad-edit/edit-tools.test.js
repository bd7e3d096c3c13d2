import test from "node:test";
import assert from "node:assert/strict";
import { createEditDriver, line } from "./edit-driver.js";
import { CIRCLE_CHORDS } from "../../../web/ulmacad/editor/src/core/entity-geometry.js";

const P = (x, y) => ({ x, y });
const near = (a, b, msg, eps = 1e-9) =>
  assert.ok(
    Math.abs(a.x - b.x) < eps && Math.abs(a.y - b.y) < eps,
    `${msg}: ${JSON.stringify(a)} ≠ ${JSON.stringify(b)}`,
  );

test("quick trim: the middle span leaves two lines, an end span leaves one; one undo step each", () => {
  const rows = [
    {
      click: [5, 0],
      left: [
        [0, 0, 3, 0],
        [7, 0, 10, 0],
      ],
    },
    { click: [1, 0], left: [[3, 0, 10, 0]] },
    { click: [9, 0], left: [[0, 0, 7, 0]] },
  ];
  for (const r of rows) {
    const d = createEditDriver({
      objects: [line(0, 0, 10, 0, { color: "#ff0000" }), line(3, -2, 3, 2), line(7, -2, 7, 2)],
    });
    d.run(["TR", r.click]);
    const lines = d.objects.filter((e) => e.a.y === 0 && e.b.y === 0);
    assert.deepEqual(
      lines.map((e) => [e.a.x, e.a.y, e.b.x, e.b.y]),
      r.left,
      `click at ${r.click}`,
    );
    assert.ok(
      lines.every((e) => e.color === "#ff0000"),
      "the pieces keep the line's fields",
    );
    assert.equal(d.status, "Tramo recortado · toca otro tramo o pulsa Esc");
    assert.equal(d.core.history.undo.length, 1);
    d.core.undo();
    assert.equal(d.objects.length, 3);
  }
});

test("trim refusals change nothing", () => {
  const rows = [
    { objects: [line(0, 0, 10, 0)], click: [5, 0], status: "No hay un borde de corte que cruce esta línea" },
    {
      objects: [line(0, 0, 10, 0), line(5, -1, 5, 1)],
      click: [5, 0],
      status: "Toca un tramo, no exactamente la intersección",
    },
    {
      objects: [{ type: "circle", a: P(0, 0), b: P(2, 0) }, line(0, -3, 0, 3)],
      click: [2, 0],
      status: "RECORTAR rápido admite líneas; otras entidades aún no son compatibles",
    },
    { objects: [line(0, 0, 10, 0)], click: [50, 50], status: "Toca el tramo que deseas modificar" },
    // a line that only touches the cutting edge at its own end is not cut
    {
      objects: [line(0, 0, 10, 0), line(10, -1, 10, 1)],
      click: [5, 0],
      status: "No hay un borde de corte que cruce esta línea",
    },
  ];
  for (const r of rows) {
    const d = createEditDriver({ objects: r.objects });
    const before = JSON.stringify(d.objects);
    d.run(["TR", r.click]);
    assert.equal(d.core.status, r.status);
    assert.equal(JSON.stringify(d.objects), before);
    assert.equal(d.core.history.undo.length, 0);
  }
});

test("trim with chosen edges cuts only at those edges", () => {
  const d = createEditDriver({ objects: [line(0, 0, 10, 0), line(3, -2, 3, 2), line(7, -2, 7, 2)] });
  d.run(["TR", "B", [7, 1.5], "ENTER"]);
  assert.equal(d.core.status, "TRIM: toca el tramo que deseas quitar");
  d.run([[5, 0]]);
  const horizontal = d.objects.filter((e) => e.a.y === 0 && e.b.y === 0);
  // the only edge is at x = 7: the span from the start to it goes
  assert.deepEqual(
    horizontal.map((e) => [e.a.x, e.b.x]),
    [[7, 10]],
  );
  const e = createEditDriver({ objects: [line(0, 0, 10, 0)] });
  e.run(["TR", "B", "ENTER"]);
  assert.equal(e.core.status, "TRIM rápido: todos los bordes visibles");
});

test("extend stops at the first chord of a circle's 72-chord outline", () => {
  const d = createEditDriver({ objects: [line(-10, 0.5, -6, 0.5), { type: "circle", a: P(0, 0), b: P(3, 0) }] });
  d.run(["EX", [-6.2, 0.5]]);
  assert.equal(d.status, "EXTEND aplicado");
  // the chord of the 72-gon crossing y = 0.5 on the left side
  const step = (2 * Math.PI) / CIRCLE_CHORDS;
  let x = null;
  for (let k = 0; k < CIRCLE_CHORDS; k++) {
    const p = P(3 * Math.cos(k * step), 3 * Math.sin(k * step));
    const q = P(3 * Math.cos((k + 1) * step), 3 * Math.sin((k + 1) * step));
    if ((p.y - 0.5) * (q.y - 0.5) <= 0 && p.x < 0) x = p.x + ((0.5 - p.y) / (q.y - p.y)) * (q.x - p.x);
  }
  near(d.objects[0].b, P(x, 0.5), "end on the chord");
  assert.ok(Math.abs(Math.hypot(x, 0.5) - 3) > 1e-6, "a chord, not the true circle");
  const e = createEditDriver({ objects: [line(0, 0, 1, 0), line(5, 5, 6, 5)] });
  e.run(["EX", [0.9, 0]]);
  assert.equal(e.core.status, "No se encontró una intersección compatible");
  assert.equal(e.core.history.undo.length, 0);
});

test("Shift + click in trim extends instead", () => {
  const d = createEditDriver({ objects: [line(0, 0, 4, 0), line(6, -1, 6, 1)] });
  d.session.setTool("trim");
  d.session.pointerDown({ x: 3.9, y: 0, button: 0, shiftKey: true });
  near(d.objects[0].b, P(6, 0), "extended to the edge");
});

test("fillet with radius 1: the lines of the example and the exact arc, one undo step", () => {
  const d = createEditDriver({ objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)] });
  d.answer("1");
  d.run(["F", [5, 0], [0, 5]]);
  assert.equal(d.status, "Empalme aplicado");
  near(d.objects[0].a, P(1, 0), "first line start");
  near(d.objects[0].b, P(10, 0), "first line end");
  near(d.objects[1].a, P(0, 1), "second line start");
  const arc = d.objects[2];
  assert.equal(arc.type, "arc");
  near(arc.pts[0], P(1, 0), "arc start");
  near(arc.pts[1], P(1 - Math.SQRT1_2, 1 - Math.SQRT1_2), "arc middle");
  near(arc.pts[2], P(0, 1), "arc end");
  for (const p of arc.pts) assert.ok(Math.abs(Math.hypot(p.x - 1, p.y - 1) - 1) < 1e-12, "centred at (1, 1)");
  assert.equal(d.core.history.undo.length, 1);
  assert.deepEqual(d.core.selectedItems(), [0, 1]);
});

test("fillet and chamfer refusals: parallel lines, same line, bad radius, cancelled prompt", () => {
  const rows = [
    {
      objects: [line(0, 0, 10, 0), line(0, 2, 10, 2)],
      clicks: [
        [5, 0],
        [5, 2],
      ],
      answer: "1",
      status: "No se puede empalmar: comprueba las líneas y el radio",
    },
    {
      objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)],
      clicks: [
        [5, 0],
        [0, 5],
      ],
      answer: "20",
      status: "No se puede empalmar: comprueba las líneas y el radio",
    },
    {
      objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)],
      clicks: [
        [5, 0],
        [0, 5],
      ],
      answer: "-1",
      status: "Introduce un radio válido",
    },
    {
      objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)],
      clicks: [
        [5, 0],
        [0, 5],
      ],
      answer: " ",
      status: "Introduce un radio válido",
    },
    {
      objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)],
      clicks: [
        [5, 0],
        [6, 0],
      ],
      answer: "1",
      status: "Selecciona otra línea",
    },
    {
      objects: [line(0, 0, 10, 0), { type: "circle", a: P(0, 5), b: P(1, 5) }],
      clicks: [
        [5, 0],
        [1, 5],
      ],
      answer: "1",
      status: "Empalme: selecciona una línea",
    },
    {
      objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)],
      clicks: [
        [5, 0],
        [0, 5],
      ],
      answer: null,
      status: "Empalme: selecciona la segunda línea",
    },
  ];
  for (const r of rows) {
    const d = createEditDriver({ objects: r.objects });
    const before = JSON.stringify(d.objects);
    d.answer(r.answer);
    d.run(["F", ...r.clicks]);
    assert.equal(d.core.status, r.status, JSON.stringify(r.clicks) + r.answer);
    assert.equal(JSON.stringify(d.objects), before);
    assert.equal(d.core.history.undo.length, 0);
  }
});

test("chamfer with one and two distances; radius 0 fillet makes a sharp corner", () => {
  const d = createEditDriver({ objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)] });
  d.answer("1;2");
  d.run(["CHA", [5, 0], [0, 5]]);
  assert.equal(d.status, "CHAFLÁN aplicado");
  near(d.objects[2].a, P(1, 0), "chamfer start");
  near(d.objects[2].b, P(0, 2), "chamfer end");
  assert.deepEqual(d.core.selectedItems(), [0, 1, 2]);
  const bad = createEditDriver({ objects: [line(0, 0, 10, 0), line(0, 0, 0, 10)] });
  bad.answer("1,2,3");
  bad.run(["CHA", [5, 0], [0, 5]]);
  assert.equal(bad.core.status, "Introduce una o dos distancias positivas");
  const sharp = createEditDriver({ objects: [line(1, 0, 10, 0), line(0, 2, 0, 10)] });
  sharp.answer("0");
  sharp.run(["F", [5, 0], [0, 5]]);
  near(sharp.objects[0].a, P(0, 0), "to the corner");
  near(sharp.objects[1].a, P(0, 0), "to the corner");
  assert.equal(sharp.objects.length, 2);
});

test("offset: line side, circle inside and outside, rectangle shrink refusal, other kinds refused", () => {
  const rows = [
    { e: line(0, 0, 10, 0), side: [5, -3], check: (o) => near(o.a, P(0, -2), "below") },
    { e: line(0, 0, 10, 0), side: [5, 0], check: (o) => near(o.a, P(0, 2), "on the line counts as left") },
    {
      e: { type: "circle", a: P(0, 0), b: P(0, 5) },
      side: [1, 0],
      check: (o) => near(o.b, P(3, 0), "inside, b at +x"),
    },
    { e: { type: "circle", a: P(0, 0), b: P(0, 5) }, side: [9, 0], check: (o) => near(o.b, P(7, 0), "outside") },
    { e: { type: "rect", a: P(0, 0), b: P(10, 6) }, side: [20, 3], check: (o) => near(o.b, P(12, 8), "grown") },
    {
      e: { type: "rect", a: P(0, 0), b: P(10, 3) },
      side: [5, 1.5],
      status: "El desfase dejaría un rectángulo no válido",
    },
    {
      e: { type: "circle", a: P(0, 0), b: P(0, 1.5) },
      side: [0.1, 0],
      status: "El desfase dejaría un radio no válido",
    },
    {
      e: { type: "ellipse", a: P(0, 0), b: P(4, 2) },
      side: [9, 0],
      status: "OFFSET disponible para líneas, círculos y rectángulos",
    },
  ];
  for (const r of rows) {
    const d = createEditDriver({ objects: [r.e] });
    const pick =
      r.e.type === "line"
        ? [5, 0]
        : r.e.type === "rect"
          ? [r.e.b.x, 1]
          : r.e.type === "ellipse"
            ? [4, 0]
            : [0, r.e.b.y];
    d.run(["O 2", pick, r.side]);
    if (r.status) {
      assert.equal(d.core.status, r.status);
      assert.equal(d.objects.length, 1);
      assert.equal(d.core.history.undo.length, 0);
    } else {
      assert.equal(d.objects.length, 2);
      assert.equal(d.status, "OFFSET creado · selecciona otro objeto o Esc para terminar");
      r.check(d.objects[1]);
    }
  }
  const d = createEditDriver({ objects: [] });
  d.type("O -1");
  assert.equal(d.core.status, "OFFSET: ingresa una distancia positiva");
  assert.equal(d.state.tool, "offset");
});

test("explode: groups lose their id, polylines become lines in place, locked groups stay", () => {
  const g = { groupId: "bloque-1" };
  const d = createEditDriver({
    objects: [
      line(0, 0, 1, 0, g),
      line(0, 1, 1, 1, g),
      { type: "poly", pts: [P(0, 5), P(1, 5), P(1, 6)], color: "#00ff00" },
      line(9, 9, 10, 9),
    ],
  });
  d.core.selectExactly([0, 1, 2]);
  d.type("X");
  assert.equal(d.core.status, "EXPLODE aplicado · usa Deshacer para recuperar");
  assert.equal(d.objects.length, 5);
  assert.ok(d.objects.every((e) => e.groupId === undefined));
  assert.deepEqual(
    d.objects.slice(2, 4).map((e) => [e.type, e.color]),
    [
      ["line", "#00ff00"],
      ["line", "#00ff00"],
    ],
  );
  assert.equal(d.objects[4].a.x, 9, "order kept: the lines stand where the polyline stood");
  d.core.undo();
  assert.equal(d.objects.length, 4);

  const locked = createEditDriver({ objects: [line(0, 0, 1, 0, g), line(0, 1, 1, 1, { ...g, layer: "Muros" })] });
  locked.core.layers.lockedLayers.add("Muros");
  locked.run(["X", [0.5, 0]]);
  assert.equal(locked.core.status, "EXPLODE: selecciona bloques, polilíneas, polígonos o rectángulos desbloqueados");
  assert.equal(locked.objects[0].groupId, "bloque-1");
});

test("offset waits for its distance in the panel: typed value, Enter, then object and side", () => {
  const d = createEditDriver({ objects: [line(0, 0, 10, 0)] });
  d.type("O");
  assert.equal(d.core.status, "OFFSET: escribe distancia y pulsa Enter");
  assert.equal(d.session.dynamic().mode, "offset");
  d.state.dyn.values[0] = "1.5";
  d.state.dyn.typed[0] = true;
  d.enter();
  assert.equal(d.core.status, "OFFSET 1.5 m · selecciona el objeto");
  d.run([
    [5, 0],
    [5, 4],
  ]);
  near(d.objects[1].a, P(0, 1.5), "at the typed distance");
  d.type("O");
  d.enter();
  assert.equal(d.core.status, "OFFSET 1.5 m · selecciona el objeto", "Enter keeps the current distance");
});
