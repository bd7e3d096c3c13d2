import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";
import { memoryStorage } from "../cad/helpers.js";
import {
  remembersCommand,
  readMousePreferences,
} from "../../../web/ulmacad/editor/src/commands/command-preferences.js";
import { rightClickAction } from "../../../web/ulmacad/editor/src/commands/command-state.js";

test("cada alias elige su herramienta", () => {
  const rows = {
    line: ["L", "LINE", "l"],
    poly: ["PL", "PLINE", "POLYLINE"],
    rect: ["REC", "RECT", "RECTANG", "RECTANGLE"],
    circle: ["C", "CIRCLE"],
    arc: ["A", "ARC"],
    ellipse: ["EL", "ELLIPSE"],
    polygon: ["POL", "POLYGON"],
    measure: ["DI", "DIST", "DISTANCE"],
    text: ["T", "TEXT", "MTEXT"],
    leader: ["LEADER", "QLEADER"],
    dim: ["D", "DIM", "DLI", "DIMLINEAR"],
    dimaligned: ["DAL", "DIMALIGNED"],
    pan: ["P", "PAN"],
    select: ["V", "SELECT"],
  };
  for (const [tool, words] of Object.entries(rows)) {
    for (const word of words) {
      const d = createDriver();
      d.type("V").type(word);
      assert.equal(d.state.tool, tool, word);
    }
  }
});

test("qué se recuerda como último comando", () => {
  const rows = [
    ["L", true],
    ["  circle  ", true],
    ["Z E", true],
    ["F12", true],
    ["5", false],
    ["-3,4", false],
    ["+2", false],
    [".5,1", false],
    [",5", false],
    ["@3,4", false],
    ["GRID", false],
    ["ortho", false],
    ["F3", false],
    ["F10", false],
    ["DS", false],
    ["HP", false],
    ["DRAFTINGSETTINGS", false],
    ["OSNAPSETTINGS", true],
    ["", false],
  ];
  for (const [text, expected] of rows) assert.equal(remembersCommand(text), expected, text);
});

test("Enter sin nada activo repite el último comando; tras GRID repite el anterior", () => {
  const d = createDriver();
  d.run(["C", "ESC", "GRID"]);
  assert.equal(d.state.lastCommand, "C");
  assert.equal(d.storage.getItem("ulmacad-last-command"), "C");
  d.run(["ENTER"]);
  assert.equal(d.state.tool, "circle");

  const storage = memoryStorage();
  storage.setItem("ulmacad-last-command", "REC");
  const again = createDriver({ storage });
  again.run(["ESC", "ENTER"]);
  assert.equal(again.state.tool, "rect", "el último comando guardado sobrevive a la recarga");

  const none = createDriver();
  none.run(["V", "ENTER"]);
  assert.equal(none.state.tool, "select");
  none.session.state.lastCommand = "";
  none.run(["ENTER"]);
  assert.equal(none.status, "Modo SELECCIÓN");
  none.session.repeatLast();
  assert.equal(none.status, "Todavía no hay un comando anterior");
});

test("pasos de la acción Enter", () => {
  const d = createDriver();
  d.run(["L", [0, 0], "ENTER"]);
  assert.equal(d.status, "Línea terminada · Enter o espacio para repetir LÍNEA");
  assert.equal(d.state.tool, "select");
  assert.equal(d.objects.length, 0);

  d.run(["C", [0, 0], { move: [0, 3] }, "ENTER"]);
  assert.equal(d.status, "Círculo creado", "Enter con punto inicial toma el extremo de la goma");
  assert.deepEqual(d.objects[0].b, { x: 0, y: 3 });

  d.run(["ESC", "EL", [0, 0], "ENTER"]);
  assert.equal(d.status, "Indica el punto final o introduce longitud y ángulo");

  d.run(["ESC", "EL", "ENTER"]);
  assert.equal(d.status, "Comando terminado · Enter o espacio para repetir");
  assert.equal(d.state.tool, "select");

  d.run(["ESC", "REC", [0, 0], "ENTER"]);
  assert.equal(d.status, "Rectángulo: indica ancho y alto válidos");

  d.session.commandText = "L";
  d.run(["ESC", "V"]);
  d.session.commandText = "PL";
  d.enter();
  assert.equal(d.state.tool, "poly", "el texto de la línea de comandos se ejecuta");
  assert.equal(d.session.commandText, "");
});

test("Escape sale de cualquier herramienta a selección y lo limpia todo", () => {
  const lines = [0, 1, 2, 3].map((y) => ({ type: "line", a: { x: 5, y }, b: { x: 6, y } }));
  for (const [id, script] of [
    ["poly", ["PL", [0, 0], [1, 1]]],
    ["arc", ["A", [0, 0]]],
    ["rect", ["REC", [0, 0]]],
    ["circle", ["C"]],
    ["dim", ["DIM", [2, 2]]],
  ]) {
    const d = createDriver({ objects: lines });
    d.core.applySelection([3]);
    d.run(script);
    assert.equal(d.session.hasPending(), script.length > 1, id);
    d.run(["ESC"]);
    assert.equal(d.state.tool, "select");
    const tool = d.session.tools.get(id);
    assert.deepEqual(d.session.toolState(id), { ...tool.settings(), ...tool.initialState() }, `${id}: nada pendiente`);
    assert.equal(d.state.preview, null);
    assert.deepEqual(d.core.selectedItems(), []);
    assert.equal(d.status, "Comando cancelado · selección borrada");
    assert.equal(
      d.core.prompt,
      "SELECCIÓN · dos clics o arrastra · izquierda→derecha: VENTANA · derecha→izquierda: CRUCE",
    );
    assert.equal(d.objects.length, 4, "nada se creó");
  }
});

test("clic derecho: tabla de decisiones", () => {
  const modes = (rightClickMode, rightClickDuringCommand) => ({ rightClickMode, rightClickDuringCommand });
  const rows = [
    [{ ctrlKey: true }, false, modes("context", "enter"), "settings"],
    [{ shiftKey: true }, true, modes("context", "enter"), "menu"],
    [{}, true, modes("context", "enter"), "enter"],
    [{}, true, modes("repeat", "context"), "menu"],
    [{}, false, modes("repeat", "enter"), "repeat"],
    [{}, false, modes("context", "enter"), "menu"],
  ];
  for (const [mods, active, prefs, expected] of rows)
    assert.equal(rightClickAction(mods, active, prefs), expected, JSON.stringify([mods, active, prefs]));
});

test("hay un comando activo: texto en la línea, puntos pendientes o una herramienta que no es de reposo", () => {
  const rows = [
    [["V"], "", false],
    [["P"], "", false],
    [["V"], "L", true],
    [["L"], "", true],
    [["PL", [0, 0]], "", true],
    [["C", [0, 0]], "", true],
    [["L", [0, 0], "ESC"], "", false],
  ];
  for (const [script, text, expected] of rows) {
    const d = createDriver();
    d.run(script);
    d.session.commandText = text;
    assert.equal(d.session.commandActive(), expected, JSON.stringify([script, text]));
  }
});

test("preferencias del ratón: guardadas juntas y valores ajenos ignorados", () => {
  assert.deepEqual(readMousePreferences('{"mode":"repeat","active":"context"}'), {
    rightClickMode: "repeat",
    rightClickDuringCommand: "context",
  });
  assert.deepEqual(readMousePreferences('{"mode":"otro","active":7}'), {
    rightClickMode: "context",
    rightClickDuringCommand: "enter",
  });
  assert.deepEqual(readMousePreferences("{roto"), { rightClickMode: "context", rightClickDuringCommand: "enter" });
  const d = createDriver();
  d.session.setMousePreferences({ rightClickMode: "repeat", rightClickDuringCommand: "context" });
  assert.deepEqual(JSON.parse(d.storage.getItem("ulmacad-mouse-preferences")), {
    mode: "repeat",
    active: "context",
  });
});

test("orden de búsqueda: fijas, luego comandos de módulo, luego la tabla del núcleo", () => {
  const calls = [];
  const UlmaCadCivilCommands = {
    L: () => calls.push("módulo L"),
    REGEN: () => calls.push("módulo REGEN"),
    FALLA: () => {
      throw new Error("Superficie sin puntos");
    },
  };
  const d = createDriver({ win: { UlmaCadCivilCommands } });
  d.type("L");
  assert.deepEqual(calls, ["módulo L"], "un comando de módulo gana a la tabla del núcleo");
  d.type("REGEN");
  assert.equal(d.status, "REGEN · vista regenerada sin modificar el dibujo", "las entradas fijas ganan al módulo");
  assert.deepEqual(calls, ["módulo L"]);
  d.type("falla");
  assert.equal(d.status, "Superficie sin puntos");
  assert.deepEqual(d.log.alerts, ["Superficie sin puntos"]);
});

test("filas añadidas por otras funciones reciben sus argumentos", () => {
  const seen = [];
  const d = createDriver();
  d.session.commands.register(["PRUEBAARGS"], (_s, args, text) => seen.push([args, text]));
  d.type("pruebaargs 2.5 x");
  assert.deepEqual(seen, [[["2.5", "x"], "pruebaargs 2.5 x"]]);
});

test("ayudas de dibujo y entrada dinámica se guardan", () => {
  const d = createDriver();
  d.type("ORTHO");
  assert.equal(d.session.prefs.orthoOn, true);
  assert.equal(JSON.parse(d.storage.getItem("ulmacad-drafting")).orthoOn, true);
  d.type("F8");
  assert.equal(d.session.prefs.orthoOn, false);
  d.type("F12");
  assert.equal(d.status, "Entrada dinámica F12: DESACTIVADA");
  assert.equal(d.storage.getItem("ulmacad-dynmode"), "off");
  d.type("DYN");
  assert.equal(d.status, "Entrada dinámica F12: ACTIVADA");
  d.type("LA");
  assert.equal(d.status, "CAPAS · administra color, grosor y visibilidad");
  assert.deepEqual(d.page.tabs, ["capas"]);
});

test("vista papel: solo la herramienta de selección", () => {
  const d = createDriver({ paper: true });
  d.type("V");
  d.type("L");
  assert.equal(d.state.tool, "select");
  assert.equal(d.status, "Vista papel: vuelve a Modelo para editar el dibujo");
});

test("SELECTTEXT selecciona los textos de capas visibles y desbloqueadas", () => {
  const text = (layer) => ({ type: "text", a: { x: 0, y: 0 }, text: "a", layer });
  const d = createDriver({
    objects: [
      text("General"),
      { type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 0 } },
      text("Oculta"),
      text("Bloq"),
      text("Cotas"),
    ],
  });
  d.core.toggleLayerHidden("Oculta");
  d.core.toggleLayerLocked("Bloq");
  d.type("SELECTTEXT");
  assert.deepEqual(d.core.selectedItems(), [0, 4]);
  assert.equal(d.status, "2 textos seleccionados · ejecuta ED para cambiar formato en conjunto");
});

test("la polilínea de un módulo MEP la decide su gancho", () => {
  const routes = [];
  const d = createDriver({ win: { UlmaCadMep: { hasRoute: () => true, commitRoute: (pts) => routes.push(pts) > 0 } } });
  d.run(["PL", [0, 0], [3, 0], "ENTER"]);
  assert.deepEqual(routes, [
    [
      { x: 0, y: 0 },
      { x: 3, y: 0 },
    ],
  ]);
  assert.equal(d.objects.length, 0);
  assert.equal(d.state.tool, "select");
});

test("el estado OSNAP se retira al salir de la referencia sin pisar mensajes nuevos", () => {
  const d = createDriver({ objects: [{ type: "line", a: { x: 0, y: 0 }, b: { x: 10, y: 0 } }] });
  d.run(["L", { move: [5, 5] }]);
  d.core.setStatus("Listo");
  d.move(10.1, 0.1);
  assert.equal(d.status, "OSNAP · PUNTO FINAL · clic para conectar");
  d.move(5, 5);
  assert.equal(d.status, "Listo");
  d.click(10.1, 0.1);
  assert.equal(d.status, "Punto inicial fijado · introduce el siguiente punto");
  d.move(4, 4);
  assert.equal(d.status, "Punto inicial fijado · introduce el siguiente punto");
  d.move(0.1, 0.1).click(0.1, 0.1);
  assert.equal(d.status, "Línea creada");
  d.move(4, 4);
  assert.equal(d.status, "Línea creada", "el mensaje de la herramienta no vuelve atrás");
});

test("coordenadas de mapa con la pestaña civil: el par absoluto pasa por toModel", () => {
  const UlmaCadCivilTopo = { toModel: (e, n) => ({ x: e - 500000, y: n - 9000000 }) };
  const d = createDriver({ win: { UlmaCadCivilTopo } });
  d.page.civilTab = true;
  d.run(["L", "500010,9000020", "@1,0"]);
  assert.deepEqual(d.objects[0].a, { x: 10, y: 20 });
  assert.deepEqual(d.objects[0].b, { x: 11, y: 20 });
  d.page.civilTab = false;
  d.run(["L", "5,6", "@1,0"]);
  assert.deepEqual(d.objects[1].a, { x: 5, y: 6 }, "fuera de la pestaña civil el par es del dibujo");
});
