import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";

const STYLE = ["layer", "color", "lineweight", "linetype"];
const geometry = (e) => Object.fromEntries(Object.entries(e).filter(([k]) => !STYLE.includes(k)));
const P = (x, y) => ({ x, y });

test("cada herramienta de dibujo: resultado de una secuencia de puntos y palabras", () => {
  const hex = [
    P(4, 0),
    P(2, Math.sqrt(12)),
    P(-2, Math.sqrt(12)),
    P(-4, 0),
    P(-2, -Math.sqrt(12)),
    P(2, -Math.sqrt(12)),
  ];
  const rows = [
    // [name, script, answers, expected geometry of the new entity, status]
    ["línea por clics", ["L", [0, 0], [5, 0]], [], { type: "line", a: P(0, 0), b: P(5, 0) }, "Línea creada"],
    ["línea por coordenadas", ["LINE", "1,1", "@3,4"], [], { type: "line", a: P(1, 1), b: P(4, 5) }, "Línea creada"],
    ["línea polar", ["L", "1,1", "@5<90"], [], { type: "line", a: P(1, 1), b: P(1, 6) }, "Línea creada"],
    [
      "línea por distancia directa",
      ["L", [0, 0], { move: [3, 4] }, "10"],
      [],
      { type: "line", a: P(0, 0), b: P(6, 8) },
      "Línea de 10 m creada con ángulo del cursor",
    ],
    [
      "polilínea con Enter",
      ["PL", [0, 0], [4, 0], "@0,3", "ENTER"],
      [],
      { type: "poly", pts: [P(0, 0), P(4, 0), P(4, 3)] },
      "Polilínea terminada · Enter o espacio para repetir",
    ],
    [
      "polilínea con vértice por distancia",
      ["PLINE", [0, 0], { move: [0, 9] }, "2", "ENTER"],
      [],
      { type: "poly", pts: [P(0, 0), P(0, 2)] },
      "Polilínea terminada · Enter o espacio para repetir",
    ],
    [
      "rectángulo por esquinas",
      ["REC", [0, 0], [4, 3]],
      [],
      { type: "rect", a: P(0, 0), b: P(4, 3) },
      "Rectángulo creado",
    ],
    [
      "rectángulo 5;3 con el cursor abajo a la izquierda",
      ["RECTANG", [0, 0], { move: [-1, -1] }, "5;3"],
      [],
      { type: "rect", a: P(0, 0), b: P(-5, -3) },
      "Rectángulo creado",
    ],
    [
      "rectángulo -5;3 con el cursor a la derecha",
      ["RECTANGLE", [0, 0], { move: [2, 1] }, "-5;3"],
      [],
      { type: "rect", a: P(0, 0), b: P(-5, 3) },
      "Rectángulo creado",
    ],
    [
      "círculo por radio escrito",
      ["C", [1, 1], "2.5"],
      [],
      { type: "circle", a: P(1, 1), b: P(3.5, 1) },
      "Círculo creado",
    ],
    ["círculo por punto", ["CIRCLE", [0, 0], "@0,2"], [], { type: "circle", a: P(0, 0), b: P(0, 2) }, "Círculo creado"],
    ["elipse", ["EL", [0, 0], [4, 2]], [], { type: "ellipse", a: P(0, 0), b: P(4, 2) }, "Elipse creada"],
    ["polígono hexagonal", ["POL", [0, 0], "4,0"], [], { type: "polygon", pts: hex }, "Polígono creado"],
    [
      "arco por tres puntos",
      ["A", [-2, 0], [0, 2], [2, 0]],
      [],
      { type: "arc", pts: [P(-2, 0), P(0, 2), P(2, 0)] },
      "Arco creado",
    ],
    [
      "cota lineal",
      ["DLI", [0, 0], [3, 4]],
      [],
      { type: "dim", a: P(0, 0), b: P(3, 4), dimOffset: 0 },
      "Cota creada · 5.00 m",
    ],
    [
      "cota alineada",
      ["DAL", "0,0", "@0,2.5"],
      [],
      { type: "dimaligned", a: P(0, 0), b: P(0, 2.5), dimOffset: 0 },
      "Cota creada · 2.50 m",
    ],
    [
      "directriz con texto",
      ["LEADER", [0, 0], [2, 1]],
      ["Ver detalle"],
      { type: "leader", a: P(0, 0), b: P(2, 1), text: "Ver detalle" },
      "Directriz creada",
    ],
    [
      "directriz cancelada queda sin texto",
      ["QLEADER", [0, 0], [2, 1]],
      [null],
      { type: "leader", a: P(0, 0), b: P(2, 1), text: "" },
      "Directriz creada",
    ],
  ];
  for (const [name, script, answers, expected, status] of rows) {
    const d = createDriver();
    d.answer(...answers).run(script);
    assert.equal(d.objects.length, 1, `${name}: ${d.status}`);
    const got = geometry(d.objects[0]);
    if (expected.pts) {
      assert.equal(got.pts.length, expected.pts.length, name);
      got.pts.forEach((p, i) => assert.ok(Math.hypot(p.x - expected.pts[i].x, p.y - expected.pts[i].y) < 1e-9, name));
      got.pts = expected.pts;
    }
    assert.deepEqual(got, expected, name);
    assert.equal(d.status, status, name);
    assert.deepEqual(d.core.selectedItems(), [0], `${name}: la entidad nueva queda seleccionada`);
    assert.equal(d.core.history.undo.length, 1, `${name}: un solo paso de deshacer`);
    assert.deepEqual(d.stored(), [d.objects[0]], `${name}: guardada en el almacenamiento local`);
    d.core.undo();
    assert.deepEqual(d.objects, [], `${name}: deshacer la quita`);
  }
});

test("estilo actual y capa Cotas; texto de 0.25 m en las unidades del dibujo", () => {
  const d = createDriver({ units: "mm" });
  d.core.chooseLayer("Muros");
  d.run(["L", [0, 0], [1, 0], "DIM", [0, 0], [1000, 0]]);
  d.answer("Planta baja").run(["T", [5, 5]]);
  assert.equal(d.objects[0].layer, "Muros");
  assert.equal(d.objects[1].layer, "Cotas");
  assert.equal(d.status, "Texto creado");
  assert.deepEqual(d.objects[2], {
    type: "text",
    a: P(5, 5),
    text: "Planta baja",
    textHeightWorld: 250,
    textStyleName: "ULMACAD_ARIAL",
    textFontFile: "arial.ttf",
    textFontFamily: "Arial, Helvetica, sans-serif",
    textWidthFactor: 1,
    textStyleWidthFactor: 1,
    textFontBold: false,
    textFontItalic: false,
    layer: "Muros",
    color: "#56b7e8",
    lineweight: 0.25,
    linetype: "CONTINUOUS",
  });
});

test("rechazos: mensaje claro y el dibujo intacto", () => {
  const rows = [
    ["segundo punto igual", ["L", [1, 1], [1, 1]], [], "El segundo punto debe ser distinto al primero"],
    ["rectángulo sin alto", ["REC", [0, 0], [4, 0]], [], "Rectángulo: ancho y alto deben ser distintos de cero"],
    ["rectángulo mal escrito", ["REC", [0, 0], "5;0"], [], "Rectángulo: usa ancho;alto, por ejemplo 5;3"],
    ["polilínea de un punto", ["PL", [0, 0], "ENTER"], [], "La polilínea necesita al menos dos puntos"],
    ["distancia cero", ["L", [0, 0], { move: [1, 0] }, "0"], [], "La distancia debe ser mayor que cero"],
    ["arco alineado", ["A", [0, 0], [1, 0], [2, 0]], [], "Arco: los tres puntos no pueden estar alineados"],
    ["elipse plana", ["EL", [0, 0], [3, 0]], [], "Elipse: los dos semiejes deben ser distintos de cero"],
    ["texto vacío", ["T", [0, 0]], ["   "], "No se creó un texto vacío"],
    ["texto cancelado", ["T", [0, 0]], [null], "UlmaCAD · Motor geométrico alfa"],
    ["coordenadas malas", ["L", "3,x"], [], "Coordenadas no válidas «3,x»: usa x,y · @dx,dy · distancia<ángulo"],
    ["comando desconocido", ["ZZTOP 3"], [], "Comando no reconocido: ZZTOP"],
  ];
  for (const [name, script, answers, status] of rows) {
    const d = createDriver();
    d.answer(...answers).run(script);
    assert.equal(d.objects.length, 0, name);
    assert.equal(d.core.history.undo.length, 0, name);
    assert.deepEqual(d.stored(), [], name);
    assert.equal(d.status, status, name);
  }
});

test("capa actual bloqueada: las herramientas de dibujo no crean nada; medir sí funciona", () => {
  const d = createDriver();
  d.core.toggleLayerLocked("General");
  d.run(["L", [0, 0]]);
  assert.equal(d.status, "La capa General está bloqueada");
  assert.equal(d.tool.start, null);
  d.run(["DI", [0, 0], [3, 4]]);
  assert.equal(d.status, "Distancia: 5.000 m · ΔX 3.000 · ΔY 4.000");
  assert.equal(d.objects.length, 0);
});

test("pasos del arco, la directriz y medir", () => {
  const d = createDriver();
  d.run(["A", [0, 0]]);
  assert.equal(d.status, "Arco: marca el segundo punto");
  d.run([[1, 1]]);
  assert.equal(d.status, "Arco: marca el tercer punto");
  d.run(["ENTER"]);
  assert.equal(d.status, "Arco: marca el siguiente punto o pulsa Escape para cancelar");
  d.run(["3,0"]);
  assert.equal(d.status, "Arco creado");
  d.run(["ESC", "A", "0,0"]);
  assert.equal(d.status, "Arco: introduce el siguiente punto");

  d.run(["ESC", "LEADER", [0, 0]]);
  assert.equal(d.status, "Marca el extremo de la directriz");
  d.run(["ESC", "DI", [1, 1], { move: [1, 5] }, "3"]);
  assert.equal(d.status, "Distancia: 3.000 m · ΔX 0.000 · ΔY 3.000");
});

test("la línea sigue activa y pide un nuevo punto inicial", () => {
  const d = createDriver();
  d.run(["L", [0, 0], [1, 0], [5, 5], [6, 5]]);
  assert.equal(d.objects.length, 2);
  assert.deepEqual(geometry(d.objects[1]), { type: "line", a: P(5, 5), b: P(6, 5) });
  assert.equal(d.state.tool, "line");
});
