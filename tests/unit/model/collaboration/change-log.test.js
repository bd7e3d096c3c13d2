import assert from "node:assert/strict";
import { test } from "node:test";
import { elementIndex, makeObject, ProjectModel, recordChange, trimEvents } from "../../../../web/src/model/index.js";
import { docWith, obj, opening, wall } from "../fixtures.js";

test("the element index lists walls before their openings and groups before their children", () => {
  const layers = [
    { id: "base", name: "General", visible: true, locked: false },
    { id: "fija", name: "Fija", visible: true, locked: true },
  ];
  const doc = docWith(
    [
      wall("w", [opening("v", 0, 1, { typeId: "V-1" })], {}, { bim: { level: "P1", category: "Muro" } }),
      obj(
        "group",
        "g",
        {
          children: [obj("box", "b", {}, { bim: { typeId: "T" } }), wall("w2", [opening("p", 0, 1, { kind: "door" })])],
        },
        { bim: { level: "P2" }, layer: "fija" },
      ),
      obj("box", "suelto"),
    ],
    { layers },
  );
  const rows = elementIndex(doc).map((e) => [
    e.id,
    e.host?.id ?? null,
    e.locked,
    e.level,
    e.category,
    e.type,
    e.opening,
  ]);
  assert.deepEqual(rows, [
    ["w", null, false, "P1", "Muro", "wall", false],
    ["v", "w", false, "P1", "window", "V-1", true],
    ["g", null, true, "P2", "group", "group", false],
    ["b", "g", true, "P2", "box", "T", false],
    ["w2", "g", true, "P2", "wall", "wall", false],
    ["p", "w2", true, "P2", "door", "door", true],
    ["suelto", null, false, "Sin nivel", "box", "box", false],
  ]);
});

test("one material change records one event with the material before and after", () => {
  const model = new ProjectModel(docWith([wall("w"), wall("w2")]));
  model.transact("Material", (doc) => (doc.objects[0].material = "brick"));
  const events = model.doc.collaboration70.events;
  assert.equal(events.length, 1);
  assert.deepEqual(events[0].changes, [
    { id: "w", kind: "modified", properties: { material: { before: "white", after: "brick" } } },
  ]);
  assert.match(events[0].time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
});

test("adding an opening records the wall's params as modified and the opening as added", () => {
  const model = new ProjectModel(docWith([wall("w")]));
  model.transact("Abertura", (doc) => doc.objects[0].params.openings.push(opening("v", 1)));
  const changes = model.doc.collaboration70.events[0].changes;
  assert.deepEqual(
    changes.map((c) => [c.id, c.kind, Object.keys(c.properties)]),
    [
      ["w", "modified", ["params"]],
      ["v", "added", ["kind", "width", "height", "sill", "offset"]],
    ],
  );
  assert.deepEqual(changes[1].properties.offset, { before: null, after: 1 });
});

test("moving only mesh vertices is not an element change; large pairs are summarised", () => {
  const positions = Array.from({ length: 900 }, (_, i) => i / 7);
  const model = new ProjectModel(docWith([obj("mesh", "m", { positions }), obj("line", "l")]));
  model.transact("Vértices", (doc) => (doc.objects[0].params.positions[0] = 5));
  assert.equal(model.revision, 1);
  assert.equal(model.doc.collaboration70.events.length, 0);
  assert.equal(model.doc.collaboration70.geometryRevision, undefined);
  const points = Array.from({ length: 400 }, (_, i) => [i / 3, 0, 0]);
  model.transact("Línea larga", (doc) => (doc.objects[1].params.points = points));
  const [change] = model.doc.collaboration70.events[0].changes;
  assert.deepEqual(change.properties.params, { summary: "Geometría extensa modificada" });
  assert.equal(model.doc.collaboration70.geometryRevision, 1);
});

test("removed elements are listed before added ones", () => {
  const oldDoc = docWith([obj("box", "a")]);
  const newDoc = docWith([obj("box", "b")]);
  recordChange(newDoc, oldDoc, "Sustituir", 5);
  const [event] = newDoc.collaboration70.events;
  assert.deepEqual(
    event.changes.map((c) => [c.id, c.kind]),
    [
      ["a", "removed"],
      ["b", "added"],
    ],
  );
  assert.equal(event.baseRevision, 4);
  assert.equal(newDoc.collaboration70.revision, 5);
  assert.equal(recordChange(docWith([obj("box", "c")]), newDoc, "x".repeat(200), 6).label.length, 160);
});

test("the 41st event pushes out the first; events stay under 250,000 characters", () => {
  const model = new ProjectModel(docWith([obj("box", "a")]));
  for (let i = 1; i <= 41; i++) model.transact("Paso " + i, (doc) => (doc.objects[0].pos = [i, 0, 0]));
  const events = model.doc.collaboration70.events;
  assert.equal(events.length, 40);
  assert.equal(events[0].label, "Paso 2");
  assert.equal(events.at(-1).revision, model.revision);
});

test("the object name and BIM data count as compared properties", () => {
  const model = new ProjectModel(docWith([makeObject("box", {}, { id: "a" })]));
  model.transact("BIM", (doc) => {
    doc.objects[0].name = "Pilar";
    doc.objects[0].bim = { category: "Columna" };
  });
  const props = model.doc.collaboration70.events[0].changes[0].properties;
  assert.deepEqual(props.name, { before: "Volumen", after: "Pilar" });
  assert.deepEqual(props.bim, { before: null, after: { category: "Columna" } });
});

test("events are trimmed, oldest first, to 250,000 characters of JSON", () => {
  // Each event is exactly 10,000 characters: 24 of them with brackets and commas fit, 25 do not.
  const event = (i) => {
    const base = { id: String(i).padStart(3, "0"), pad: "" };
    base.pad = "x".repeat(10000 - JSON.stringify(base).length);
    return base;
  };
  const events = Array.from({ length: 30 }, (_, i) => event(i));
  assert.equal(JSON.stringify(events[0]).length, 10000);
  trimEvents(events);
  assert.equal(events.length, 24);
  assert.equal(events[0].id, "006");
  const huge = [{ pad: "x".repeat(250000) }];
  trimEvents(huge);
  assert.equal(huge.length, 0);
});
