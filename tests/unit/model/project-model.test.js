import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, ProjectModel } from "../../../web/src/model/index.js";
import { docWith, obj, opening, throwsMessage, wall } from "./fixtures.js";

/** Everything a failed change must leave as it was. */
const state = (model) =>
  JSON.stringify({ doc: model.doc, undo: model.undoStack, redo: model.redoStack, revision: model.revision });

test("a new model holds a copy of a new document with an empty collaboration record", () => {
  const source = newDocument();
  const model = new ProjectModel(source);
  assert.notEqual(model.doc, source);
  assert.equal(model.revision, 0);
  assert.equal(model.doc.collaboration70.revision, 0);
  assert.deepEqual(model.doc.collaboration70.events, []);
  assert.equal(source.collaboration70, undefined);
});

test("after 51 changes only the last 50 can be undone", () => {
  const model = new ProjectModel();
  for (let i = 1; i <= 51; i++) model.transact("Paso " + i, (doc) => (doc.settings.grid = i / 100));
  assert.equal(model.undoStack.length, 50);
  const labels = [];
  let label;
  while ((label = model.undo()) !== false) labels.push(label);
  assert.equal(labels.length, 50);
  assert.equal(labels.at(-1), "Paso 2");
  assert.equal(model.doc.settings.grid, 0.01);
  assert.equal(model.revision, 101);
});

test("a change that leaves the document byte-identical adds no undo entry, revision or event", () => {
  const model = new ProjectModel(docWith([obj("box", "a")]));
  assert.equal(
    model.transact("Igual", (doc) => (doc.objects[0].material = "white")),
    false,
  );
  assert.equal(model.undoStack.length, 0);
  assert.equal(model.revision, 0);
  assert.equal(model.doc.collaboration70.events.length, 0);
});

test("a committed change is one undo entry with the document before it, one revision and one event", () => {
  const model = new ProjectModel(docWith([obj("box", "a")]));
  const before = JSON.stringify(model.doc);
  model.redoStack.push({ label: "viejo", data: before });
  assert.equal(
    model.transact("Mover", (doc) => (doc.objects[0].pos = [1, 0, 0])),
    true,
  );
  assert.deepEqual(model.undoStack, [{ label: "Mover", data: before }]);
  assert.deepEqual(model.redoStack, []);
  assert.equal(model.revision, 1);
  const [event] = model.doc.collaboration70.events;
  assert.equal(event.label, "Mover");
  assert.equal(event.revision, 1);
  assert.equal(event.baseRevision, 0);
  assert.deepEqual(event.changes, [
    { id: "a", kind: "modified", properties: { pos: { before: [0, 0, 0], after: [1, 0, 0] } } },
  ]);
});

test("undo and redo record events and never lower the revision", () => {
  const model = new ProjectModel(docWith([obj("box", "a")]));
  model.transact("Color", (doc) => (doc.objects[0].color = "#ff0000"));
  assert.equal(model.undo(), "Color");
  assert.equal(model.doc.objects[0].color, null);
  assert.equal(model.revision, 2);
  assert.equal(model.redo(), "Color");
  assert.equal(model.doc.objects[0].color, "#ff0000");
  assert.equal(model.revision, 3);
  const record = model.doc.collaboration70;
  assert.equal(record.revision, 3);
  assert.deepEqual(
    record.events.map((e) => [e.label, e.revision, e.changes[0].properties.color.after]),
    [
      ["Color", 1, "#ff0000"],
      ["Color", 2, null],
      ["Color", 3, "#ff0000"],
    ],
  );
  // The geometry counter goes on too, so no number ever names two different geometries.
  assert.equal(record.geometryRevision, 3);
  assert.equal(model.redo(), false);
  model.undo();
  model.transact("Otro", (doc) => (doc.objects[0].material = "wood"));
  assert.equal(model.redoStack.length, 0);
});

test("a failed change leaves the document, both stacks, the revision and the record exactly as before", () => {
  const model = new ProjectModel(docWith([obj("box", "a"), obj("box", "b")]));
  model.transact("Uno", (doc) => (doc.objects[0].pos = [1, 1, 1]));
  model.transact("Dos", (doc) => (doc.objects[1].pos = [2, 2, 2]));
  model.undo();
  const protect = (doc) =>
    doc.collaboration70.decisions.push({
      id: "d",
      text: "Fachada",
      status: "accepted",
      protectedIds: ["b"],
      revision: 4,
    });
  model.transact("Registrar decisión", protect);
  const frozen = state(model);
  const failures = [
    [
      "throws",
      () =>
        model.transact("Romper", (doc) => {
          doc.objects.pop();
          throw new Error("Fallo de prueba.");
        }),
      "Fallo de prueba.",
    ],
    [
      "async",
      () => model.transact("Asíncrono", async (doc) => doc.objects.pop()),
      "Los cambios del proyecto deben ser síncronos.",
    ],
    ["cyclic", () => model.transact("Ciclo", (doc) => (doc.objects[0].params.self = doc)), /circular/],
    [
      "protected",
      () => model.transact("Mover", (doc) => (doc.objects[1].pos = [9, 9, 9]), { origin: "assistant" }),
      "Elemento protegido por una decisión vigente: b",
    ],
    ["origin", () => model.transact("Mover", () => {}, { origin: "robot" }), "Origen de cambio desconocido."],
    [
      "check",
      () =>
        model.transact("Escena", (doc) => (doc.objects[0].pos = [3, 3, 3]), {
          check: () => {
            throw new Error("No se pudo dibujar la escena.");
          },
        }),
      "No se pudo dibujar la escena.",
    ],
    [
      "mutate",
      () =>
        model.mutate("Nada", (doc) => {
          doc.objects[0].name = "x";
          throw new Error("Fallo en mutate.");
        }),
      "Fallo en mutate.",
    ],
  ];
  for (const [name, run, message] of failures) {
    if (typeof message === "string") throwsMessage(assert, run, message);
    else assert.throws(run, message, name);
    assert.equal(state(model), frozen, name);
  }
});

test("protected elements: a change on someone's behalf is checked by origin or label, the user is free", () => {
  const make = () => {
    const model = new ProjectModel(docWith([obj("box", "a"), wall("w", [opening("v", 0)])]));
    model.transact("Registrar decisión", (doc) =>
      doc.collaboration70.decisions.push({ id: "d", text: "t", status: "accepted", protectedIds: ["a", "v"] }),
    );
    return model;
  };
  const move = (doc) => (doc.objects[0].pos = [5, 0, 0]);
  const guarded = [
    ["Mover desde el panel", { origin: "assistant" }],
    ["Recolocar", { origin: "set" }],
    ["Sincronizar", { origin: "cad" }],
    ["Mover por ASISTENTE", {}],
    ["Aplicar cambio a conjunto", {}],
    ["Cambios de UlmaCAD", {}],
  ];
  for (const [label, options] of guarded) {
    const model = make();
    const before = JSON.stringify(model.doc);
    throwsMessage(assert, () => model.transact(label, move, options), "Elemento protegido por una decisión vigente: a");
    assert.equal(JSON.stringify(model.doc), before, label);
  }
  const model = make();
  assert.equal(model.transact("Mover", move), true);
  // An opening is protected like any element, also when its wall is deleted.
  throwsMessage(
    assert,
    () => model.transact("Borrar", (doc) => doc.objects.splice(1, 1), { origin: "assistant" }),
    "Elemento protegido por una decisión vigente: v",
  );
  // Superseded decisions protect nothing.
  model.transact("Sustituir decisión", (doc) => (doc.collaboration70.decisions[0].status = "superseded"));
  assert.equal(
    model.transact("Mover", (doc) => (doc.objects[0].pos = [6, 0, 0]), { origin: "assistant" }),
    true,
  );
});

test("loading sets the revision past both the model and the document", () => {
  const rows = [
    [120, 7, 120],
    [3, 7, 8],
    [7, 7, 8],
  ];
  for (const [documentRevision, modelRevision, expected] of rows) {
    const model = new ProjectModel();
    for (let i = 0; i < modelRevision; i++) model.transact("Paso", (doc) => (doc.settings.grid = 0.1 + (i + 1) / 100));
    assert.equal(model.revision, modelRevision);
    const doc = docWith([], { collaboration70: { projectId: "p", revision: documentRevision } });
    model.load(doc);
    assert.equal(model.revision, expected);
    assert.equal(model.doc.collaboration70.revision, expected);
    assert.deepEqual([model.undoStack.length, model.redoStack.length], [0, 0]);
  }
  const model = new ProjectModel();
  throwsMessage(assert, () => model.load({ korvadelo: 2 }), "No es un proyecto KORVADELO compatible.");
  assert.equal(model.revision, 0);
  model.load(docWith([], { version: "3.2.0" }), { stampVersion: true });
  assert.equal(model.doc.version, "3.9.0");
  assert.ok(model.doc.collaboration70.projectId);
});

test("add, get, layerVisible and isLocked", () => {
  const layers = [
    { id: "base", name: "General", visible: true, locked: false },
    { id: "off", name: "Oculta", visible: false, locked: true },
  ];
  const model = new ProjectModel({ ...newDocument(), layers });
  const inner = obj("box", "inner");
  const group = model.add(makeObject("group", { children: [inner] }, { id: "g", name: "Conjunto" }));
  assert.equal(group.id, "g");
  assert.equal(model.undoStack[0].label, "Crear Conjunto");
  assert.equal(model.get("inner").id, "inner");
  assert.equal(model.get("nada"), null);
  throwsMessage(assert, () => model.add(obj("box", "inner")), "Identificadores duplicados o inválidos.");
  const rows = [
    [{ visible: true, locked: false, layer: "base" }, true, false],
    [{ visible: false, locked: false, layer: "base" }, false, false],
    [{ visible: true, locked: true, layer: "base" }, true, true],
    [{ visible: true, locked: false, layer: "off" }, false, true],
  ];
  for (const [object, visible, locked] of rows) {
    assert.equal(model.layerVisible(object), visible);
    assert.equal(model.isLocked(object), locked);
  }
});

test("a change that calls another model operation is one undo step", () => {
  const model = new ProjectModel();
  model.transact("Crear dos", () => {
    model.add(obj("box", "a"));
    model.add(obj("box", "b"));
  });
  assert.equal(model.undoStack.length, 1);
  assert.equal(model.doc.collaboration70.events[0].changes.length, 2);
  model.undo();
  assert.equal(model.doc.objects.length, 0);
});

test("the scale figure is added once, to the first layer, unless the project turned it off", () => {
  const pieces = () => [obj("mesh", "pieza", {}, { name: "Ilustración" })];
  const model = new ProjectModel(newDocument(), { creatorPieces: pieces });
  const figure = model.doc.objects[0];
  assert.equal(figure.name, "El creador · figura 2D · 1.72 m");
  assert.equal(figure.creator09, true);
  assert.equal(model.doc.settings.creatorObject09, true);
  model.load(model.doc, { creatorPieces: pieces });
  assert.equal(model.doc.objects.length, 1);
  const off = { ...newDocument(), settings: { creatorFigure: false } };
  model.load(off, { creatorPieces: pieces });
  assert.equal(model.doc.objects.length, 0);
  assert.equal(model.doc.settings.creatorObject09, true);
});

test("a check that passes may complete the change before it is committed", () => {
  const model = new ProjectModel(docWith([obj("box", "a")]));
  const seen = [];
  model.transact("Mover", (doc) => (doc.objects[0].pos = [1, 0, 0]), {
    check: (doc) => {
      seen.push(doc.objects[0].pos[0]);
      doc.settings.creatorObject09 = true;
    },
  });
  assert.deepEqual(seen, [1]);
  model.undo();
  assert.equal(model.doc.settings.creatorObject09, undefined);
  assert.deepEqual(model.doc.objects[0].pos, [0, 0, 0]);
});
