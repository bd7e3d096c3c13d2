import assert from "node:assert/strict";
import { test } from "node:test";
import { CREATOR_FIGURE_LABEL, makeObject, newDocument, ProjectModel } from "../../../web/src/model/index.js";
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

test("the scale figure that joins a project is a logged change of its own, after a start, a load and an undo", () => {
  const pieces = () => [obj("mesh", "pieza-" + Math.random().toString(36).slice(2), {}, { name: "Ilustración" })];
  const figureEvents = (model) =>
    model.doc.collaboration70.events.filter((e) => e.label === CREATOR_FIGURE_LABEL && e.revision === model.revision);

  // A new project: the figure is there and the log says so, with no undo step.
  const model = new ProjectModel(newDocument(), { creatorPieces: pieces });
  assert.equal(model.revision, 1);
  const [started] = figureEvents(model);
  const added = (event) => event.changes.filter((c) => c.kind === "added").map((c) => c.id);
  assert.equal(added(started)[0], model.doc.objects[0].id, "the figure, then its pieces");
  assert.equal(added(started).length, started.changes.length);
  assert.equal(model.undoStack.length, 0);

  // A loaded project that never had the figure: loaded at one revision, the figure at the next.
  const loaded = docWith([obj("box", "a")], { collaboration70: { projectId: "p", revision: 40 } });
  model.load(loaded);
  assert.equal(model.revision, 41);
  assert.equal(model.doc.collaboration70.revision, 41);
  const [joined] = figureEvents(model);
  const figure = model.doc.objects.find((o) => o.creator09);
  assert.equal(added(joined)[0], figure.id);
  assert.equal(added(joined).length, joined.changes.length);
  assert.equal(joined.baseRevision, 40);
  // The next change does not log the figure again: it was already part of the project.
  model.mutate("Mover", (doc) => (doc.objects[0].pos = [1, 0, 0]));
  assert.deepEqual(
    model.doc.collaboration70.events.at(-1).changes.map((c) => c.id),
    ["a"],
  );

  // An editor change that drops the mark gets the figure back inside that same change.
  model.mutate("Limpiar ajustes", (doc) => delete doc.settings.creatorObject09);
  assert.equal(model.doc.settings.creatorObject09, true);
  assert.equal(model.doc.objects.filter((o) => o.creator09).length, 2, "considered again, so added again");
  // Undoing to a state without the mark (left by a plain transaction) gets it back as its own change.
  model.transact("Olvidar figura", (doc) => {
    delete doc.settings.creatorObject09;
    doc.objects = doc.objects.filter((o) => !o.creator09);
  });
  model.transact("Renombrar", (doc) => (doc.name = "Otro"));
  const revision = model.revision;
  assert.equal(model.undo(), "Renombrar");
  assert.equal(model.revision, revision + 2, "the undo and the figure each take a revision");
  assert.equal(figureEvents(model).length, 1);
  assert.equal(model.doc.objects.filter((o) => o.creator09).length, 1);
  assert.ok(model.lastChange.objects.has(model.doc.objects.find((o) => o.creator09).id), "the scene hears of it");
});

test("a change reports the ids and members it touched to its check and to the scene afterwards", () => {
  const model = new ProjectModel(docWith([obj("box", "a"), obj("box", "b"), obj("box", "c")]));
  const untouched = model.objectVersions();
  const seen = [];
  model.transact(
    "Editar",
    (doc) => {
      doc.objects[1].pos = [1, 0, 0];
      doc.objects.splice(2, 1);
      doc.objects.push(obj("box", "d"));
      doc.layers[0].visible = false;
    },
    { check: (doc, report) => seen.push([[...report.objects.keys()].sort(), [...report.members].sort()]) },
  );
  assert.deepEqual(seen, [[["b", "c", "d"], ["layers"]]]);
  const report = model.lastChange;
  assert.equal(report.objects.get("c"), null, "a removed object has no version");
  const versions = model.objectVersions();
  assert.equal(versions[0], untouched[0], "an unchanged object keeps its version");
  assert.equal(versions[1], report.objects.get("b"));
  assert.notEqual(versions[1], untouched[1]);

  assert.equal(model.undo(), "Editar");
  assert.deepEqual([...model.lastChange.objects.keys()].sort(), ["b", "c", "d"]);
  assert.ok(model.lastChange.members.has("layers") && !model.lastChange.members.has("settings"));
  assert.deepEqual(model.objectVersions(), untouched, "undo brings back the very versions it had");
  model.load(model.doc);
  assert.equal(model.lastChange.objects, null, "a load may have changed anything");
});

test("view settings are written by their own method: no undo step, no revision, refused when wrong", () => {
  const model = new ProjectModel(docWith([obj("box", "a")]));
  const events = model.doc.collaboration70.events.length;
  assert.equal(model.setViewSettings({ creatorFigure: false, sectionLineWidth: 2 }), true);
  assert.equal(model.doc.settings.creatorFigure, false);
  assert.equal(model.doc.settings.sectionLineWidth, 2);
  assert.deepEqual([model.undoStack.length, model.revision, model.doc.collaboration70.events.length], [0, 0, events]);
  assert.deepEqual([...model.lastChange.members], ["settings"]);
  assert.equal(model.lastChange.objects.size, 0);
  assert.equal(model.setViewSettings({ creatorFigure: false }), false, "the same value is no change");
  const before = JSON.stringify(model.doc);
  for (const patch of [{ grid: 1 }, { sectionFill: "sí" }, { sectionLineWidth: 0 }, null]) {
    throwsMessage(assert, () => model.setViewSettings(patch), "Ajuste de vista inválido.");
  }
  assert.equal(JSON.stringify(model.doc), before);
  // The next change starts from the written settings: they are neither logged nor taken back.
  model.transact("Mover", (doc) => (doc.objects[0].pos = [2, 0, 0]));
  model.undo();
  assert.equal(model.doc.settings.sectionLineWidth, 2);
});

test("a document validated once is what validating it again gives, so the editor may hand it over", async () => {
  const { validate } = await import("../../../web/src/model/index.js");
  const legacyWall = wall("w1", [{ kind: "window", offset: 1, width: 1, height: 1, sill: 1 }]);
  const documents = [
    docWith([wall("w0", [opening("a", 0.5), opening("b", 2)]), obj("box", "b0"), obj("stair", "s0")]),
    {
      ...docWith([legacyWall, wall("w2", [opening("w1:opening:0", 1)])]),
      version: undefined,
      collaboration70: undefined,
    },
    docWith([obj("group", "g", { children: [obj("box", "c1"), obj("slab", "c2")] })], { name: "  Casa  " }),
    { ...docWith([]), settings: { grid: 0.5 }, layers: [{ id: "base", name: "General", visible: false }] },
  ];
  for (const [i, source] of documents.entries()) {
    const once = validate(source);
    assert.deepEqual(validate(once), once, "document " + i);
    const model = new ProjectModel();
    model.load(once, { validated: true });
    assert.equal(model.doc, once, "taken over without a copy");
    const checked = new ProjectModel();
    checked.load(structuredClone(once));
    assert.deepEqual(JSON.parse(JSON.stringify(model.doc)), JSON.parse(JSON.stringify(checked.doc)), "document " + i);
  }
});
